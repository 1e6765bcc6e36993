#pragma once

#include "platform/core/enum_names.h"

namespace brisvale {

// Why the last connect failed. shownAsDisconnected is never produced.
BRISVALE_NAMED_ENUM(ConnectionFailureReason, none, profileTimeout, profileError, tunnelStartFailed, probeNoHandshake,
                    probeDns, probeBackend, probeExit, probeTimeout, networkUnavailable, shownAsDisconnected);

}  // namespace brisvale
