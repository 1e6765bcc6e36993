#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace brisvale {

// The error of the help-centre client. The screens interpret the codes
// "err_support_ticket_rate_limited" (with retryAfter), "err_ticket_closed",
// "err_help_center_url_forbidden", "err_help_center_html_forbidden" and "err_auth_required",
// and show `message` for any other.
class HelpCenterApiException final : public std::exception {
 public:
  explicit HelpCenterApiException(QString message, std::optional<QString> code = std::nullopt,
                                  std::optional<int> statusCode = std::nullopt,
                                  std::optional<qint64> retryAfter = std::nullopt);

  // No credential stored: "请先登录", code "err_auth_required", no status; nothing was sent.
  static HelpCenterApiException missingCredential();

  const QString& message() const { return message_; }
  const std::optional<QString>& code() const { return code_; }
  const std::optional<int>& statusCode() const { return statusCode_; }
  // Seconds to wait before asking again (the server's "retry_after").
  const std::optional<qint64>& retryAfter() const { return retryAfter_; }

  // The message.
  const char* what() const noexcept override { return what_.constData(); }

  bool operator==(const HelpCenterApiException& other) const;

 private:
  QString message_;
  std::optional<QString> code_;
  std::optional<int> statusCode_;
  std::optional<qint64> retryAfter_;
  QByteArray what_;
};

}  // namespace brisvale
