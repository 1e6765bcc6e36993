// The stop and status path: the user's disconnect, the cancel of a connect, the stop before a
// line switch and the status query that tells whether a tunnel still runs. The stops themselves
// are the stopper's; this file turns what it answers into the published state.
#include "connection_rules/connection_failure_rules.h"
#include "connection_rules/connection_texts.h"
#include "controllers/tunnel_status_reading.h"
#include "controllers/vpn_connection_controller.h"
#include "controllers/vpn_connection_controller_detail.h"
#include "platform/core/enum_names.h"
#include "platform/core/text.h"
#include "reporting/connect_diagnostic_recorder.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/windows_node_switch_diagnostics.h"

namespace brisvale {

using namespace std::chrono_literals;
using detail::isConnectedPhase;
using detail::msSince;
using platform::Json;
using platform::nameOf;
using TunnelFlags = TunnelStopper::TunnelFlags;

namespace {

// These bound the wait for an idle tunnel: 8 seconds when the user disconnects, 20 when a connect
// is cancelled.
constexpr auto kDisconnectLimit = 8s;
constexpr auto kCancelLimit = 20s;

// The failed state of a stop that did not complete: "断开未完成…" while the tunnel may run.
VpnUiStatePatch failedStopPatch(const TunnelFlags& flags, const QString& messageWhenDown, const QString& lastError) {
  // messageWhenDown is shown only when the tunnel is no longer up. The caller adds a session id or
  // generation where its path needs one.
  VpnUiStatePatch patch{
      .phase = VpnConnectionPhase::failed,
      .message = flags.stillUp() ? ConnectionTexts::disconnectFailedTunnelMayRun.toString() : messageWhenDown,
      .lastError = lastError,
      .failedButTunnelRunning = flags.stillUp()};
  // Flags that are not known stay out of the patch, so that a failed query does not pass for a
  // tunnel that is down.
  if (flags.known()) {
    patch.nativeTunnelRunning = flags.tunnelRunning;
    patch.systemVpnActive = flags.systemVpn;
  }
  return patch;
}

}  // namespace

QCoro::Task<void> VpnConnectionController::disconnect() {
  // Two layers are tested: whether the wrapped coroutine gave a result at all, and whether that
  // result holds an error. Only then is something rethrown.
  const std::optional<platform::StepError> ended = co_await platform::unlessOwnerGone(_disconnectLocked());
  // The status query's own error reaches the caller (the state is failed by now).
  if (ended && *ended) std::rethrow_exception(*ended);
}

// The disconnect under the lock; gives the error of the status query after a failed stop.
QCoro::Task<platform::StepError> VpnConnectionController::_disconnectLocked() {
  platform::StepError statusError;
  auto guard = co_await live(_lock.lock());
  // A disconnect already under way is not started again; the caller gets an empty error.
  if (state().phase == VpnConnectionPhase::disconnecting) co_return statusError;

  const QString sessionId = detail::newSessionId();
  // Copied before the phase changes, because the last error and the last connect time must survive
  // the reset to the initial state.
  const VpnUiState before = state();
  setStateWith({.phase = VpnConnectionPhase::disconnecting, .sessionId = sessionId});

  // The error is captured and not thrown, since a failed stop must still end in a published state
  // and not leave the phase at disconnecting.
  const std::exception_ptr stopError = co_await attempt(
      stopper_.nativeStopAndWaitIdle(true, kDisconnectLimit, QStringLiteral("user_action"), sessionId));
  if (!stopError) {
    // Building on the initial state drops whatever is not named here, so a new field that should
    // outlive a disconnect has to be added to this patch.
    VpnUiState next = VpnUiState::initial().copyWith({.lastError = before.lastError,
                                                      .lastConnectedAt = before.lastConnectedAt,
                                                      .lastResultSummary = QString(),
                                                      .clearUserNotice = true,
                                                      .clearSelfCheck = true,
                                                      .clearTunnelFields = true});
    setState(next);
    co_await _writeStablePrefsLogged(false, sessionId);
    co_return statusError;
  }

  const QString text = classifyConnectError(stopError);
  const TunnelFlags flags = co_await live(stopper_.tunnelFlagsAfterFailedStop());
  // The query's error is handed back and not thrown here, so that the failed state below is
  // published before the caller sees it.
  statusError.error = flags.error;
  VpnUiStatePatch patch = failedStopPatch(flags, text, text);
  patch.sessionId = sessionId;
  setStateWith(patch);
  co_return statusError;
}

QCoro::Task<void> VpnConnectionController::cancelConnect() {
  co_await platform::unlessOwnerGone(_cancelConnectLocked());
}

// Acts only on a busy state, so a cancel that gets the lock after the connect has ended changes
// nothing. It ends either as cancelled or, with the tunnel still up, as failed.
QCoro::Task<void> VpnConnectionController::_cancelConnectLocked() {
  auto guard = co_await live(_lock.lock());
  if (!state().isBusy()) co_return;
  const QString session = state().sessionId.value_or(QStringLiteral("cancel"));
  // The new number sets later work apart from the cancelled connect. Both end states below publish
  // it.
  ++_connectGeneration;

  const std::exception_ptr stopError =
      co_await attempt(stopper_.nativeStopAndWaitIdle(false, kCancelLimit, QStringLiteral("user_cancel"), session));
  // Closes the diagnostic record whether or not the stop worked, and before the next query can
  // suspend or fail.
  seams_.recorder.finishCancelled(session);
  if (stopError) {
    // A stop that failed is no clean cancel when the tunnel may still run.
    const TunnelFlags flags = co_await live(stopper_.tunnelFlagsAfterFailedStop());
    // A stop that reported an error but left no tunnel up falls through and still counts as
    // cancelled.
    if (flags.stillUp()) {
      const QString text = classifyConnectError(stopError);
      VpnUiStatePatch patch = failedStopPatch(flags, text, text);
      patch.connectGeneration = _connectGeneration;
      setStateWith(patch);
      co_return;
    }
  }
  // The generation is named because the patch starts from the initial state, which knows nothing
  // of the counter just raised.
  setState(VpnUiState::initial().copyWith(
      {.message = ConnectionTexts::cancelled.toString(), .connectGeneration = _connectGeneration}));
}

QCoro::Task<bool> VpnConnectionController::disconnectForNodeSwitch(QString reason) {
  const std::optional<bool> stopped =
      co_await platform::unlessOwnerGone(_disconnectForNodeSwitchLocked(std::move(reason)));
  // No result counts as not stopped, so the caller does not take the old tunnel for gone.
  co_return stopped.value_or(false);
}

QCoro::Task<bool> VpnConnectionController::_disconnectForNodeSwitchLocked(QString reason) {
  auto guard = co_await live(_lock.lock());
  // The steps live in the unlocked variant so that code already holding the lock can run them
  // without locking again.
  co_return co_await _disconnectForNodeSwitchUnlocked(std::move(reason));
}

QCoro::Task<void> VpnConnectionController::_disconnectForNodePickerIfNotConnected(QString reason) {
  co_await platform::unlessOwnerGone(_disconnectForNodePickerLocked(std::move(reason)));
}

QCoro::Task<void> VpnConnectionController::_disconnectForNodePickerLocked(QString reason) {
  auto guard = co_await live(_lock.lock());
  // A connect that reached connected while this waited keeps its tunnel.
  if (isConnectedPhase(state().phase)) co_return;
  co_await _disconnectForNodeSwitchUnlocked(std::move(reason));
}

// The caller must hold _lock. Returns true only when the old tunnel has stopped; otherwise the
// failed state is already published when false comes back.
QCoro::Task<bool> VpnConnectionController::_disconnectForNodeSwitchUnlocked(QString reason) {
  Q_ASSERT(_lock.isLocked());
  ++_connectGeneration;
  const QString sessionId = detail::newSessionId();
  const VpnUiState before = state();
  // Taken before the stop begins, so the recorded wait covers the whole stop and not only its last
  // part.
  const auto started = seams_.scheduler.monotonicNow();
  seams_.nodeSwitch.record(
      {{"native_disconnect_called", true}, {"phase_before_switch", platform::toUtf8(nameOf(before.phase))}});
  setStateWith({.phase = VpnConnectionPhase::disconnecting,
                .message = ConnectionTexts::switchStoppingOldLine.toString(),
                .sessionId = sessionId,
                .lastResultSummary = QString(),
                .clearSelfCheck = true,
                .clearTunnelFields = true});

  const bool stopped = co_await live(stopper_.stopTunnelForNodeSwitch(reason, sessionId));
  // The state still says disconnecting at this point, as the reset comes later. A successful stop
  // is therefore written as "idle" by hand, while a failed one records the real phase.
  const QString phaseAfter = stopped ? QStringLiteral("idle") : nameOf(state().phase);
  seams_.nodeSwitch.record({{"native_disconnect_result", stopped ? "ok" : "failed"},
                            {"native_idle_wait_ms", msSince(seams_.scheduler, started)},
                            {"native_idle_result", stopped ? "idle" : "timeout"},
                            {"phase_after_disconnect", platform::toUtf8(phaseAfter)},
                            {"phase_after_native_idle", platform::toUtf8(phaseAfter)}});
  if (stopped) {
    // The same reset as after a user's disconnect, with the raised generation kept in the state.
    VpnUiState next = VpnUiState::initial().copyWith({.lastError = before.lastError,
                                                      .lastConnectedAt = before.lastConnectedAt,
                                                      .lastResultSummary = QString(),
                                                      .connectGeneration = _connectGeneration,
                                                      .clearUserNotice = true,
                                                      .clearSelfCheck = true,
                                                      .clearTunnelFields = true});
    setState(next);
    co_await _writeStablePrefsLogged(false, sessionId);
    co_return true;
  }

  const TunnelFlags flags = co_await live(stopper_.tunnelFlagsAfterFailedStop());
  const bool stillUp = flags.stillUp();
  // Separates a tunnel that is still up after the stop from a stop that failed with the tunnel
  // down. The user's message follows the same split.
  const char* stage = stillUp ? "native_idle_timeout" : "native_disconnect_failed";
  seams_.nodeSwitch.record({{"switch_failure_stage", stage}, {"switch_abort_reason", stage}});
  const QString message =
      stillUp ? ConnectionTexts::switchStopFailedTunnelUp.toString() : ConnectionTexts::switchStopFailed.toString();
  VpnUiStatePatch patch{.phase = VpnConnectionPhase::failed,
                        .message = message,
                        .lastError = message,
                        .sessionId = sessionId,
                        .failedButTunnelRunning = stillUp};
  // When the flags are not known, the tunnel fields stay cleared by the disconnecting patch above.
  if (flags.known()) {
    patch.nativeTunnelRunning = flags.tunnelRunning;
    patch.systemVpnActive = flags.systemVpn;
  }
  setStateWith(patch);
  co_return false;
}

// Used as a guard before a connect, so it must give an answer and not throw: attempt turns an
// error into an empty value.
QCoro::Task<bool> VpnConnectionController::_nativeTunnelStillRunning() {
  const platform::Attempt<bool> running = co_await attempt(_tunnelUpNow());
  // A failed query counts as no tunnel.
  co_return running.value.value_or(false);
}

// The order matters: the native side is initialised, its stage is refreshed, and only then is the
// status read. Errors pass to the caller.
QCoro::Task<bool> VpnConnectionController::_tunnelUpNow() {
  co_await live(seams_.native.ensureInitialized());
  co_await live(seams_.native.refreshStageFromNative());
  const std::optional<Json> status = co_await live(seams_.native.queryStatus());
  // Whatever does not look idle counts as up, so unclear states fall on the side of a running
  // tunnel as far as statusLooksIdle leaves them open.
  co_return !statusLooksIdle(status);
}

}  // namespace brisvale
