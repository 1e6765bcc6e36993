#pragma once

#include "platform/embedding/encodable_value.h"
#include "tarnwick_windows_vpn/src/tarnwick_windows_vpn_platform.h"

namespace tarnwick_windows_vpn {

// TarnwickWindowsVpnPlatform over the method channel "tarnwick.windows_vpn/ipc" (standard codec).
// Holds no state but the messenger. GUI thread only.
class MethodChannelTarnwickWindowsVpn final : public TarnwickWindowsVpnPlatform {
 public:
  // messenger: the application end; null: TarnwickWindowsVpnPlatform::defaultMessenger() at
  // each call.
  explicit MethodChannelTarnwickWindowsVpn(BrisvaleDesktopMessengerRef messenger = nullptr);

  QCoro::Task<void> registerSession(QString nonce) override;
  QCoro::Task<platform::Json> status() override;
  QCoro::Task<platform::Json> connect(platform::Json profile, QString nonce) override;
  QCoro::Task<platform::Json> disconnect(QString reason) override;

  // A reply as the backend reads it: null gives {}; a map its copy with "plugin_stage" beside a
  // non-null "phase" and "tunnel_running" as whether it is the boolean true; anything else
  // throws ChannelError "invalid_response" ("Expected map, got <type>").
  static platform::Json mapReply(const platform::EncodableValue& reply);

 private:
  QCoro::Task<platform::EncodableValue> invoke(QString method, platform::EncodableValue arguments);

  BrisvaleDesktopMessengerRef messenger_;
};

}  // namespace tarnwick_windows_vpn
