#include "services/api_exception.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

ApiException::ApiException(QString message, std::optional<int> statusCode, Details details, std::optional<QString> code)
    : message_(std::move(message)),
      statusCode_(statusCode),
      details_(std::move(details)),
      code_(std::move(code)),
      what_(toText().toUtf8()) {}

ApiException ApiException::local(QString message, int statusCode, platform::Json details) {
  ApiException e(std::move(message), statusCode, std::move(details));
  e.isLocal_ = true;
  return e;
}

const platform::Json* ApiException::detailsJson() const { return std::get_if<platform::Json>(&details_); }

const platform::TransportErrorInfo* ApiException::transportDetails() const {
  return std::get_if<platform::TransportErrorInfo>(&details_);
}

QString ApiException::detailsText() const {
  if (const platform::Json* json = detailsJson()) return platform::jsonToQString(*json);
  if (const platform::TransportErrorInfo* info = transportDetails())
    return platform::TransportError(*info).detailLine();
  return {};
}

std::optional<QString> ApiException::apiCode() const {
  if (code_ && !code_->isEmpty()) return code_;
  const platform::Json* json = detailsJson();
  if (json == nullptr || !json->is_object()) return std::nullopt;
  const std::optional<QString> code = platform::readText(platform::field(*json, "code"));
  if (code && !code->isEmpty()) return code;
  return std::nullopt;
}

QString ApiException::toText() const {
  const QString status = statusCode_ ? QString::number(*statusCode_) : QStringLiteral("null");
  return QStringLiteral("ApiException(%1): %2").arg(status, message_);
}

}  // namespace brisvale
