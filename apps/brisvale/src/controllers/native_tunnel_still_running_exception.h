#pragma once

#include <QString>

#include <exception>
#include <string>

namespace brisvale {

// A stop was requested, but the tunnel or its per-connection service did not go away in time.
// Raised and caught inside the connection controller.
class NativeTunnelStillRunningException final : public std::exception {
 public:
  explicit NativeTunnelStillRunningException(QString message);

  const QString& message() const noexcept { return message_; }
  // "NativeTunnelStillRunningException: " and the message.
  QString toText() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::string what_;
};

}  // namespace brisvale
