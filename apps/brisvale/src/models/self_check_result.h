#pragma once

#include <QString>
#include <optional>

#include "models/connectivity_probe_result.h"
#include "platform/core/enum_names.h"

namespace brisvale {

BRISVALE_NAMED_ENUM(SelfCheckSeverity, ok, warning, error);

// The summary of a probe verdict kept in the connection state.
struct SelfCheckResult {
  bool tunnelReportedOpen = true;
  bool reachOk = false;  // the probe's ok, or true when safe mode was expected
  std::optional<QString> exitIp;
  SelfCheckSeverity severity = SelfCheckSeverity::error;
  QString detail;
  ConnectivityProbeResult probe;

  // severity: ok when reachOk, else warning when safe mode was expected (so never, since safe
  // mode already makes reachOk true), else error.
  static SelfCheckResult fromProbe(const ConnectivityProbeResult& probe, bool expectedSafeMode = false,
                                   bool tunnelOpen = true);

  // "tunnel=true reach=false exit=- sev=SelfCheckSeverity.error probe=noHandshakeSuspected".
  QString summary() const;

  bool operator==(const SelfCheckResult&) const = default;
};

}  // namespace brisvale
