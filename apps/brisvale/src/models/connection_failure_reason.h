#pragma once

#include "models/enum_names.h"

namespace brisvale {

// Why the last connect failed. shownAsDisconnected is never produced.
enum class ConnectionFailureReason {
  none,
  profileTimeout,
  profileError,
  tunnelStartFailed,
  probeNoHandshake,
  probeDns,
  probeBackend,
  probeExit,
  probeTimeout,
  networkUnavailable,
  shownAsDisconnected,
};

template <>
struct EnumNames<ConnectionFailureReason> {
  static constexpr std::string_view type = "ConnectionFailureReason";
  static constexpr std::array<std::string_view, 11> members{
      "none",         "profileTimeout", "profileError", "tunnelStartFailed",  "probeNoHandshake",   "probeDns",
      "probeBackend", "probeExit",      "probeTimeout", "networkUnavailable", "shownAsDisconnected"};
};

}  // namespace brisvale
