#pragma once

#include "platform/core/enum_names.h"

namespace brisvale {

// Where the connection stands. connectedDegraded reads like connected everywhere; the
// controller never sets it.
BRISVALE_NAMED_ENUM(VpnConnectionPhase, idle, preparing, requestingProfile, profileReady, connecting, verifying,
                    connected, connectedDegraded, disconnecting, failed);

}  // namespace brisvale
