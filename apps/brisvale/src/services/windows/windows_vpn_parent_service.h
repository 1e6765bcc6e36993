#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "diagnostics/diagnostic_ring_log.h"
#include "platform/async/scheduler.h"
#include "platform/core/json.h"
#include "platform/system/environment.h"
#include "platform/system/file_system.h"
#include "platform/system/process_info.h"
#include "services/windows/windows_paths.h"
#include "services/windows/windows_sc_runner.h"
#include "services/windows/windows_vpn_connect_diagnostics.h"

namespace brisvale {

// Where the tunnel service's executable is expected; for the diagnostics only.
struct LayoutInfo {
  bool isInstallerMode = false;
  QString serviceExePath;
};

// What the checks of the Windows tunnel service work with. Every member defaults to the
// process-wide one; tests pass their own.
struct WindowsServiceSeams {
  WindowsScRunner& sc;
  platform::Scheduler& scheduler;
  const platform::Environment& environment;
  const platform::FileSystem& fileSystem;
  const platform::ProcessInfo& processInfo;
  DiagnosticRingLog& ringLog;
  WindowsVpnConnectDiagnostics& connectDiagnostics;
  PathStyle pathStyle = kNativePathStyle;

  static WindowsServiceSeams defaults();
};

// Makes sure the parent tunnel service "TarnwickVpnTunnel" is installed, running and answering
// on its pipe, starting it with `sc start` when it is not running, and records each check's
// readiness map for the diagnostic report. Holds no state between checks; two overlapping
// checks may both start the service (the second start's "already running" counts as done).
class WindowsVpnParentService final {
 public:
  // Asks the service for its status over the plug-in channel; answers the plug-in's reply map
  // (not enriched: "ok" is the plug-in's own flag).
  using IpcStatusProbe = std::function<QCoro::Task<platform::Json>()>;

  static constexpr std::chrono::milliseconds kPollStep{250};
  static constexpr std::chrono::milliseconds kServiceRunningWait{15000};
  static constexpr std::chrono::milliseconds kPipeWait{10000};

  explicit WindowsVpnParentService(WindowsServiceSeams seams = WindowsServiceSeams::defaults());
  WindowsVpnParentService(const WindowsVpnParentService&) = delete;
  WindowsVpnParentService& operator=(const WindowsVpnParentService&) = delete;

  static WindowsVpnParentService& instance();

  // Completes when the service runs and the probe got an answer. Fails with WindowsVpnIpcFailure
  // (service missing, start failed, pipe unavailable) or with WindowsCommandError when sc
  // cannot be run. The readiness map is recorded on every outcome.
  QCoro::Task<void> ensureReadyForIpc(IpcStatusProbe probe);

  // Installer layout from the program's path: the installation root is PROGRAMFILES (unset:
  // "C:\Program Files" on Windows, "/opt" elsewhere) joined with "Tarnwick".
  LayoutInfo detectLayout(const QString& programPath) const;
  // The parent service's state once it runs, or after 15 s the state of one final query.
  QCoro::Task<QString> waitForServiceState();
  // Whether the probe got an answer within 10 s (and one final probe).
  QCoro::Task<bool> waitForPipeReady(IpcStatusProbe probe);
  bool defaultPathExists(const QString& path) const { return seams_.fileSystem.pathExists(path); }

 private:
  QCoro::Task<QString> queryState();
  QCoro::Task<void> _startServiceAndWaitForPipe(IpcStatusProbe probe, LayoutInfo layout, platform::Json* readinessOut);

  WindowsServiceSeams seams_;
};

}  // namespace brisvale
