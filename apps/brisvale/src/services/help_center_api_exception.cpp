#include "services/help_center_api_exception.h"

#include <utility>

namespace brisvale {

HelpCenterApiException::HelpCenterApiException(QString message, std::optional<QString> code,
                                               std::optional<int> statusCode, std::optional<qint64> retryAfter)
    : message_(std::move(message)),
      code_(std::move(code)),
      statusCode_(statusCode),
      retryAfter_(retryAfter),
      what_(message_.toUtf8()) {}

HelpCenterApiException HelpCenterApiException::missingCredential() {
  return HelpCenterApiException(QStringLiteral("请先登录"), QStringLiteral("err_auth_required"));
}

bool HelpCenterApiException::operator==(const HelpCenterApiException& other) const {
  return message_ == other.message_ && code_ == other.code_ && statusCode_ == other.statusCode_ &&
         retryAfter_ == other.retryAfter_;
}

}  // namespace brisvale
