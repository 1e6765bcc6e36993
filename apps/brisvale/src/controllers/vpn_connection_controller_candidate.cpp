// One target of the connect queue: the profile request, the tunnel start, the wait for the
// connected stage and the probe, and how an error of any of them ends the target.
#include <QStringList>

#include "connection_rules/connection_failure_rules.h"
#include "connection_rules/connection_texts.h"
#include "controllers/tunnel_status_reading.h"
#include "controllers/vpn_connection_controller.h"
#include "controllers/vpn_connection_controller_detail.h"
#include "diagnostics/connect_diagnostic_privacy.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "mappers/profile_mapper.h"
#include "platform/async/handle_error.h"
#include "platform/core/enum_names.h"
#include "platform/core/text.h"
#include "reporting/connect_diagnostic_recorder.h"
#include "services/api_exception.h"
#include "services/cache/device_identity_service.h"
#include "services/profile_api.h"
#include "services/recent_profile_cache.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_node_switch_diagnostics.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {

using namespace std::chrono_literals;
using detail::kReadTokenFailed;
using detail::msSince;
using platform::Json;
using platform::nameOf;
using platform::qualifiedNameOf;

namespace {

// 120 polls with a pause of 500 ms after each give the tunnel 60 s to come up, plus the time the
// stage queries themselves take.
constexpr int kConnectedPolls = 120;
constexpr auto kConnectedPollStep = 500ms;
// Passing this limit only changes the message on screen; the profile request goes on.
constexpr auto kSlowProfileAfter = 15s;

// Sent with the profile request when the device identity has no display name.
const QString kDefaultDeviceName = QStringLiteral("VPN App");

// The code of a profile error for the sign-out and membership rules: the details' "code" when
// they are a map that has one, else the exception's code (a backend body may carry its code in
// "error" only, which apiCode also reads).
std::optional<QString> profileErrorCode(const ApiException& error) {
  if (const Json* details = error.detailsJson(); details != nullptr && details->is_object()) {
    const auto it = details->find("code");
    if (it != details->end() && !it->is_null()) {
      // The value is compared in text form, so a code that is not a JSON string can be read too.
      // Details of {"code": ""} or {"code": null} fall through to apiCode().
      const QString code = platform::textForm(*it);
      if (!code.isEmpty()) return code;
    }
  }
  return error.apiCode();
}

// The result of a target whose session ended while it ran: what was measured, no probe.
SingleCandidateConnectResult abortedResult(const SingleCandidateConnectResult& measured) {
  SingleCandidateConnectResult result = measured;
  result.outcome = SingleCandidateOutcome::sessionAborted;
  result.probe.reset();
  return result;
}

// Probe failures that no other target of the queue can mend.
bool isTerminalProbeFailure(ConnectivityProbeFailureKind kind) {
  // A kind listed here stops the queue, and any other lets it go on: noNetwork gives a terminal
  // failure, while dnsTimeout gives a fallbackable one. A failed probe that names no kind counts
  // as terminal.
  return kind == ConnectivityProbeFailureKind::none || kind == ConnectivityProbeFailureKind::noNetwork ||
         kind == ConnectivityProbeFailureKind::partialConnectivity ||
         kind == ConnectivityProbeFailureKind::limitedAvailability;
}

}  // namespace

QCoro::Task<SingleCandidateConnectResult> VpnConnectionController::_connectSingleCandidate(
    int attemptIndex, int generation, QString sessionId, std::optional<int> switchSequence,
    FallbackConnectTarget target) {
  const NodeInfo node = target.node;
  // Without a pending context the attempt is recorded as a first connect. The same context later
  // decides whether the switch diagnostics are written.
  const ConnectDiagnosticContext context = _pendingDiagnosticContext.value_or(ConnectDiagnosticContext::firstConnect());
  seams_.recorder.beginAttempt(sessionId, context, target.lineId, node, attemptIndex, environment_->currentUserId());

  // Both locals live in this coroutine's frame, which stays alive while the steps are awaited. The
  // timings taken before an error therefore survive the steps that threw it.
  SingleCandidateConnectResult measured;
  measured.node = node;
  platform::TimerHandle slowTimer;
  // This attempt takes no lifetime token, since the waits inside the steps carry it. The end of
  // the controller thus arrives in run.error like any other error.
  platform::Attempt<SingleCandidateConnectResult> run = co_await platform::attempt(
      _candidateSteps(attemptIndex, generation, sessionId, switchSequence, node, context, &measured, &slowTimer));
  if (run.value) {
    SingleCandidateConnectResult result = std::move(*run.value);
    co_return result;
  }
  const std::exception_ptr error = run.error;
  // This must come before anything that touches a member: after OwnerGone the controller no longer
  // exists, and the failure path reads its state and its recorder.
  platform::rethrowIfOwnerGone(error);
  // A profile request that threw never reached the stop inside the steps. Left running, the timer
  // could replace the failure message with the slow-profile text while the session is still the
  // current one.
  slowTimer.stop();
  co_return co_await _candidateFailure(error, attemptIndex, generation, sessionId, node, measured);
}

