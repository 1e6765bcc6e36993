#pragma once

// The application side of the plug-in package: what the Windows backend asks of the plug-in.

#include <QString>

#include <QCoro/QCoroTask>

#include "platform/core/json.h"
#include "platform/embedding/desktop_embedding_c.h"

namespace tarnwick_windows_vpn {

inline constexpr const char* kIpcChannel = "tarnwick.windows_vpn/ipc";

// Each operation is one call on the "ipc" channel, which the plug-in turns into one request on
// the tunnel service's pipe. Reply maps are JSON objects: "raw", "ok", "phase" as the plug-in
// gives them, "plugin_stage" beside a phase, "tunnel_running" as a boolean. Errors of the
// channel (platform::ChannelError) propagate.
class TarnwickWindowsVpnPlatform {
 public:
  virtual ~TarnwickWindowsVpnPlatform() = default;

  // The reply is not looked at.
  virtual QCoro::Task<void> registerSession(QString nonce) = 0;
  virtual QCoro::Task<platform::Json> status() = 0;
  // profile: the transport map of the tunnel profile (it holds the client's keys).
  virtual QCoro::Task<platform::Json> connect(platform::Json profile, QString nonce) = 0;
  virtual QCoro::Task<platform::Json> disconnect(QString reason) = 0;

  // The process's instance: the method-channel implementation over the default messenger.
  static TarnwickWindowsVpnPlatform& instance();

  // The application end of the embedding's messenger that the instance talks through; set by
  // start-up before the first call (until then calls fail as with no plug-in registered).
  static void setDefaultMessenger(BrisvaleDesktopMessengerRef messenger);
  static BrisvaleDesktopMessengerRef defaultMessenger();
};

}  // namespace tarnwick_windows_vpn
