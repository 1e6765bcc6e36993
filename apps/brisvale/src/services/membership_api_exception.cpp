/*
 * Builds the account client's error on top of BackendException, adding three optional server hints
 * that also take part in equality. Two factories give the fixed errors for an absent credential
 * and for an answer without a token.
 */
#include "services/membership_api_exception.h"

#include <utility>

namespace brisvale {

MembershipApiException::MembershipApiException(QString message, std::optional<QString> code,
                                               std::optional<int> statusCode, std::optional<qint64> retryAfter,
                                               std::optional<QString> nextAllowedAt,
                                               std::optional<qint64> remainingUnbindCount)
    : BackendException(std::move(message), std::move(code), statusCode),
      retryAfter_(retryAfter),
      nextAllowedAt_(std::move(nextAllowedAt)),
      remainingUnbindCount_(remainingUnbindCount) {
  // Set in the body because toString() reads the message and code, which the base holds only once
  // it is constructed.
  setWhat(toString());
}

MembershipApiException MembershipApiException::missingCredential() {
  return MembershipApiException(QStringLiteral("请先登录"), QStringLiteral("err_auth_required"), 401);
}

MembershipApiException MembershipApiException::missingToken() {
  return MembershipApiException(QStringLiteral("登录响应缺少凭据"));
}

QString MembershipApiException::toString() const {
  // With code "err_auth_required" and message "请先登录" this gives "[err_auth_required] 请先登录".
  return code() ? u'[' + *code() + QStringLiteral("] ") + message() : message();
}

bool MembershipApiException::operator==(const MembershipApiException& other) const {
  return sameMembers(other) && retryAfter_ == other.retryAfter_ && nextAllowedAt_ == other.nextAllowedAt_ &&
         remainingUnbindCount_ == other.remainingUnbindCount_;
}

}  // namespace brisvale
