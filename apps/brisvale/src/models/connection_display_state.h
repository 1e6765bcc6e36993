#pragma once

#include "platform/core/enum_names.h"

namespace brisvale {

// What screens show for a connection state (VpnUiState::displayState). tunnelStartedVerifying
// is never produced by that mapping but has a status text of its own.
BRISVALE_NAMED_ENUM(ConnectionDisplayState, disconnected, configuring, startingTunnel, verifying, connectedVerified,
                    tunnelStartedVerifying, failedProfileTimeout, failedNoHandshake, failedDns, failedNetwork,
                    failedOther);

}  // namespace brisvale
