// The line switch: stop the old tunnel, pause, connect the target; and the stop before the line
// picker opens.
#include "controllers/vpn_connection_controller.h"
#include "controllers/vpn_connection_controller_detail.h"
#include "diagnostics/diagnostic_events.h"
#include "platform/core/enum_names.h"
#include "platform/core/text.h"
#include "services/windows/windows_node_switch_diagnostics.h"

namespace brisvale {

using namespace std::chrono_literals;
using detail::isConnectedPhase;
using detail::msSince;
using platform::nameOf;

namespace {

// The same constant is reported as waitAfterDisconnectMs through count(), so it must stay in
// milliseconds for that figure to be right.
constexpr auto kPauseAfterSwitchStop = 500ms;

}  // namespace

// Takes its sequence number before the first suspension, so a later call makes this one stale even
// while it still waits for the lock. The state, the selected line and the last exit address are
// read here as well, because stopping and connecting change the state they describe. The target is
// taken by value so that the coroutine keeps its own copy across the waits.
QCoro::Task<void> VpnConnectionController::reconnect(NodeInfo target) {
  const int sequence = ++_switchSequence;
  const QString attemptId = WindowsNodeSwitchDiagnostics::newAttemptId();
  ++_switchRoundCount;
  // Measured from the request, so the durations reported later include the wait for the lock.
  const auto started = seams_.scheduler.monotonicNow();
  const VpnUiState atRequest = state();
  const bool wasConnected = isConnectedPhase(atRequest.phase);
  const QString phaseBefore = nameOf(atRequest.phase);
  const std::optional<NodeInfo> previous = environment_->selectedNode();
  const QString previousId = previous ? previous->id : QStringLiteral("-");
  const std::optional<QString> previousIdOrNone = previous ? std::optional<QString>(previous->id) : std::nullopt;
  const std::optional<QString> exitBefore = atRequest.lastSelfCheck ? atRequest.lastSelfCheck->exitIp : std::nullopt;
  seams_.nodeSwitch.beginAttempt(attemptId, exitBefore, phaseBefore, previousIdOrNone, _switchRoundCount, sequence,
                                 target.id);
  seams_.events.recordReconnect(previousId, QStringLiteral("begin"), phaseBefore, target.id);

  // An empty result means the controller is gone, and false means a newer switch took over. Both
  // must leave at the check below, before any member is touched again or an outcome is written for
  // this request.
  const std::optional<bool> ranThrough = co_await platform::unlessOwnerGone(
      _reconnectLocked(target, sequence, attemptId, started, previous, previousId, previousIdOrNone, wasConnected));
  if (ranThrough != true) co_return;
  const VpnConnectionPhase after = state().phase;
  seams_.events.recordReconnect(previousId, isConnectedPhase(after) ? QStringLiteral("ok") : QStringLiteral("failed"),
                                nameOf(after), target.id);
}

// The switch under the lock; false when a newer switch superseded it.
QCoro::Task<bool> VpnConnectionController::_reconnectLocked(NodeInfo target, int sequence, QString attemptId,
                                                            std::chrono::steady_clock::time_point started,
                                                            std::optional<NodeInfo> previous, QString previousId,
                                                            std::optional<QString> previousIdOrNone,
                                                            bool wasConnected) {
  auto guard = co_await live(_lock.lock());
  // Other switches may have been requested during the wait for the lock. If switch 1 holds it
  // while 2 and 3 arrive, 2 finds the counter at 3 and leaves without touching the tunnel.
  if (sequence != _switchSequence) {
    seams_.nodeSwitch.recordSuperseded(attemptId);
    co_return false;
  }
  const auto stopStarted = seams_.scheduler.monotonicNow();
  const QString reason = QStringLiteral("reconnect_") + target.id;
  const bool stopped = co_await _disconnectForNodeSwitchUnlocked(reason);
  const qint64 stopMs = msSince(seams_.scheduler, stopStarted);
  // Checked again after each wait, since the counter can move while this coroutine is suspended.
  // Leaving here releases the lock and starts no connection to a target that is already outdated;
  // the newer switch does its own stop and connect.
  if (sequence != _switchSequence) {
    seams_.nodeSwitch.recordSuperseded(attemptId);
    co_return false;
  }
  // Both conditions are needed: the stop can report success while the phase is something other
  // than idle, and a new tunnel is started only from idle.
  if (stopped && state().phase == VpnConnectionPhase::idle) {
    co_await live(seams_.scheduler.delay(kPauseAfterSwitchStop));
    if (sequence != _switchSequence) {
      seams_.nodeSwitch.recordSuperseded(attemptId);
      co_return false;
    }
    ConnectDiagnosticContext context;
    context.oldNodeId = previousIdOrNone;
    context.oldLineId = previous ? std::optional<QString>(previous->lineGroup()) : std::nullopt;
    context.isSwitchingNode = wasConnected;
    context.switchType = switchTypeFor(wasConnected, previous, target);
    context.oldTunnelStopMs = stopMs;
    context.waitAfterDisconnectMs = kPauseAfterSwitchStop.count();
    // Stored before _connectEntry is called, because that call passes only the target and the
    // sequence number.
    _pendingDiagnosticContext = context;
    seams_.nodeSwitch.record(
        {{"phase_after_native_idle", platform::toUtf8(nameOf(state().phase))}, {"start_with_profile_called", true}});
    co_await _connectEntry(target, sequence);
    // Says that the steps ran to their end, not that the tunnel is up; reconnect judges that from
    // the phase. The time covers the lock wait, the stop, the pause and the connect.
    if (sequence == _switchSequence) seams_.nodeSwitch.recordCompleted(msSince(seams_.scheduler, started));
  } else {
    // The attempt record and the journal name the same two cases with different words: a stop that
    // succeeded without reaching idle is "switch_aborted_phase_not_idle" here and
    // "phase_not_idle_after_switch" in the journal below.
    const char* why = stopped ? "switch_aborted_phase_not_idle" : "native_disconnect_failed";
    seams_.nodeSwitch.record({{"switch_abort_reason", why},
                              {"switch_failure_stage", why},
                              {"switch_duration_ms", msSince(seams_.scheduler, started)}});
    const QString phaseNow = nameOf(state().phase);
    seams_.events.recordReconnect(previousId, QStringLiteral("failed"), phaseNow, target.id);
    seams_.events.recordNodeSwitchFailure(
        state().lastError,
        stopped ? QStringLiteral("phase_not_idle_after_switch") : QStringLiteral("disconnect_for_switch_failed"),
        target.id);
  }
  // Also reached after an aborted switch: true only means that no check found a newer one.
  co_return true;
}

// The order of the tests matters. Without a connection the answer is "first_connect" even when a
// line was selected before, and "same_region_switch" is given only when no previous line is known
// to compare with. While connected, a domestic-only previous line and a target that is not give
// "cn_to_overseas".
QString VpnConnectionController::switchTypeFor(bool wasConnected, const std::optional<NodeInfo>& previous,
                                               const NodeInfo& target) {
  if (!wasConnected) return QStringLiteral("first_connect");
  if (!previous) return QStringLiteral("same_region_switch");
  const bool fromCn = previous->isDomesticOnly();
  const bool toCn = target.isDomesticOnly();
  if (fromCn && toCn) return QStringLiteral("cn_to_cn");
  if (fromCn) return QStringLiteral("cn_to_overseas");
  if (toCn) return QStringLiteral("overseas_to_cn");
  return QStringLiteral("overseas_to_overseas");
}

// With no line selected this ends without raising the sequence number, so a switch already under
// way is not superseded.
QCoro::Task<void> VpnConnectionController::reconnectCurrentNode() {
  if (const std::optional<NodeInfo> selected = environment_->selectedNode()) {
    co_await reconnect(*selected);
  }
}

// Leaves a connected tunnel alone and stops one that still runs although the phase does not say
// connected.
QCoro::Task<void> VpnConnectionController::prepareForNodeSelectionIfNeeded() {
  const VpnUiState current = state();
  if (isConnectedPhase(current.phase)) co_return;
  const std::optional<bool> stillRunning = co_await platform::unlessOwnerGone(_nativeTunnelStillRunning());
  if (!stillRunning) co_return;
  // One sign of a running tunnel is enough. The first is the fresh answer to the query; the other
  // three come from the state read before that wait.
  if (*stillRunning || current.failedButTunnelRunning || current.nativeTunnelRunning == true ||
      current.systemVpnActive == true) {
    co_await _disconnectForNodePickerIfNotConnected(QStringLiteral("open_node_picker"));
  }
}

}  // namespace brisvale
