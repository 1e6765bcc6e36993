#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace brisvale {

// The client runtime codes. The backend raises the first three as WindowsVpnIpcFailure; the
// runtime self-check reports all of them.
namespace WindowsRuntimeCode {
inline constexpr const char* ipcUnavailable = "W-RUNTIME-IPC-UNAVAILABLE";
inline constexpr const char* serviceStartFailed = "W-RUNTIME-SERVICE-START-FAILED";
inline constexpr const char* serviceMissing = "W-RUNTIME-SERVICE-MISSING";
inline constexpr const char* fileMissing = "W-RUNTIME-FILE-MISSING";
inline constexpr const char* serviceStopped = "W-RUNTIME-SERVICE-STOPPED";
inline constexpr const char* activeLeftover = "W-RUNTIME-ACTIVE-LEFTOVER";
inline constexpr const char* rdpWarning = "W-RUNTIME-RDP-WARNING";
}  // namespace WindowsRuntimeCode

// The error of the platform backend when the Windows tunnel service cannot be reached or
// started. Made only by the three factories.
class WindowsVpnIpcFailure final : public std::exception {
 public:
  // ipcError: the plug-in's failure code; "pipe_unavailable" when not given.
  static WindowsVpnIpcFailure ipcUnavailable(std::optional<QString> ipcError = std::nullopt);
  static WindowsVpnIpcFailure serviceStartFailed(const QString& detail);
  static WindowsVpnIpcFailure serviceMissing();

  const QString& code() const noexcept { return code_; }
  // The fixed text shown to the user, its lines joined by "\n".
  const QString& userMessage() const noexcept { return userMessage_; }
  const std::optional<QString>& detail() const noexcept { return detail_; }
  const std::optional<QString>& ipcError() const noexcept { return ipcError_; }

  // The code, ": ", then the IPC error if set, else the detail if set, else the user text.
  QString toString() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  WindowsVpnIpcFailure(QString code, QString userMessage, std::optional<QString> detail,
                       std::optional<QString> ipcError);

  QString code_;
  QString userMessage_;
  std::optional<QString> detail_;
  std::optional<QString> ipcError_;
  std::string what_;
};

}  // namespace brisvale
