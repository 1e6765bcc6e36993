#pragma once

#include "models/enum_names.h"

namespace brisvale {

// The kind of a probe request's failure or of the probe's verdict. tunnelNotReady,
// backendUnreachable, exitTimeout, tunnelNoTraffic and limitedAvailability are never produced.
enum class ConnectivityProbeFailureKind {
  none,
  noNetwork,
  dns,
  timeout,
  noHandshakeSuspected,
  tunnelNotReady,
  partialConnectivity,
  backendUnreachable,
  externalUnreachable,
  backendTimeout,
  domesticTimeout,
  exitTimeout,
  dnsTimeout,
  tunnelNoTraffic,
  limitedAvailability,
  unknown,
};

template <>
struct EnumNames<ConnectivityProbeFailureKind> {
  static constexpr std::string_view type = "ConnectivityProbeFailureKind";
  static constexpr std::array<std::string_view, 16> members{"none",
                                                            "noNetwork",
                                                            "dns",
                                                            "timeout",
                                                            "noHandshakeSuspected",
                                                            "tunnelNotReady",
                                                            "partialConnectivity",
                                                            "backendUnreachable",
                                                            "externalUnreachable",
                                                            "backendTimeout",
                                                            "domesticTimeout",
                                                            "exitTimeout",
                                                            "dnsTimeout",
                                                            "tunnelNoTraffic",
                                                            "limitedAvailability",
                                                            "unknown"};
};

}  // namespace brisvale
