#pragma once

#include <QString>

#include <optional>

#include "services/backend_exception.h"

namespace brisvale {

// The error of the help-centre client. The screens interpret the codes
// "err_support_ticket_rate_limited" (with retryAfter), "err_ticket_closed",
// "err_help_center_url_forbidden", "err_help_center_html_forbidden" and "err_auth_required",
// and show `message` for any other. what() is the message.
class HelpCenterApiException final : public BackendException {
 public:
  explicit HelpCenterApiException(QString message, std::optional<QString> code = std::nullopt,
                                  std::optional<int> statusCode = std::nullopt,
                                  std::optional<qint64> retryAfter = std::nullopt);

  // No credential stored: "请先登录", code "err_auth_required", no status; nothing was sent.
  static HelpCenterApiException missingCredential();

  // Seconds to wait before asking again (the server's "retry_after").
  const std::optional<qint64>& retryAfter() const { return retryAfter_; }

  bool operator==(const HelpCenterApiException& other) const;

 private:
  std::optional<qint64> retryAfter_;
};

}  // namespace brisvale
