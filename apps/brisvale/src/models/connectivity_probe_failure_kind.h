#pragma once

#include "platform/core/enum_names.h"

namespace brisvale {

// The kind of a probe request's failure or of the probe's verdict. tunnelNotReady,
// backendUnreachable, exitTimeout, tunnelNoTraffic and limitedAvailability are never produced.
BRISVALE_NAMED_ENUM(ConnectivityProbeFailureKind, none, noNetwork, dns, timeout, noHandshakeSuspected, tunnelNotReady,
                    partialConnectivity, backendUnreachable, externalUnreachable, backendTimeout, domesticTimeout,
                    exitTimeout, dnsTimeout, tunnelNoTraffic, limitedAvailability, unknown);

}  // namespace brisvale
