#pragma once

#include <QString>
#include <optional>

#include "models/connectivity_probe_failure_kind.h"
#include "platform/core/json.h"

namespace brisvale {

// The probe's per-check breakdown, written into diagnostics.
struct ConnectivityProbeDiagnostics {
  QString nodeId;
  std::optional<QString> endpoint;
  std::optional<int> port;
  QString targetType;  // "international" or "domestic"
  // The three tunnel fields are never filled by the probe.
  std::optional<QString> tunnelStage;
  std::optional<bool> tunnelRunning;
  std::optional<bool> systemVpnActive;
  bool backendApiOk = false;
  std::optional<int> backendApiLatencyMs;
  bool domesticSiteOk = false;
  std::optional<int> domesticSiteLatencyMs;
  bool exitIpOk = false;
  std::optional<QString> exitIp;
  std::optional<int> exitIpLatencyMs;
  bool dnsOk = false;
  std::optional<int> dnsLatencyMs;
  ConnectivityProbeFailureKind failureKind = ConnectivityProbeFailureKind::none;
  QString failureStage = QStringLiteral("probe");
  QString userMessage;
  QString rawDetails;  // the probe's log text without the breakdown line

  // All 20 keys in field order; absent values as null.
  platform::Json toJson() const;
  // "backend=✓ domestic=✗ exit=✓ dns=✓".
  QString probeBreakdownLine() const;

  bool operator==(const ConnectivityProbeDiagnostics&) const = default;
};

}  // namespace brisvale