// The steps of one target up to its verdict; what they measure lands in `*measuredOut` for the
// failure path, and the slow-profile notice in `*slowTimerOut`, both owned by the caller.
QCoro::Task<SingleCandidateConnectResult> VpnConnectionController::_candidateSteps(
    int attemptIndex, int generation, QString sessionId, std::optional<int> switchSequence, NodeInfo node,
    ConnectDiagnosticContext context, SingleCandidateConnectResult* measuredOut, platform::TimerHandle* slowTimerOut) {
  SingleCandidateConnectResult& measured = *measuredOut;
  platform::TimerHandle& slowTimer = *slowTimerOut;
  const QString deviceId = seams_.deviceIdentity.deviceId();
  const QString deviceName = seams_.deviceIdentity.displayName().value_or(kDefaultDeviceName);

  slowTimer = _beginProfileRequest(sessionId, generation);

  auto step = seams_.scheduler.monotonicNow();
  // The local shared pointer keeps the API object alive for the whole request, even if the
  // environment lets go of its own during the wait.
  const std::shared_ptr<ProfileApi> api = environment_->profileApi();
  const QString nodeId = node.id;
  const ProfileResponse response = co_await live(api->fetchProfile(deviceId, deviceName, nodeId));
  // The time is stored before the session check, so an aborted target still reports it. When the
  // request throws, profileMs stays unset.
  measured.profileMs = msSince(seams_.scheduler, step);
  seams_.recorder.markProfileDone(sessionId, *measured.profileMs);
  slowTimer.stop();
  // The session may have ended during the request. Leaving here keeps the phases below from
  // overwriting the state of whoever owns it now.
  if (!_sessionLive(sessionId, generation)) {
    seams_.recorder.abandonAttempt(sessionId);
    co_return abortedResult(measured);
  }
  seams_.ringLog.line(QStringLiteral("profile"),
                      QStringLiteral("ok session=") + sessionId + QStringLiteral(" node=") + node.id);

  const VpnProfile profile = _buildProfile(sessionId, response);
  const platform::UtcTime fetchedAt = seams_.scheduler.now();
  // The save is awaited without catching, so an error from it ends the target before the tunnel is
  // asked to start.
  co_await live(seams_.recentProfiles.save(profile, fetchedAt));

  setStateWith({.phase = VpnConnectionPhase::profileReady,
                .message = ConnectionTexts::startingVpn.toString(),
                .clearProfileStartedAt = true});
  // The phase has to be connecting before the service is started, because the stage listener acts
  // on a connected stage in that phase only.
  setStateWith({.phase = VpnConnectionPhase::connecting});
  // A plain connect carries no sequence and passes. A switch that began as number 3 stops here
  // once _switchSequence is 4, which is the last point before the service is asked to start a
  // tunnel.
  if (switchSequence && *switchSequence != _switchSequence) {
    // A newer line switch superseded this one: nothing is started.
    seams_.recorder.abandonAttempt(sessionId);
    co_return abortedResult(measured);
  }
  if (context.isSwitchingNode) _recordSwitchTargetDiagnostics(node, profile);

  step = seams_.scheduler.monotonicNow();
  co_await live(seams_.native.startWithProfile(profile));
  seams_.recorder.markTunnelStartDone(sessionId, msSince(seams_.scheduler, step));
  if (!_sessionLive(sessionId, generation)) {
    seams_.recorder.abandonAttempt(sessionId);
    co_return abortedResult(measured);
  }

  step = seams_.scheduler.monotonicNow();
  // This returns only once the stage is connected; a timeout, a denied permission or a changed
  // session leaves it as an exception. waitConnectedMs is therefore set only for a tunnel that
  // came up.
  co_await _waitConnected(sessionId, generation);
  measured.waitConnectedMs = msSince(seams_.scheduler, step);
  seams_.recorder.markHandshakeWaitDone(sessionId, *measured.waitConnectedMs);

  // The stage listener may have published verifying already. Publishing it again sets this step's
  // own message and clears the result and self check before the probe brings new ones.
  setStateWith({.phase = VpnConnectionPhase::verifying,
                .message = ConnectionTexts::verifying.toString(),
                .lastResultSummary = QString(),
                .clearSelfCheck = true});
  step = seams_.scheduler.monotonicNow();
  const ConnectivityProbeResult probe = co_await _probeAfterNativeConnected(node, sessionId);
  measured.probeMs = msSince(seams_.scheduler, step);
  seams_.recorder.markProbeDone(sessionId, *measured.probeMs);
  // A probe answer for a session that has ended is dropped here, before it can be recorded as a
  // success or a failure.
  if (!_sessionLive(sessionId, generation)) {
    seams_.recorder.abandonAttempt(sessionId);
    co_return abortedResult(measured);
  }

  co_return co_await _candidateProbeOutcome(attemptIndex, sessionId, node, context.isSwitchingNode, probe, measured);
}

