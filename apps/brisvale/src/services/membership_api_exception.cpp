#include "services/membership_api_exception.h"

#include <utility>

namespace brisvale {

MembershipApiException::MembershipApiException(QString message, std::optional<QString> code,
                                               std::optional<int> statusCode, std::optional<qint64> retryAfter,
                                               std::optional<QString> nextAllowedAt,
                                               std::optional<qint64> remainingUnbindCount)
    : message_(std::move(message)),
      code_(std::move(code)),
      statusCode_(statusCode),
      retryAfter_(retryAfter),
      nextAllowedAt_(std::move(nextAllowedAt)),
      remainingUnbindCount_(remainingUnbindCount),
      what_(toString().toUtf8()) {}

MembershipApiException MembershipApiException::missingCredential() {
  return MembershipApiException(QStringLiteral("请先登录"), QStringLiteral("err_auth_required"), 401);
}

MembershipApiException MembershipApiException::missingToken() {
  return MembershipApiException(QStringLiteral("登录响应缺少凭据"));
}

QString MembershipApiException::toString() const {
  return code_ ? u'[' + *code_ + QStringLiteral("] ") + message_ : message_;
}

bool MembershipApiException::operator==(const MembershipApiException& other) const {
  return message_ == other.message_ && code_ == other.code_ && statusCode_ == other.statusCode_ &&
         retryAfter_ == other.retryAfter_ && nextAllowedAt_ == other.nextAllowedAt_ &&
         remainingUnbindCount_ == other.remainingUnbindCount_;
}

}  // namespace brisvale
