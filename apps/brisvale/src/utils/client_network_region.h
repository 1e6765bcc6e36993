#pragma once

#include <QStringView>

#include "platform/core/enum_names.h"

namespace brisvale {

// The network region the client runs in, fixed at build time.
BRISVALE_NAMED_ENUM(ClientNetworkRegion, cn, nonCn, unknown);

// A region setting, trimmed and upper-cased: "CN" is cn, "NON_CN" nonCn, anything else unknown.
ClientNetworkRegion parseClientNetworkRegion(QStringView setting);

// The region of this build (its client-network-region setting; empty, so unknown, by default).
ClientNetworkRegion clientNetworkRegion();

}  // namespace brisvale