platform::TimerHandle VpnConnectionController::_beginProfileRequest(const QString& sessionId, int generation) {
  // The start time published here is cleared again when the profile is ready. The caller has to
  // keep the returned handle and stop it once the request has ended.
  setStateWith({.phase = VpnConnectionPhase::requestingProfile,
                .message = ConnectionTexts::preparingProfile.toString(),
                .profileRequestStartedAt = seams_.scheduler.now()});
  return seams_.scheduler.singleShot(kSlowProfileAfter, [this, alive = lifetime_.token(), sessionId, generation] {
    // The token is tested first because the timer can fire after the controller is destroyed, and
    // _sessionLive would then read a dead object. The session test keeps an old timer from
    // changing the message of a newer run.
    if (alive && _sessionLive(sessionId, generation)) {
      setStateWith({.message = ConnectionTexts::slowProfile.toString()});
    }
  });
}

VpnProfile VpnConnectionController::_buildProfile(const QString& sessionId, const ProfileResponse& response) {
  const auto step = seams_.scheduler.monotonicNow();
  // An error of the mapper is not caught here; it ends the target through the failure path, and no
  // build time is marked.
  VpnProfile profile = ProfileMapper::fromResponse(response);
  seams_.recorder.markBuildConfigDone(sessionId, msSince(seams_.scheduler, step));
  return profile;
}

void VpnConnectionController::_recordSwitchTargetDiagnostics(const NodeInfo& node, const VpnProfile& profile) {
  // This is recorded before the service is started, hence "attempted"; a verified tunnel is
  // recorded later with "ok". The start result and the recreated flag are fixed values, not
  // readings. The server's public key goes in only as a hash.
  Json fields = Json::object();
  fields["target_node_id"] = platform::toUtf8(node.id);
  fields["user_selected_node_id"] = platform::toUtf8(node.id);
  fields["profile_endpoint_sent_to_native"] =
      platform::toUtf8(profile.endpointHost + u':' + QString::number(profile.endpointPort));
  fields["profile_public_key_hash"] = platform::toUtf8(ConnectDiagnosticPrivacy::hashId(profile.serverPublicKey));
  fields["profile_allowed_ips"] = platform::toUtf8(profile.allowedIps.join(u','));
  fields["service_tunnel_start_result"] = "attempted";
  fields["active_service_recreated"] = true;
  seams_.nodeSwitch.record(fields);
}

QCoro::Task<SingleCandidateConnectResult> VpnConnectionController::_candidateProbeOutcome(
    int attemptIndex, QString sessionId, NodeInfo node, bool switchingNode, ConnectivityProbeResult probe,
    SingleCandidateConnectResult measured) {
  if (probe.ok) {
    if (switchingNode) {
      // Diagnostics only: a failing query must not fail the verified tunnel.
      const platform::Attempt<std::optional<Json>> status = co_await attempt(seams_.native.queryStatus());
      if (status.error) logIgnored(QStringLiteral("connect"), QStringLiteral("switch_status_query"), status.error);
      // The value is an optional inside an optional: the outer one is empty when the query failed,
      // the inner one when it answered nothing. Both become an empty status, and the record then
      // falls back to the node that was asked for.
      _recordSwitchSuccessDiagnostics(node, probe, status.value.value_or(std::nullopt));
    }
    // The last argument tells whether a later target of the queue succeeded: false for index 0,
    // true for index 1 and above.
    seams_.recorder.finishSuccess(sessionId, _firstAttemptResult, probe, attemptIndex > 0);
    SingleCandidateConnectResult success = measured;
    success.outcome = SingleCandidateOutcome::success;
    success.probe = probe;
    co_return success;
  }

  seams_.recorder.finishFailed(sessionId, nameOf(probe.failureKind), probe.userMessage(),
                               QStringLiteral("network_probe_failed"), _firstAttemptResult, QStringLiteral("failed"),
                               probe);
  const ConnectivityProbeFailureKind kind = probe.failureKind;
  SingleCandidateConnectResult failed = measured;
  failed.outcome = isTerminalProbeFailure(kind) ? SingleCandidateOutcome::terminalFailure
                                                : SingleCandidateOutcome::fallbackableFailure;
  failed.probe = probe;
  failed.failureKind = kind;
  // The message is for the user and carries the testing prefix on a testing line, while the
  // summary keeps the probe's own account without it.
  failed.message = _userFacingFailure(node, probe.userMessage());
  failed.summary = probe.summary();
  co_return failed;
}

