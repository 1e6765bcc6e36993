// The connect road: the guards of a connect, the queue of targets and the state a connect ends
// in (connected, or failed with its reason).
#include <QStringList>

#include "connection_rules/connection_failure_rules.h"
#include "connection_rules/connection_texts.h"
#include "connection_rules/connection_ux_copy.h"
#include "controllers/vpn_connection_controller.h"
#include "controllers/vpn_connection_controller_detail.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "platform/core/enum_names.h"
#include "platform/core/text.h"
#include "reporting/connect_diagnostic_recorder.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"

namespace brisvale {

using detail::isConnectedPhase;
using detail::kReadTokenFailed;
using platform::nameOf;

// The work sits in a separate coroutine so that unlessOwnerGone can wrap the whole run, the wait
// for the lock included.
QCoro::Task<void> VpnConnectionController::connect(NodeInfo node) {
  co_await platform::unlessOwnerGone(_connectLocked(std::move(node)));
}

// The guard lives in the coroutine frame, so the lock is held across every suspension until the
// last target has ended. A plain connect passes no switch sequence, which skips the sequence check
// in _connectEntry.
QCoro::Task<void> VpnConnectionController::_connectLocked(NodeInfo node) {
  auto guard = co_await live(_lock.lock());
  co_await _connectEntry(std::move(node), std::nullopt);
}

QCoro::Task<void> VpnConnectionController::reconcileWithPlatform() { co_return; }

// The caller must already hold _lock. The three guards come before anything is published or
// counted, so a refused call leaves the state, the generation and the ring log as they were.
QCoro::Task<void> VpnConnectionController::_connectEntry(NodeInfo node, std::optional<int> switchSequence) {
  Q_ASSERT(_lock.isLocked());
  // A connect that belongs to a line switch runs only while its number is the current one: with
  // switchSequence 3 and _switchSequence already at 4 it ends here silently.
  if (switchSequence && *switchSequence != _switchSequence) co_return;
  if (isConnectedPhase(state().phase)) co_return;
  if (_blocked()) co_return;

  const QString sessionId = detail::newSessionId();
  // Each accepted connect gets its own number. Together with the session id it lets _sessionLive
  // tell this run from a later one; a cancel and a switch stop raise the same counter.
  const int generation = ++_connectGeneration;
  seams_.ringLog.line(QStringLiteral("connect"),
                      QStringLiteral("begin session=") + sessionId + QStringLiteral(" node=") + node.id);
  // Published before the first suspension, so observers see the busy phase at once. The clear
  // flags remove the error, notice, fallback diagnostics and profile start time of the previous
  // run, which this patch would otherwise carry along.
  setStateWith({.phase = VpnConnectionPhase::preparing,
                .message = ConnectionTexts::preparingProfile.toString(),
                .sessionId = sessionId,
                .connectGeneration = generation,
                .failureReason = ConnectionFailureReason::none,
                .clearError = true,
                .clearUserNotice = true,
                .clearFallbackDiagnostics = true,
                .clearProfileStartedAt = true});

  // The result has three cases: an error, a successful read without a token, and a token. The
  // error has to be tested first, because the value is dereferenced right after it.
  const platform::Attempt<std::optional<QString>> token = co_await attempt(environment_->readToken());
  if (token.error) {
    // The credential could not be read: not a sign-out, the user signs in again.
    _setConnectFailed(QStringLiteral("auth token read failed: ") + connectErrorText(token.error), kReadTokenFailed,
                      node.id, sessionId);
    co_return;
  }
  // The outer optional is filled once the error is ruled out; an empty inner one means that no
  // token is stored. Only this case also passes a user notice.
  if (!*token.value) {
    _setConnectFailed(QStringLiteral("auth required before profile"), ConnectionTexts::notSignedIn.toString(), node.id,
                      sessionId, ConnectionTexts::notSignedInNotice.toString());
    co_return;
  }
  // A new tunnel must not start over one that still runs. A status query that fails gives false
  // here, so the connect then goes on.
  if (co_await _nativeTunnelStillRunning()) {
    _setConnectFailed(QStringLiteral("native tunnel still running before profile"),
                      ConnectionTexts::earlierTunnelStillUp.toString(), node.id, sessionId);
    co_return;
  }
  // Copied first because node is moved into the queue below, while the failure branch still needs
  // its id.
  const QString nodeId = node.id;
  const std::exception_ptr unexpected =
      co_await attempt(_connectQueue(std::move(node), sessionId, generation, switchSequence));
  if (unexpected) {
    // Every step above handles its own errors; this only keeps a busy phase from staying.
    logIgnored(QStringLiteral("connect"), QStringLiteral("unexpected_error session=") + sessionId, unexpected);
    seams_.recorder.abandonAttempt(sessionId);
    _pendingDiagnosticContext.reset();
    // The failure is shown only if this session is still live and the phase still blocks a new
    // connect. An end state that was already published, such as connected, is not overwritten by
    // an error thrown after it.
    if (_sessionLive(sessionId, generation) && _blocked()) {
      _setConnectFailed(connectErrorText(unexpected), classifyConnectError(unexpected), nodeId, sessionId);
    }
  }
}

// Tries the targets in order, one at a time. Success or an aborted session returns from inside the
// loop; a failure that permits no further target breaks out and is published below it. A failed
// clean-up between two targets ends the run on its own path.
QCoro::Task<void> VpnConnectionController::_connectQueue(NodeInfo node, QString sessionId, int generation,
                                                         std::optional<int> switchSequence) {
  // With an empty queue the loop body never runs, and the untouched default result goes straight
  // to the failure state with the original node.
  const QList<FallbackConnectTarget> queue = CandidateFallbackPlanner::buildQueue(node);
  const int total = static_cast<int>(queue.size());
  QStringList attemptNotes;
  // Cleared so that a result from the previous connect cannot be taken for this one; it is set
  // again only after the target at index 0.
  _firstAttemptResult.reset();

  SingleCandidateConnectResult last;
  NodeInfo current = node;
  bool exhausted = false;
  for (int i = 0; i < total; ++i) {
    const FallbackConnectTarget target = queue.at(i);
    // Follows the target being tried, so that a failure is recorded against the node that failed
    // last and not against the one first asked for.
    current = target.node;
    // The index is zero-based and the text one-based: the second of three targets has i = 1 and
    // shows the numbers 2 and 3.
    const QString progress =
        i == 0 ? ConnectionTexts::connectingLine.toString() : CandidateFallbackUiCopy::fallbackInProgress(i + 1, total);
    setStateWith({.message = progress});

    last = co_await _connectSingleCandidate(i, generation, sessionId, switchSequence, target);
    const std::optional<QString> kindName =
        last.failureKind ? std::optional<QString>(nameOf(*last.failureKind)) : std::nullopt;
    CandidateFallbackLog::attemptEnd(target.attempt.candidateId, kindName, nameOf(last.outcome), last.probeMs,
                                     last.profileMs, last.waitConnectedMs, sessionId);
    if (i == 0) {
      _firstAttemptResult =
          last.outcome == SingleCandidateOutcome::success ? QStringLiteral("success") : QStringLiteral("failed");
    }
    // An aborted session publishes nothing more, so the state stays as whatever ended the session
    // left it. The attempt has already been logged above.
    if (last.outcome == SingleCandidateOutcome::sessionAborted) co_return;
    if (last.outcome == SingleCandidateOutcome::success) {
      // The attempt may hand back its own version of the node; the queued one serves when it does
      // not.
      const NodeInfo connectedNode = last.node.value_or(current);
      // A success has to carry a probe, since it is read here without a test. Keep that rule when
      // changing _connectSingleCandidate.
      const ConnectivityProbeResult probe = *last.probe;
      co_await _finishConnected(connectedNode, probe, i > 0, sessionId);
      co_return;
    }

    // Each note is the candidate id, a colon and the failure kind, or else the message, or else
    // "fail". Two targets with neither kind nor message give "a:fail;b:fail" once joined.
    attemptNotes << target.attempt.candidateId + u':' +
                        (kindName ? *kindName : last.message.value_or(QStringLiteral("fail")));
    // With three targets, a fallbackable failure at i = 0 or 1 moves on and one at i = 2 stops. A
    // terminal failure stops the queue at any index.
    const bool fallbackAllowed =
        last.outcome == SingleCandidateOutcome::fallbackableFailure && total > 1 && i < total - 1;
    if (!fallbackAllowed) {
      // A single target never counts as exhausted, so its own message is shown and not the text
      // for all entry points.
      exhausted = total > 1 && i == total - 1;
      break;
    }

    // The tunnel of the failed target has to be down before the next one starts.
    const CandidateCleanupResult cleanup = co_await live(stopper_.cleanupOrAssumeRunning(sessionId));
    // i + 2 is the one-based number of the next target: after the first of three (i = 0) the line
    // ends in "2/3…".
    const QString moving = total > 1 ? ConnectionTexts::fallbackInProgressNumbered.toString() + QString::number(i + 2) +
                                           u'/' + QString::number(total) + u'…'
                                     : ConnectionTexts::fallbackInProgress.toString();
    setStateWith({.message = moving});
    // If the old tunnel could not be cleared, no further target is tried. The result is built by
    // hand so that the state carries what the clean-up found still running.
    if (!cleanup.cleanupOk) {
      SingleCandidateConnectResult stuck;
      stuck.outcome = SingleCandidateOutcome::terminalFailure;
      stuck.message = ConnectionTexts::earlierTunnelStillUp.toString();
      stuck.failedButTunnelRunning = true;
      stuck.nativeTunnelRunning = cleanup.tunnelRunning;
      stuck.systemVpnActive = cleanup.systemVpn;
      _applySingleCandidateFailureState(attemptNotes.join(u';'), true, current, stuck, sessionId);
      co_return;
    }
  }

  if (last.probe) {
    // The tunnel had come up: stop it before the failure is shown.
    const CandidateCleanupResult cleanup = co_await live(stopper_.cleanupOrAssumeRunning(sessionId));
    // A clean-up that did not succeed is reported as a tunnel that may still run, which also
    // selects the matching fallback text and self-check.
    last.failedButTunnelRunning = !cleanup.cleanupOk;
    last.nativeTunnelRunning = cleanup.tunnelRunning;
    last.systemVpnActive = cleanup.systemVpn;
  }
  _applySingleCandidateFailureState(attemptNotes.join(u';'), exhausted, current, last, sessionId);
  _pendingDiagnosticContext.reset();
}

// Picks the texts, publishes connected, and only then does the follow-up work on preferences, the
// event and the notice. Safe mode takes precedence over the route purpose for the message.
QCoro::Task<void> VpnConnectionController::_finishConnected(NodeInfo node, ConnectivityProbeResult probe,
                                                            bool afterFirstTarget, QString sessionId) {
  const bool safeMode = seams_.adminBypass.isLastConnectSafeMode();
  QString message;
  if (safeMode) {
    message = ConnectionTexts::connectedSafeMode.toString();
  } else {
    // There is no default branch: a newly added RoutePurpose would leave the message empty until
    // it gets a case here.
    switch (_routePurposeFor(node)) {
      case RoutePurpose::outbound:
        message = ConnectionTexts::connectedOutbound.toString();
        break;
      case RoutePurpose::unknownCn:
      case RoutePurpose::returnCn:
      case RoutePurpose::domesticCn:
        message = ConnectionTexts::connectedChina.toString();
        break;
      case RoutePurpose::testing:
        message = ConnectionTexts::connectedTesting.toString();
        break;
    }
  }
  QString summary;
  if (safeMode) {
    summary =
        QStringLiteral("safe_mode_connected; tunnel_running=true; expected_public_ip_change=false; ") + probe.summary();
  } else {
    summary = probe.summary();
    // The suffix tells that a fallback entry made the connection. It is added only outside safe
    // mode, whose summary has its own prefix.
    if (afterFirstTarget) summary += QStringLiteral(" · 已通过备用入口连接成功");
  }
  setStateWith({.phase = VpnConnectionPhase::connected,
                .message = message,
                .lastConnectedAt = seams_.scheduler.now(),
                .lastSelfCheck = _selfCheckFromProbe(probe, safeMode),
                .lastResultSummary = summary,
                .failureReason = ConnectionFailureReason::none,
                .clearProfileStartedAt = true});

  // The tunnel is verified: nothing below may turn it into a failure.
  co_await _writeStablePrefsLogged(true, sessionId);
  seams_.events.recordConnect(node.id, QStringLiteral("connected"), sessionId);
  _pendingDiagnosticContext.reset();
  // A notice made only of whitespace is dropped, and the notice cleared at the start of the
  // connect then stays empty.
  const QString notice = platform::trimWs(node.clientNotice);
  if (!notice.isEmpty()) setStateWith({.userNotice = notice});
  co_await reconcileWithPlatform();
}

// Turns one failed result into the failed state. Message, reason, self-check and summary are each
// chosen separately, because a result may lack a probe, a message or a summary.
void VpnConnectionController::_applySingleCandidateFailureState(const QString& attemptsSummary, bool exhausted,
                                                                const NodeInfo& node,
                                                                const SingleCandidateConnectResult& result,
                                                                const QString& sessionId) {
  if (exhausted) CandidateFallbackLog::exhausted(attemptsSummary, sessionId);
  QString message;
  // The text for an exhausted queue hides the last target's message on the main line; that message
  // still reaches lastError below.
  if (exhausted) {
    message = ConnectionTexts::allEntryPointsFailed.toString();
  } else if (result.message) {
    message = *result.message;
  } else {
    message = result.failedButTunnelRunning ? ConnectionTexts::failedTunnelMayRun.toString()
                                            : ConnectionTexts::failedWithoutText.toString();
  }

  ConnectionFailureReason reason;
  // Without a probe the message text is the only source for the reason. With one, its failure kind
  // decides, and a probe that passed yields none even though the connect failed.
  if (!result.probe) {
    reason = failureReasonFromMessage(result.message);
  } else if (result.probe->ok) {
    reason = ConnectionFailureReason::none;
  } else {
    reason = failureReasonForProbeKind(result.probe->failureKind);
  }
  // A failure without a probe has measured nothing new, so the earlier self-check is kept.
  std::optional<SelfCheckResult> selfCheck = state().lastSelfCheck;
  if (result.probe) {
    selfCheck = _selfCheckFromProbe(*result.probe, false, result.failedButTunnelRunning);
  }
  const QString summary = result.summary ? *result.summary : (result.probe ? result.probe->summary() : QString());

  VpnUiStatePatch patch{.phase = VpnConnectionPhase::failed,
                        .message = message,
                        .lastError = result.message.value_or(message),
                        .sessionId = sessionId,
                        .lastResultSummary = summary,
                        .nativeTunnelRunning = result.nativeTunnelRunning,
                        .systemVpnActive = result.systemVpnActive,
                        .failedButTunnelRunning = result.failedButTunnelRunning,
                        .lastFailureAfterNativeStart = result.probe.has_value(),
                        .failureReason = reason,
                        .clearProfileStartedAt = true};
  VpnUiState next = state().copyWith(patch);
  // Assigned directly and not through the patch, so the value chosen above stands as it is, an
  // empty one included.
  next.lastSelfCheck = selfCheck;
  setState(next);

  // The event prefers the detailed summary and falls back to the result's message, then to the
  // text shown to the user.
  const QString error = result.summary ? *result.summary : result.message.value_or(message);
  seams_.events.recordConnect(
      node.id, exhausted ? QStringLiteral("fallback_exhausted") : QStringLiteral("probe_failed"), sessionId, error);
}

// The end for failures outside the normal handling of targets. diagnosticError goes only to the
// event record, while message is what the state shows, both as the message and as lastError.
void VpnConnectionController::_setConnectFailed(const QString& diagnosticError, const QString& message,
                                                const QString& nodeId, const QString& sessionId,
                                                const std::optional<QString>& userNotice) {
  setStateWith({.phase = VpnConnectionPhase::failed,
                .message = message,
                .lastError = message,
                .userNotice = userNotice,
                .sessionId = sessionId});
  seams_.events.recordConnect(nodeId, QStringLiteral("failed"), sessionId, diagnosticError);
}

}  // namespace brisvale
