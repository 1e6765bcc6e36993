#pragma once

#include <QString>

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// Readings of the tunnel service's status map (NativeVpnService::queryStatus). An absent map,
// or one that is not an object, reads as empty.

// The map shows no tunnel: absent, "tunnel_running" not true, and a "plugin_stage" that is none
// of the up stages ("backend_tunnel_running" and "system_vpn_active" do not count).
bool statusLooksIdle(const std::optional<platform::Json>& status);
// The member is the JSON value true.
bool statusFlag(const std::optional<platform::Json>& status, const char* key);
// The member in text form; absent or null reads as empty.
QString statusText(const std::optional<platform::Json>& status, const char* key);
// The status line of a stop's idle wait: "tunnel_running=… backend=… system_vpn=… stage=… node=…".
QString idleDescription(const std::optional<platform::Json>& status);

}  // namespace brisvale
