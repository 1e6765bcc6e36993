/*
 * Stops the native tunnel and waits until both the tunnel and its Windows service are gone. Each
 * stop sends the native command, polls the status map until it looks idle, then waits for the
 * service to be absent; running out of time in either wait raises
 * NativeTunnelStillRunningException. The node switch and the fallback clean-up build on this
 * sequence and turn that exception into a result for their callers. Diagnostics are recorded along
 * the way.
 */
#include "controllers/tunnel_stopper.h"

#include "controllers/native_tunnel_still_running_exception.h"
#include "controllers/tunnel_status_reading.h"
#include "controllers/vpn_connection_controller_detail.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/text.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/windows_active_service_wait.h"
#include "services/windows/windows_node_switch_diagnostics.h"

namespace brisvale {

using namespace std::chrono_literals;
using detail::boolText;
using detail::logIgnored;
using platform::Json;

namespace {

constexpr auto kIdlePollStep = 250ms;
constexpr auto kForcedStopGap = 400ms;
constexpr auto kFallbackCleanupLimit = 20s;
constexpr auto kSwitchStopLimit = 25s;
constexpr auto kForcedSwitchStopLimit = 30s;

}  // namespace

// The services are kept by reference and must outlive the stopper. currentSession is kept as a
// callable because the idle wait asks for the session again at each poll.
TunnelStopper::TunnelStopper(NativeVpnService& native, WindowsActiveServiceWait& activeServiceWait,
                             WindowsNodeSwitchDiagnostics& nodeSwitch, DiagnosticRingLog& ringLog,
                             platform::Scheduler& scheduler, CurrentSession currentSession)
    : native_(native),
      activeServiceWait_(activeServiceWait),
      nodeSwitch_(nodeSwitch),
      ringLog_(ringLog),
      scheduler_(scheduler),
      currentSession_(std::move(currentSession)) {}

// The limit covers only the idle polling: its clock starts after the stop commands, and the
// service wait is not bounded by it. If the session guard ends the polling early, the service wait
// still follows.
QCoro::Task<void> TunnelStopper::nativeStopAndWaitIdle(bool sessionGuard, std::chrono::milliseconds limit,
                                                       QString reason, QString sessionId, bool force) {
  if (!force) {
    co_await live(native_.stop(reason, false));
  } else {
    // A forced stop is sent twice, 400 ms apart, with the second marked in its reason:
    // "switch_force" is followed by "switch_force_retry".
    co_await live(native_.stop(reason, true));
    co_await live(scheduler_.delay(kForcedStopGap));
    const QString retry = reason + QStringLiteral("_retry");
    co_await live(native_.stop(retry, true));
  }
  co_await _waitNativeIdle(sessionGuard, limit, reason, sessionId);
  co_await _waitWindowsActiveServiceDeleted();
}

QCoro::Task<void> TunnelStopper::_waitNativeIdle(bool sessionGuard, std::chrono::milliseconds limit, QString reason,
                                                 QString sessionId) {
  Q_UNUSED(reason);
  // A monotonic clock keeps changes of the system time from stretching or cutting the wait. With a
  // limit of zero the loop never runs and the exception carries "not_checked".
  const auto deadline = scheduler_.monotonicNow() + limit;
  QString last = QStringLiteral("not_checked");
  while (scheduler_.monotonicNow() < deadline) {
    // A newer session ends the wait quietly, so a normal return under the guard does not prove
    // that the tunnel is idle.
    if (sessionGuard && currentSession_() != sessionId) co_return;
    co_await live(native_.refreshStageFromNative());
    const std::optional<Json> status = co_await live(native_.queryStatus());
    last = idleDescription(status);
    // The deadline is tested only at the top of the loop, so an idle reading that arrives late
    // still counts as success. At 250 ms per pause, a 20 s limit allows at most about 80 readings.
    if (statusLooksIdle(status)) co_return;
    co_await live(scheduler_.delay(kIdlePollStep));
  }
  throw NativeTunnelStillRunningException(last);
}

QCoro::Task<void> TunnelStopper::_waitWindowsActiveServiceDeleted() {
  // This reading serves diagnostics only, so a failed query is recorded as "unknown" and does not
  // break off the stop.
  const platform::Attempt<QString> queried = co_await attempt(activeServiceWait_.queryActiveServiceState());
  const QString before = queried.value.value_or(QStringLiteral("unknown"));
  nodeSwitch_.record({{"active_service_status_before_stop", platform::toUtf8(before)}});

  // The callback carries its own lifetime token and tests it before touching nodeSwitch_, since it
  // may be called when the stopper no longer exists.
  auto onPoll = [this, alive = lifetime_.token()](const QString& serviceState, bool deletePending, qint64) {
    if (!alive) return;
    nodeSwitch_.record({{"active_service_status_after_stop", platform::toUtf8(serviceState)},
                        {"active_service_delete_pending", deletePending}});
  };
  const ActiveServiceWaitResult result = co_await live(activeServiceWait_.waitUntilAbsent(onPoll));
  nodeSwitch_.record({{"active_service_status_after_stop", platform::toUtf8(result.statusAfterStop)},
                      {"active_service_delete_result", result.absent ? "ok" : "timeout"},
                      {"active_service_delete_pending", result.deletePending},
                      {"native_active_delete_wait_ms", result.waitMs}});
  if (result.absent) co_return;
  // The failure stage is recorded before the throw, because callers may turn the exception into a
  // plain result.
  nodeSwitch_.record({{"switch_failure_stage", "active_service_delete_timeout"},
                      {"switch_abort_reason", "active_service_delete_timeout"}});
  throw NativeTunnelStillRunningException(QStringLiteral("active_service_delete_timeout state=") +
                                          result.statusAfterStop + QStringLiteral(" delete_pending=") +
                                          boolText(result.deletePending));
}

// Tries a normal stop with a 25 s idle limit, then a forced one with 30 s. Any exception from the
// first leads to the second, not only a tunnel still running. Neither uses the session guard, so a
// session change does not cut the idle wait short. Both failures are logged and the caller gets
// false instead of an exception.
QCoro::Task<bool> TunnelStopper::stopTunnelForNodeSwitch(QString reason, QString sessionId) {
  const std::exception_ptr normal = co_await attempt(nativeStopAndWaitIdle(false, kSwitchStopLimit, reason, sessionId));
  if (!normal) co_return true;
  logIgnored(ringLog_, QStringLiteral("disconnect"), QStringLiteral("switch_stop reason=") + reason, normal);
  const QString forcedReason = reason + QStringLiteral("_force");
  const std::exception_ptr forced =
      co_await attempt(nativeStopAndWaitIdle(false, kForcedSwitchStopLimit, forcedReason, sessionId, true));
  if (!forced) co_return true;
  logIgnored(ringLog_, QStringLiteral("disconnect"), QStringLiteral("forced_switch_stop reason=") + reason, forced);
  co_return false;
}

QCoro::Task<CandidateCleanupResult> TunnelStopper::cleanupForCandidateFallback(QString sessionId) {
  bool stuck = false;
  const platform::StepError failed = co_await platform::attempt(
      nativeStopAndWaitIdle(true, kFallbackCleanupLimit, QStringLiteral("candidate_fallback_cleanup"), sessionId));
  // A tunnel still running is the answer here; any other error goes on.
  if (failed) platform::handleError(failed, [&](const NativeTunnelStillRunningException&) { stuck = true; });

  // The status is read afresh because the guarded wait may have ended without seeing an idle
  // tunnel.
  const std::optional<Json> status = co_await live(native_.queryStatus());
  CandidateCleanupResult result;
  result.tunnelRunning = statusFlag(status, "tunnel_running");
  result.systemVpn = statusFlag(status, "system_vpn_active");
  // This is stricter than the idle test: a system VPN still active makes the clean-up fail even
  // when the tunnel itself looks idle.
  result.cleanupOk = !stuck && !result.tunnelRunning && !result.systemVpn;
  co_return result;
}

QCoro::Task<CandidateCleanupResult> TunnelStopper::cleanupOrAssumeRunning(QString sessionId) {
  const platform::Attempt<CandidateCleanupResult> cleanup = co_await attempt(cleanupForCandidateFallback(sessionId));
  if (cleanup.error) {
    // Whether the tunnel stopped is unknown: the failure offers a disconnect, not a retry.
    logIgnored(ringLog_, QStringLiteral("connect"), QStringLiteral("candidate_cleanup session=") + sessionId,
               cleanup.error);
  }
  const CandidateCleanupResult result = cleanup.value.value_or(CandidateCleanupResult{});
  co_return result;
}

QCoro::Task<TunnelStopper::TunnelFlags> TunnelStopper::tunnelFlagsAfterFailedStop() {
  const platform::Attempt<std::optional<Json>> status = co_await attempt(native_.queryStatus());
  TunnelFlags flags;
  if (status.error) {
    logIgnored(ringLog_, QStringLiteral("disconnect"), QStringLiteral("status_after_failed_stop"), status.error);
    // The error travels with the flags, so a caller can tell an unreadable status from one that
    // shows no tunnel.
    flags.error = status.error;
  } else {
    // Without an error the attempt holds a value, but the status inside it may still be absent;
    // statusFlag reads that as false.
    flags.tunnelRunning = statusFlag(*status.value, "tunnel_running");
    flags.systemVpn = statusFlag(*status.value, "system_vpn_active");
  }
  co_return flags;
}

}  // namespace brisvale
