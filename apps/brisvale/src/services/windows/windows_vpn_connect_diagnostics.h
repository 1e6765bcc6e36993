#pragma once

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// The readiness map of the last check of the tunnel service, kept for the diagnostic report.
// In memory only; GUI thread only.
class WindowsVpnConnectDiagnostics final {
 public:
  WindowsVpnConnectDiagnostics() = default;
  WindowsVpnConnectDiagnostics(const WindowsVpnConnectDiagnostics&) = delete;
  WindowsVpnConnectDiagnostics& operator=(const WindowsVpnConnectDiagnostics&) = delete;

  static WindowsVpnConnectDiagnostics& instance();

  // Replaces the record with a copy of the map.
  void record(const platform::Json& readiness) { lastReadiness_ = readiness; }
  // A copy of the record; absent when nothing (or an empty map) was recorded.
  std::optional<platform::Json> snapshotFields() const;

 private:
  std::optional<platform::Json> lastReadiness_;
};

}  // namespace brisvale
