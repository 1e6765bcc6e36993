#pragma once

#include "models/enum_names.h"

namespace brisvale {

// What screens show for a connection state (VpnUiState::displayState). tunnelStartedVerifying
// is never produced by that mapping but has a status text of its own.
enum class ConnectionDisplayState {
  disconnected,
  configuring,
  startingTunnel,
  verifying,
  connectedVerified,
  tunnelStartedVerifying,
  failedProfileTimeout,
  failedNoHandshake,
  failedDns,
  failedNetwork,
  failedOther,
};

template <>
struct EnumNames<ConnectionDisplayState> {
  static constexpr std::string_view type = "ConnectionDisplayState";
  static constexpr std::array<std::string_view, 11> members{"disconnected",
                                                            "configuring",
                                                            "startingTunnel",
                                                            "verifying",
                                                            "connectedVerified",
                                                            "tunnelStartedVerifying",
                                                            "failedProfileTimeout",
                                                            "failedNoHandshake",
                                                            "failedDns",
                                                            "failedNetwork",
                                                            "failedOther"};
};

}  // namespace brisvale
