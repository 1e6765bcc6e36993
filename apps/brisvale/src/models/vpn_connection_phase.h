#pragma once

#include "models/enum_names.h"

namespace brisvale {

// Where the connection stands. connectedDegraded reads like connected everywhere; the
// controller never sets it.
enum class VpnConnectionPhase {
  idle,
  preparing,
  requestingProfile,
  profileReady,
  connecting,
  verifying,
  connected,
  connectedDegraded,
  disconnecting,
  failed,
};

template <>
struct EnumNames<VpnConnectionPhase> {
  static constexpr std::string_view type = "VpnConnectionPhase";
  static constexpr std::array<std::string_view, 10> members{
      "idle",      "preparing", "requestingProfile", "profileReady",  "connecting",
      "verifying", "connected", "connectedDegraded", "disconnecting", "failed"};
};

}  // namespace brisvale
