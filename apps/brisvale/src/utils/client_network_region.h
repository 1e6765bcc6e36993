#pragma once

#include <QStringView>

#include "models/enum_names.h"

namespace brisvale {

// The network region the client runs in, fixed at build time.
enum class ClientNetworkRegion { cn, nonCn, unknown };

template <>
struct EnumNames<ClientNetworkRegion> {
  static constexpr std::string_view type = "ClientNetworkRegion";
  static constexpr std::array<std::string_view, 3> members{"cn", "nonCn", "unknown"};
};

// A region setting, trimmed and upper-cased: "CN" is cn, "NON_CN" nonCn, anything else unknown.
ClientNetworkRegion parseClientNetworkRegion(QStringView setting);

// The region of this build (its client-network-region setting; empty, so unknown, by default).
ClientNetworkRegion clientNetworkRegion();

}  // namespace brisvale