QCoro::Task<SingleCandidateConnectResult> VpnConnectionController::_candidateFailure(
    std::exception_ptr error, int attemptIndex, int generation, QString sessionId, NodeInfo node,
    SingleCandidateConnectResult measured) {
  Q_UNUSED(attemptIndex);
  SingleCandidateConnectResult result = measured;
  result.node = node;
  result.probe.reset();
  // This comes first because an error can be the mere result of a session change: _waitConnected
  // throws when it notices one. Such a target ends as aborted, with no failure recorded, no
  // sign-out and no message.
  if (!_sessionLive(sessionId, generation)) {
    seams_.recorder.abandonAttempt(sessionId);
    result.outcome = SingleCandidateOutcome::sessionAborted;
    co_return result;
  }

  // Keeps a copy of the error when it is an API error. Any other type gives an empty optional and
  // skips the whole API block.
  const std::optional<ApiException> api = platform::handleError(
      error, [](const ApiException& apiError) { return std::optional(apiError); }, [] { return std::nullopt; });

  if (api) {
    const std::optional<QString> code = api->apiCode();
    // This has to stay ahead of the authentication test, which would sign the user out if the same
    // error also carried a 401 or an authentication code.
    if (api->localReason() == ApiException::LocalReason::credentialReadFailed) {
      // The stored credential could not be read on this device: no sign-out.
      seams_.recorder.finishFailed(sessionId, code, api->message(), QStringLiteral("api_failed"), _firstAttemptResult);
      result.outcome = SingleCandidateOutcome::terminalFailure;
      result.message = _userFacingFailure(node, kReadTokenFailed);
      result.summary = api->toText();
      co_return result;
    }
    if (_isAuthFailure(*api)) {
      // A failed logout is only logged, so the profile error remains the one that is recorded and
      // shown. The run then goes on to the steps below, and the outcome of an authentication
      // failure is settled by the fallback policy.
      const std::exception_ptr logoutError = co_await attempt(environment_->logout());
      if (logoutError) logIgnored(QStringLiteral("profile"), QStringLiteral("logout_after_auth_failure"), logoutError);
    }
    _maybeRefreshMembershipAfterProfileError(*api);
    // A timed-out profile request ends the queue without asking the fallback policy. An empty code
    // never equals the text, so an error without a code moves on.
    if (code == QStringLiteral("err_profile_timeout_client")) {
      seams_.recorder.finishFailed(sessionId, code, api->message(), QStringLiteral("api_failed"), _firstAttemptResult);
      result.outcome = SingleCandidateOutcome::terminalFailure;
      result.message = _userFacingFailure(node, ConnectionTexts::profileTimeout.toString());
      co_return result;
    }
  }

  const QString text = connectErrorText(error);
  QString stage;
  std::optional<QString> errorCode;
  if (api) {
    stage = QStringLiteral("api_failed");
    errorCode = api->apiCode();
  } else {
    // Errors from outside the API get their stage from the recorder, and a code only when they are
    // a WindowsVpnIpcFailure. The timeout of _waitConnected, a StateError, is recorded without a
    // code.
    stage = ConnectDiagnosticRecorder::failureStageForError(error);
    errorCode = platform::handleError(
        error, [](const WindowsVpnIpcFailure& failure) { return std::optional(failure.code()); },
        [] { return std::nullopt; });
  }
  seams_.recorder.finishFailed(sessionId, errorCode, text, stage, _firstAttemptResult);
  // The policy judges the error itself and not its text. A fallbackable outcome leaves the queue
  // free to try another target; a terminal one ends it.
  result.outcome = CandidateFallbackPolicy::shouldFallbackError(error) ? SingleCandidateOutcome::fallbackableFailure
                                                                       : SingleCandidateOutcome::terminalFailure;
  result.message = _userFacingFailure(node, classifyConnectError(error));
  result.summary = text;
  co_return result;
}

