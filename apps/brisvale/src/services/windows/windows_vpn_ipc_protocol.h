#pragma once

#include <QString>

#include "models/vpn_profile.h"
#include "platform/core/json.h"

namespace brisvale {

// The connect request's shape on the application side.
class WindowsVpnIpcProtocol final {
 public:
  WindowsVpnIpcProtocol() = delete;

  // The "profile" map of the channel's connect call, keys in a fixed order; optional entries
  // without a value are left out (never null). Holds the client's keys: never log it.
  static platform::Json profileToTransportMap(const VpnProfile& profile);
  // {"v": 1, "op": "connect", "session_nonce": nonce, "profile": the transport map}; only the
  // forbidden-key check reads it, it is never sent.
  static platform::Json connectRequest(const VpnProfile& profile, const QString& nonce);
  // A top-level key, or a key of a "profile" object, names a configuration file
  // ("config_path", "wg_quick_config", "wgQuickConfig", "conf_path", "active_conf").
  static bool containsForbiddenPathKeys(const platform::Json& request);
};

}  // namespace brisvale
