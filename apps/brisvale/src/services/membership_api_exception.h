#pragma once

#include <QString>

#include <optional>

#include "services/backend_exception.h"

namespace brisvale {

// The error of the account client and of the dedicated store client. The message is what the
// screens show (the server's error text, its code, or the transport's description).
class MembershipApiException final : public BackendException {
 public:
  explicit MembershipApiException(QString message, std::optional<QString> code = std::nullopt,
                                  std::optional<int> statusCode = std::nullopt,
                                  std::optional<qint64> retryAfter = std::nullopt,
                                  std::optional<QString> nextAllowedAt = std::nullopt,
                                  std::optional<qint64> remainingUnbindCount = std::nullopt);

  // No credential stored: "请先登录", code "err_auth_required", status 401; nothing was sent.
  static MembershipApiException missingCredential();
  // A sign-in or registration answer without a token: "登录响应缺少凭据", nothing else.
  static MembershipApiException missingToken();

  // Seconds to wait before asking again (the server's "retry_after").
  const std::optional<qint64>& retryAfter() const { return retryAfter_; }
  // The server's "next_allowed_at", unparsed.
  const std::optional<QString>& nextAllowedAt() const { return nextAllowedAt_; }
  const std::optional<qint64>& remainingUnbindCount() const { return remainingUnbindCount_; }

  // "[code] message", or the message alone without a code.
  QString toString() const;

  bool operator==(const MembershipApiException& other) const;

 private:
  std::optional<qint64> retryAfter_;
  std::optional<QString> nextAllowedAt_;
  std::optional<qint64> remainingUnbindCount_;
};

}  // namespace brisvale
