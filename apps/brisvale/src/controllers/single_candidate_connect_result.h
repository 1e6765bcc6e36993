#pragma once

#include <QString>

#include <optional>

#include "models/connectivity_probe_failure_kind.h"
#include "models/connectivity_probe_result.h"
#include "models/node_info.h"
#include "platform/core/enum_names.h"

namespace brisvale {

// How one target of the connect queue ended.
BRISVALE_NAMED_ENUM(SingleCandidateOutcome, success, fallbackableFailure, terminalFailure, sessionAborted);

// The outcome of one target of the connect queue.
struct SingleCandidateConnectResult {
  SingleCandidateOutcome outcome = SingleCandidateOutcome::terminalFailure;
  std::optional<NodeInfo> node;
  std::optional<ConnectivityProbeResult> probe;
  std::optional<ConnectivityProbeFailureKind> failureKind;
  std::optional<QString> message;
  bool failedButTunnelRunning = false;
  bool nativeTunnelRunning = false;
  bool systemVpnActive = false;
  std::optional<QString> summary;
  std::optional<qint64> profileMs;
  std::optional<qint64> waitConnectedMs;
  std::optional<qint64> probeMs;
};

// What the clean-up between queue targets (and after a failed probe) found.
struct CandidateCleanupResult {
  bool cleanupOk = false;
  bool systemVpn = false;
  bool tunnelRunning = false;
};

}  // namespace brisvale
