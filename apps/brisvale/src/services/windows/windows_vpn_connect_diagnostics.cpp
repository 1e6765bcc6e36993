/*
 * Keeps one process-wide readiness map and returns it by value, so a later record leaves earlier
 * snapshots unchanged.
 */
#include "services/windows/windows_vpn_connect_diagnostics.h"

namespace brisvale {

WindowsVpnConnectDiagnostics& WindowsVpnConnectDiagnostics::instance() {
  static WindowsVpnConnectDiagnostics diagnostics;
  return diagnostics;
}

std::optional<platform::Json> WindowsVpnConnectDiagnostics::snapshotFields() const {
  if (!lastReadiness_ || lastReadiness_->empty()) return std::nullopt;
  return lastReadiness_;
}

}  // namespace brisvale
