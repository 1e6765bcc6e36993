#pragma once

#include <QString>
#include <optional>

#include "models/connectivity_probe_diagnostics.h"
#include "models/connectivity_probe_failure_kind.h"
#include "models/route_purpose.h"
#include "platform/core/enum_names.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The request set a probe uses: international for outbound lines, domestic for all others.
BRISVALE_NAMED_ENUM(ConnectivityProbeTarget, international, domestic);

// The probe's verdict on a new tunnel.
struct ConnectivityProbeResult {
  QString nodeId;
  ConnectivityProbeTarget target = ConnectivityProbeTarget::international;
  bool ok = false;
  platform::UtcTime checkedAt{};  // when the checks started (after the initial delay)
  ConnectivityProbeFailureKind failureKind = ConnectivityProbeFailureKind::none;
  std::optional<QString> exitIp;
  std::optional<int> backendStatus;
  std::optional<int> externalStatus;
  std::optional<int> domesticStatus;
  QString detail;  // the probe's log text with the breakdown line
  std::optional<int> displayLatencyMs;
  std::optional<QString> exitCountry;
  std::optional<QString> exitRegion;
  std::optional<QString> exitCity;
  std::optional<QString> exitAsn;
  std::optional<QString> exitIsp;
  std::optional<QString> geoSource;
  bool geoLookupFailed = false;
  ConnectivityProbeDiagnostics diagnostics;
  std::optional<RoutePurpose> routePurpose;

  // The breakdown's message when it is not empty, else the fixed text for the verdict.
  QString userMessage() const;
  // Keys in field order ("route_purpose" only when a purpose is set); absent values as null.
  platform::Json toJson() const;
  // One line: "node=… target=… ok=… kind=… backend=… external=… domestic=… exit=… latency_ms=…
  // geo=… geo_failed=… " and the breakdown line; absent values as "-".
  QString summary() const;

  bool operator==(const ConnectivityProbeResult&) const = default;
};

// The fixed user text of a verdict: by route purpose (or target) for an ok result, by kind
// otherwise.
QString legacyProbeUserMessage(const ConnectivityProbeResult& result);

}  // namespace brisvale
