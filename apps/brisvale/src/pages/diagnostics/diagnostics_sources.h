#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "models/node_info.h"
#include "models/vpn_ui_state.h"
#include "platform/core/json.h"
#include "platform/state/provider.h"
#include "services/windows/windows_runtime_check_service.h"

namespace brisvale {

// What the three diagnostics screens read and run, each a provider tests override.

// The connection state: vpnConnectionControllerProvider's.
extern const platform::Provider<VpnUiState> diagnosticsConnectionStateProvider;
// The selected line: selectedNodeProvider's.
extern const platform::Provider<std::optional<NodeInfo>> diagnosticsSelectedNodeProvider;

// Builds the redacted report and hands it on as a file.
class DiagnosticReportSource {
 public:
  virtual ~DiagnosticReportSource() = default;
  // Parameters by value: the report outlives the screen that asked for it.
  virtual QCoro::Task<QString> buildText(std::optional<QString> currentNodeId, std::optional<QString> targetNodeId,
                                         VpnUiState state) = 0;
  virtual QCoro::Task<void> shareText(QString text) = 0;
};
// DiagnosticLogService::instance().
extern const platform::Provider<DiagnosticReportSource*> diagnosticReportSourceProvider;

// Runs one non-destructive self-check.
using WindowsRuntimeCheckRunner = std::function<QCoro::Task<WindowsRuntimeCheckResult>()>;
// WindowsRuntimeCheckService::instance().runNonDestructiveCheck.
extern const platform::Provider<WindowsRuntimeCheckRunner> windowsRuntimeCheckRunnerProvider;

// The recent tunnel profile as stored, members in their stored order; none when there is none
// (or it cannot be read).
using CachedProfileReader = std::function<QCoro::Task<std::optional<platform::Json>>()>;
// RecentProfileCache over the container's preference store (the process's one by default).
extern const platform::Provider<CachedProfileReader> cachedProfileReaderProvider;

// The device identifier and display name; "-" stands for what is missing.
struct DeviceFacts {
  std::optional<QString> deviceId;
  std::optional<QString> deviceName;
  bool operator==(const DeviceFacts&) const = default;
};
// From deviceIdentityServiceProvider; none before the identity is initialised.
extern const platform::Provider<DeviceFacts> diagnosticsDeviceFactsProvider;

}  // namespace brisvale
