#pragma once

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "controllers/single_candidate_connect_result.h"
#include "platform/async/lifetime.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"

namespace brisvale {

class DiagnosticRingLog;
class NativeVpnService;
class WindowsActiveServiceWait;
class WindowsNodeSwitchDiagnostics;

// The stop path of the connection controller: stop requests to the tunnel service and the waits
// until the tunnel and its per-connection service are gone. It changes no connection state:
// each operation answers what happened (or throws it) and the controller publishes. It records
// into the node-switch diagnostics and the ring log. Every wait goes through the scheduler; a
// run whose stopper is destroyed while it waits ends with platform::OwnerGone. GUI thread only.
class TunnelStopper final {
 public:
  // The session id the connection state holds now; read by the guarded idle wait.
  using CurrentSession = std::function<std::optional<QString>()>;

  // All borrowed: each outlives the stopper.
  TunnelStopper(NativeVpnService& native, WindowsActiveServiceWait& activeServiceWait,
                WindowsNodeSwitchDiagnostics& nodeSwitch, DiagnosticRingLog& ringLog, platform::Scheduler& scheduler,
                CurrentSession currentSession);
  Q_DISABLE_COPY_MOVE(TunnelStopper)

  // The shared stop-and-wait: one stop request (forced: two, 400 ms apart, the second with
  // "_retry" appended to the reason), the idle wait up to `limit`, then the wait for the
  // per-connection service to go. With the session guard on, the idle wait ends early once the
  // state's session id is no longer `sessionId`. Throws NativeTunnelStillRunningException when a
  // wait runs out, or the error of a stop or status request.
  QCoro::Task<void> nativeStopAndWaitIdle(bool sessionGuard, std::chrono::milliseconds limit, QString reason,
                                          QString sessionId, bool force = false);
  // The stop before a line switch: a stop-and-wait of 25 s, and when that fails a forced one of
  // 30 s with "_force" appended to the reason. True when either succeeded; errors are logged.
  QCoro::Task<bool> stopTunnelForNodeSwitch(QString reason, QString sessionId);
  // The clean-up between queue targets and after a failed probe: a guarded stop-and-wait of
  // 20 s ("candidate_fallback_cleanup"), then a status query. A tunnel that outlived the wait
  // counts as stuck; any other error passes to the caller.
  QCoro::Task<CandidateCleanupResult> cleanupForCandidateFallback(QString sessionId);
  // The same, with an error of the stop or the status query logged and counted as a tunnel that
  // may still run.
  QCoro::Task<CandidateCleanupResult> cleanupOrAssumeRunning(QString sessionId);

  // What a status query after a failed stop found.
  struct TunnelFlags {
    std::exception_ptr error;  // the status query failed: nothing is known
    bool tunnelRunning = false;
    bool systemVpn = false;
    bool known() const { return !error; }
    bool stillUp() const { return !known() || tunnelRunning || systemVpn; }
  };
  // After a failed stop: the tunnel flags of a status query; its error is logged and kept.
  QCoro::Task<TunnelFlags> tunnelFlagsAfterFailedStop();

 private:
  // Every wait goes through these (platform/async/live_task.h) with the stopper's lifetime.
  template <typename T>
  QCoro::Task<T> live(QCoro::Task<T> task) {
    return platform::live(lifetime_.token(), std::move(task));
  }
  template <typename T>
  QCoro::Task<platform::Attempt<T>> attempt(QCoro::Task<T> task) {
    return platform::attempt(lifetime_.token(), std::move(task));
  }
  QCoro::Task<platform::StepError> attempt(QCoro::Task<void> task) {
    return platform::attempt(lifetime_.token(), std::move(task));
  }

  QCoro::Task<void> _waitNativeIdle(bool sessionGuard, std::chrono::milliseconds limit, QString reason,
                                    QString sessionId);
  QCoro::Task<void> _waitWindowsActiveServiceDeleted();

  NativeVpnService& native_;
  WindowsActiveServiceWait& activeServiceWait_;
  WindowsNodeSwitchDiagnostics& nodeSwitch_;
  DiagnosticRingLog& ringLog_;
  platform::Scheduler& scheduler_;
  CurrentSession currentSession_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
