/*
 * Keeps one failure's message, status, code and details, and reads the details back in the form a
 * caller needs. The typed accessors pick the held alternative with std::get_if, so a null pointer
 * means that the details are of another kind; the text and code lookups are built on them.
 */
#include "services/api_exception.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

ApiException::ApiException(QString message, std::optional<int> statusCode, Details details, std::optional<QString> code)
    : BackendException(std::move(message), std::move(code), statusCode), details_(std::move(details)) {
  // Runs in the body because toText() reads the message and status, which the base must hold by
  // then.
  setWhat(toText());
}

ApiException ApiException::local(LocalReason reason, QString message, int statusCode, platform::Json details) {
  ApiException e(std::move(message), statusCode, std::move(details));
  e.localReason_ = reason;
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
  // An empty code falls through like an absent one: code "" with details {"code": "err_x"} gives
  // "err_x".
  if (code() && !code()->isEmpty()) return code();
  const platform::Json* json = detailsJson();
  if (json == nullptr || !json->is_object()) return std::nullopt;
  const std::optional<QString> code = platform::readText(platform::field(*json, "code"));
  if (code && !code->isEmpty()) return code;
  return std::nullopt;
}

QString ApiException::toText() const {
  const QString status = statusCode() ? QString::number(*statusCode()) : QStringLiteral("null");
  return QStringLiteral("ApiException(%1): %2").arg(status, message());
}

}  // namespace brisvale