void VpnConnectionController::_recordSwitchSuccessDiagnostics(const NodeInfo& node,
                                                              const ConnectivityProbeResult& probe,
                                                              const std::optional<Json>& status) {
  // The node the service reports wins over the requested one. When the status is empty or has no
  // node id, the requested id is written instead.
  const QString reported = statusText(status, "node_id");
  Json fields = Json::object();
  fields["effective_connected_node_id"] = platform::toUtf8(reported.isEmpty() ? node.id : reported);
  fields["target_node_id"] = platform::toUtf8(node.id);
  fields["exit_ip_after_switch"] = platform::jsonText(probe.exitIp);
  fields["exit_ip_stale"] = false;
  fields["service_tunnel_start_result"] = "ok";
  seams_.nodeSwitch.record(fields);
}

QCoro::Task<void> VpnConnectionController::_waitConnected(QString sessionId, int generation) {
  for (int poll = 0; poll < kConnectedPolls; ++poll) {
    // Tested at the start of each round, before the next query, so a changed session is noticed
    // after at most one query and one pause. The exception leads to the failure path, which turns
    // it into an aborted target.
    if (state().sessionId != sessionId || state().connectGeneration != generation) {
      throw StateError(QStringLiteral("连接会话已切换，停止等待旧会话 connected"));
    }
    const TunnelStage stage = co_await live(seams_.native.currentStage());
    if (stage == TunnelStage::connected) co_return;
    // A refused permission ends the wait at once; the remaining polls would only delay the
    // message.
    if (stage == TunnelStage::denied) throw StateError(QStringLiteral("VPN 权限被拒绝 (denied)"));
    co_await live(seams_.scheduler.delay(kConnectedPollStep));
  }
  // One more query follows the last pause, so a tunnel that came up in the final 500 ms still
  // counts. A full wait thus makes 121 queries with 120 pauses.
  const TunnelStage stage = co_await live(seams_.native.currentStage());
  if (stage == TunnelStage::connected) co_return;
  throw StateError(QStringLiteral("等待 connected 超时，当前=") + qualifiedNameOf(stage));
}

QCoro::Task<ConnectivityProbeResult> VpnConnectionController::_probeAfterNativeConnected(NodeInfo node,
                                                                                         QString sessionId) {
  seams_.ringLog.line(QStringLiteral("probe"), QStringLiteral("begin session=") + sessionId + QStringLiteral(" node=") +
                                                   node.id + QStringLiteral(" after_tunnel_start=true"));
  // The purpose is settled before the wait, so a catalog that changes while the probe runs does
  // not affect it.
  const RoutePurpose purpose = _routePurposeFor(node);
  const ConnectivityProbeResult result = co_await live(seams_.probe(node, purpose, sessionId));
  seams_.ringLog.line(QStringLiteral("probe"), QStringLiteral("done session=") + sessionId + u' ' + result.summary());
  // Passed and failed probes are both recorded here, before the caller checks the session, so the
  // answer for an ended session is in the diagnostics too.
  seams_.events.recordProbe(node.id, result.ok, sessionId, result.summary());
  co_return result;
}

bool VpnConnectionController::_isAuthFailure(const ApiException& error) {
  const std::optional<QString> code = profileErrorCode(error);
  // Either sign is enough: err_invalid_token counts with any HTTP status, and a 401 counts with
  // any code or none.
  if (code == QStringLiteral("err_auth_required") || code == QStringLiteral("err_invalid_token")) return true;
  return error.statusCode() == 401;
}

void VpnConnectionController::_maybeRefreshMembershipAfterProfileError(const ApiException& error) {
  static const QStringList codes{QStringLiteral("err_membership_expired"), QStringLiteral("err_trial_expired"),
                                 QStringLiteral("err_device_limit_reached"), QStringLiteral("err_node_not_allowed")};
  const std::optional<QString> code = profileErrorCode(error);
  // Nothing here waits for the refresh, and the outcome of the target does not depend on it. A
  // code such as err_invalid_token is not in the list, so a sign-out for it triggers no refresh.
  if (code && codes.contains(*code)) environment_->refreshMembership();
}

}  // namespace brisvale
