#include "controllers/vpn_connection_controller.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QUuid>

#include "controllers/native_tunnel_still_running_exception.h"
#include "diagnostics/connect_diagnostic_privacy.h"
#include "reporting/connect_diagnostic_recorder.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "mappers/profile_mapper.h"
#include "models/enum_names.h"
#include "platform/async/spawn.h"
#include "platform/core/text.h"
#include "services/api_exception.h"
#include "services/cache/device_identity_service.h"
#include "services/connectivity_probe_service.h"
#include "services/profile_api.h"
#include "services/recent_profile_cache.h"
#include "services/vpn_stable_session_prefs.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_active_service_wait.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_node_switch_diagnostics.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "connection_rules/connection_failure_rules.h"
#include "connection_rules/connection_texts.h"
#include "connection_rules/connection_ux_copy.h"
#include "utils/route_purpose_resolver.h"

Q_LOGGING_CATEGORY(lcVpnController, "brisvale.controllers.vpn", QtInfoMsg)

namespace brisvale {

using namespace std::chrono_literals;
using platform::Json;

namespace {

constexpr int kConnectedPolls = 120;
constexpr auto kConnectedPollStep = 500ms;
constexpr auto kSlowProfileAfter = 15s;
constexpr auto kIdlePollStep = 250ms;
constexpr auto kForcedStopGap = 400ms;
constexpr auto kPauseAfterSwitchStop = 500ms;
constexpr auto kDisconnectLimit = 8s;
constexpr auto kCancelLimit = 20s;
constexpr auto kFallbackCleanupLimit = 20s;
constexpr auto kSwitchStopLimit = 25s;
constexpr auto kForcedSwitchStopLimit = 30s;

const QString kReadTokenFailed = QStringLiteral("登录状态读取失败，请重新登录");
const QString kDefaultDeviceName = QStringLiteral("VPN App");

// Thrown into a run whose controller was destroyed while it waited.
struct ControllerGone {};

bool isGone(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ControllerGone&) {
    return true;
  } catch (...) {
    return false;
  }
}

void rethrowIfGone(const std::exception_ptr& error) {
  if (isGone(error)) std::rethrow_exception(error);
}

QString newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString phaseName(VpnConnectionPhase phase) { return nameOf(phase); }

bool isConnectedPhase(VpnConnectionPhase phase) {
  return phase == VpnConnectionPhase::connected || phase == VpnConnectionPhase::connectedDegraded;
}

qint64 msSince(const platform::Scheduler& scheduler, std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.monotonicNow() - start).count();
}

// A member of a status map in text form; absent or null reads as empty.
QString statusText(const std::optional<Json>& status, const char* key) {
  if (!status || !status->is_object()) return {};
  const auto it = status->find(key);
  if (it == status->end() || it->is_null()) return {};
  return platform::textForm(*it);
}

bool statusFlag(const std::optional<Json>& status, const char* key) {
  if (!status || !status->is_object()) return false;
  const auto it = status->find(key);
  return it != status->end() && it->is_boolean() && it->get<bool>();
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The status line of a stop's idle wait.
QString idleDescription(const std::optional<Json>& status) {
  const QString node = statusText(status, "node_id");
  return QStringLiteral("tunnel_running=") + boolText(statusFlag(status, "tunnel_running")) +
         QStringLiteral(" backend=") + boolText(statusFlag(status, "backend_tunnel_running")) +
         QStringLiteral(" system_vpn=") + boolText(statusFlag(status, "system_vpn_active")) +
         QStringLiteral(" stage=") + statusText(status, "plugin_stage") + QStringLiteral(" node=") +
         (node.isEmpty() ? QStringLiteral("-") : node);
}

std::optional<QString> apiCodeOf(const ApiException& error) { return error.apiCode(); }

// The code of a profile error for the sign-out and membership rules: the details' "code" when
// they are a map that has one, else the exception's code (a backend body may carry its code in
// "error" only, which apiCode also reads).
std::optional<QString> profileErrorCode(const ApiException& error) {
  if (const Json* details = error.detailsJson(); details != nullptr && details->is_object()) {
    const auto it = details->find("code");
    if (it != details->end() && !it->is_null()) {
      const QString code = platform::textForm(*it);
      if (!code.isEmpty()) return code;
    }
  }
  return error.apiCode();
}

}  // namespace

// --- lifetime ---------------------------------------------------------------------------------

template <typename T>
QCoro::Task<T> VpnConnectionController::live(QCoro::Task<T> task) {
  // A free coroutine: it touches nothing of the controller after the wait.
  return [](platform::LifetimeToken alive, QCoro::Task<T> inner) -> QCoro::Task<T> {
    if constexpr (std::is_void_v<T>) {
      co_await inner;
      if (!alive) throw ControllerGone{};
    } else {
      T value = co_await inner;
      if (!alive) throw ControllerGone{};
      co_return value;
    }
  }(lifetime_.token(), std::move(task));
}

template <typename T>
QCoro::Task<VpnConnectionController::Attempt<T>> VpnConnectionController::attempt(QCoro::Task<T> task) {
  return [](platform::LifetimeToken alive, QCoro::Task<T> inner) -> QCoro::Task<Attempt<T>> {
    Attempt<T> outcome;
    try {
      outcome.value.emplace(co_await inner);
    } catch (...) {
      outcome.error = std::current_exception();
    }
    if (!alive || isGone(outcome.error)) throw ControllerGone{};
    co_return outcome;
  }(lifetime_.token(), std::move(task));
}

QCoro::Task<VpnConnectionController::StepError> VpnConnectionController::attempt(QCoro::Task<void> task) {
  return [](platform::LifetimeToken alive, QCoro::Task<void> inner) -> QCoro::Task<StepError> {
    StepError outcome;
    try {
      co_await inner;
    } catch (...) {
      outcome.error = std::current_exception();
    }
    if (!alive || isGone(outcome.error)) throw ControllerGone{};
    co_return outcome;
  }(lifetime_.token(), std::move(task));
}

VpnConnectionControllerDeps VpnConnectionControllerDeps::process() {
  // The wait holds no state; one serves the process.
  static WindowsActiveServiceWait activeServiceWait;
  return VpnConnectionControllerDeps{
      .native = NativeVpnService::instance(),
      .activeServiceWait = activeServiceWait,
      .probe =
          [](NodeInfo node, RoutePurpose purpose, QString sessionId) {
            return ConnectivityProbeService::instance().probe(std::move(node), purpose, std::move(sessionId));
          },
      .deviceIdentity = DeviceIdentityService::instance(),
      .recentProfiles = RecentProfileCache::instance(),
      .stableSessionPrefs = VpnStableSessionPrefs::instance(),
      .recorder = ConnectDiagnosticRecorder::instance(),
      .ringLog = DiagnosticRingLog::instance(),
      .events = DiagnosticEvents::instance(),
      .nodeSwitch = WindowsNodeSwitchDiagnostics::instance(),
      .adminBypass = WindowsAdminBypassDiagnostics::instance(),
      .scheduler = platform::Scheduler::instance(),
      .clientNetworkRegion = brisvale::clientNetworkRegion(),
  };
}

VpnConnectionController::VpnConnectionController(EnvironmentFactory environment, VpnConnectionControllerDeps deps)
    : environmentFactory_(std::move(environment)), deps_(std::move(deps)) {}

VpnConnectionController::~VpnConnectionController() = default;

VpnUiState VpnConnectionController::build() {
  if (!environment_) environment_ = environmentFactory_(ref());
  if (!_stageSubscription) {
    _stageSubscription = std::make_unique<QObject>();
    QObject::connect(
        &deps_.native.stageStream(), &TunnelStageStream::stagePublished, _stageSubscription.get(),
        [this](TunnelStage stage) { _onTunnelStage(stage); }, Qt::QueuedConnection);
    ref().onDispose([this] { _stageSubscription.reset(); });
  }
  return VpnUiState::initial();
}

void VpnConnectionController::setStateWith(const VpnUiStatePatch& patch) { setState(state().copyWith(patch)); }

void VpnConnectionController::logIgnored(const QString& tag, const QString& what, const std::exception_ptr& error) {
  const QString text = connectErrorText(error);
  qCWarning(lcVpnController) << what << "failed:" << text;
  deps_.ringLog.line(tag, what + QStringLiteral(" ignored_error=") + text);
}

// --- connect ----------------------------------------------------------------------------------

QCoro::Task<void> VpnConnectionController::connect(NodeInfo node) {
  try {
    auto guard = co_await live(_lock.lock());
    co_await _connectEntry(std::move(node), std::nullopt);
  } catch (const ControllerGone&) {
  }
}

QCoro::Task<void> VpnConnectionController::reconcileWithPlatform() { co_return; }

QCoro::Task<void> VpnConnectionController::_connectEntry(NodeInfo node, std::optional<int> switchSequence) {
  Q_ASSERT(_lock.isLocked());
  if (switchSequence && *switchSequence != _switchSequence) co_return;
  if (isConnectedPhase(state().phase)) co_return;
  if (_blocked()) co_return;

  const QString sessionId = newSessionId();
  const int generation = ++_connectGeneration;
  deps_.ringLog.line(QStringLiteral("connect"),
                     QStringLiteral("begin session=") + sessionId + QStringLiteral(" node=") + node.id);
  setStateWith({.phase = VpnConnectionPhase::preparing,
                .message = ConnectionTexts::preparingProfile.toString(),
                .sessionId = sessionId,
                .connectGeneration = generation,
                .failureReason = ConnectionFailureReason::none,
                .clearError = true,
                .clearUserNotice = true,
                .clearFallbackDiagnostics = true,
                .clearProfileStartedAt = true});

  const Attempt<std::optional<QString>> token = co_await attempt(environment_->readToken());
  if (token.error) {
    // The credential could not be read: not a sign-out, the user signs in again.
    _setConnectFailed(QStringLiteral("auth token read failed: ") + connectErrorText(token.error), kReadTokenFailed,
                      node.id, sessionId);
    co_return;
  }
  if (!*token.value) {
    _setConnectFailed(QStringLiteral("auth required before profile"), ConnectionTexts::notSignedIn.toString(), node.id,
                      sessionId, ConnectionTexts::notSignedInNotice.toString());
    co_return;
  }
  if (co_await _nativeTunnelStillRunning()) {
    _setConnectFailed(QStringLiteral("native tunnel still running before profile"),
                      ConnectionTexts::earlierTunnelStillUp.toString(), node.id, sessionId);
    co_return;
  }
  const QString nodeId = node.id;
  const std::exception_ptr unexpected =
      co_await attempt(_connectQueue(std::move(node), sessionId, generation, switchSequence));
  if (unexpected) {
    // Every step above handles its own errors; this only keeps a busy phase from staying.
    logIgnored(QStringLiteral("connect"), QStringLiteral("unexpected_error session=") + sessionId, unexpected);
    deps_.recorder.abandonAttempt(sessionId);
    _pendingDiagnosticContext.reset();
    if (_sessionLive(sessionId, generation) && _blocked()) {
      _setConnectFailed(connectErrorText(unexpected), classifyConnectError(unexpected), nodeId, sessionId);
    }
  }
}

QCoro::Task<void> VpnConnectionController::_connectQueue(NodeInfo node, QString sessionId, int generation,
                                                         std::optional<int> switchSequence) {
  const QList<FallbackConnectTarget> queue = CandidateFallbackPlanner::buildQueue(node);
  const int total = static_cast<int>(queue.size());
  QStringList attemptNotes;
  _firstAttemptResult.reset();

  SingleCandidateConnectResult last;
  NodeInfo current = node;
  bool exhausted = false;
  for (int i = 0; i < total; ++i) {
    const FallbackConnectTarget target = queue.at(i);
    current = target.node;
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
    if (last.outcome == SingleCandidateOutcome::sessionAborted) co_return;
    if (last.outcome == SingleCandidateOutcome::success) {
      const NodeInfo connectedNode = last.node.value_or(current);
      const ConnectivityProbeResult probe = *last.probe;
      co_await _finishConnected(connectedNode, probe, i > 0, sessionId);
      co_return;
    }

    attemptNotes << target.attempt.candidateId + u':' +
                        (kindName ? *kindName : last.message.value_or(QStringLiteral("fail")));
    const bool fallbackAllowed =
        last.outcome == SingleCandidateOutcome::fallbackableFailure && total > 1 && i < total - 1;
    if (!fallbackAllowed) {
      exhausted = total > 1 && i == total - 1;
      break;
    }

    const CandidateCleanupResult cleanup = co_await _cleanupOrAssumeRunning(sessionId);
    const QString moving = total > 1 ? ConnectionTexts::fallbackInProgressNumbered.toString() + QString::number(i + 2) +
                                           u'/' + QString::number(total) + u'…'
                                     : ConnectionTexts::fallbackInProgress.toString();
    setStateWith({.message = moving});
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
    const CandidateCleanupResult cleanup = co_await _cleanupOrAssumeRunning(sessionId);
    last.failedButTunnelRunning = !cleanup.cleanupOk;
    last.nativeTunnelRunning = cleanup.tunnelRunning;
    last.systemVpnActive = cleanup.systemVpn;
  }
  _applySingleCandidateFailureState(attemptNotes.join(u';'), exhausted, current, last, sessionId);
  _pendingDiagnosticContext.reset();
}

QCoro::Task<void> VpnConnectionController::_finishConnected(NodeInfo node, ConnectivityProbeResult probe,
                                                            bool afterFirstTarget, QString sessionId) {
  const bool safeMode = deps_.adminBypass.isLastConnectSafeMode();
  QString message;
  if (safeMode) {
    message = ConnectionTexts::connectedSafeMode.toString();
  } else {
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
    if (afterFirstTarget) summary += QStringLiteral(" · 已通过备用入口连接成功");
  }
  setStateWith({.phase = VpnConnectionPhase::connected,
                .message = message,
                .lastConnectedAt = deps_.scheduler.now(),
                .lastSelfCheck = _selfCheckFromProbe(probe, safeMode),
                .lastResultSummary = summary,
                .failureReason = ConnectionFailureReason::none,
                .clearProfileStartedAt = true});

  // The tunnel is verified: nothing below may turn it into a failure.
  co_await _writeStablePrefsLogged(true, sessionId);
  deps_.events.recordConnect(node.id, QStringLiteral("connected"), sessionId);
  _pendingDiagnosticContext.reset();
  const QString notice = platform::trimWs(node.clientNotice);
  if (!notice.isEmpty()) setStateWith({.userNotice = notice});
  co_await reconcileWithPlatform();
}

QCoro::Task<void> VpnConnectionController::_writeStablePrefsLogged(bool mark, QString sessionId) {
  // Two statements, not a conditional inside co_await (g++ 12 destroys such a temporary twice).
  std::exception_ptr error;
  if (mark) {
    error = co_await attempt(deps_.stableSessionPrefs.markHadSuccessfulStableProbe());
  } else {
    error = co_await attempt(deps_.stableSessionPrefs.clear());
  }
  if (error) {
    logIgnored(mark ? QStringLiteral("connect") : QStringLiteral("disconnect"),
               (mark ? QStringLiteral("stable_probe_mark session=") : QStringLiteral("stable_probe_clear session=")) +
                   sessionId,
               error);
  }
}

QCoro::Task<SingleCandidateConnectResult> VpnConnectionController::_connectSingleCandidate(
    int attemptIndex, int generation, QString sessionId, std::optional<int> switchSequence,
    FallbackConnectTarget target) {
  const NodeInfo node = target.node;
  const ConnectDiagnosticContext context = _pendingDiagnosticContext.value_or(ConnectDiagnosticContext::firstConnect());
  deps_.recorder.beginAttempt(sessionId, context, target.lineId, node, attemptIndex, environment_->currentUserId());

  SingleCandidateConnectResult measured;
  measured.node = node;
  auto aborted = [&measured] {
    SingleCandidateConnectResult result = measured;
    result.outcome = SingleCandidateOutcome::sessionAborted;
    result.probe.reset();
    return result;
  };

  platform::TimerHandle slowTimer;
  std::exception_ptr error;
  try {
    const QString deviceId = deps_.deviceIdentity.deviceId();
    const QString deviceName = deps_.deviceIdentity.displayName().value_or(kDefaultDeviceName);

    setStateWith({.phase = VpnConnectionPhase::requestingProfile,
                  .message = ConnectionTexts::preparingProfile.toString(),
                  .profileRequestStartedAt = deps_.scheduler.now()});
    slowTimer = deps_.scheduler.singleShot(kSlowProfileAfter, [this, alive = lifetime_.token(), sessionId, generation] {
      if (alive && _sessionLive(sessionId, generation)) {
        setStateWith({.message = ConnectionTexts::slowProfile.toString()});
      }
    });

    auto step = deps_.scheduler.monotonicNow();
    const std::shared_ptr<ProfileApi> api = environment_->profileApi();
    const QString nodeId = node.id;
    const ProfileResponse response = co_await live(api->fetchProfile(deviceId, deviceName, nodeId));
    measured.profileMs = msSince(deps_.scheduler, step);
    deps_.recorder.markProfileDone(sessionId, *measured.profileMs);
    slowTimer.stop();
    if (!_sessionLive(sessionId, generation)) {
      deps_.recorder.abandonAttempt(sessionId);
      co_return aborted();
    }
    deps_.ringLog.line(QStringLiteral("profile"),
                       QStringLiteral("ok session=") + sessionId + QStringLiteral(" node=") + node.id);

    step = deps_.scheduler.monotonicNow();
    const VpnProfile profile = ProfileMapper::fromResponse(response);
    deps_.recorder.markBuildConfigDone(sessionId, msSince(deps_.scheduler, step));
    const platform::UtcTime fetchedAt = deps_.scheduler.now();
    co_await live(deps_.recentProfiles.save(profile, fetchedAt));

    setStateWith({.phase = VpnConnectionPhase::profileReady,
                  .message = ConnectionTexts::startingVpn.toString(),
                  .clearProfileStartedAt = true});
    setStateWith({.phase = VpnConnectionPhase::connecting});
    if (switchSequence && *switchSequence != _switchSequence) {
      // A newer line switch superseded this one: nothing is started.
      deps_.recorder.abandonAttempt(sessionId);
      co_return aborted();
    }
    if (context.isSwitchingNode) {
      Json fields = Json::object();
      fields["target_node_id"] = platform::toUtf8(node.id);
      fields["user_selected_node_id"] = platform::toUtf8(node.id);
      fields["profile_endpoint_sent_to_native"] =
          platform::toUtf8(profile.endpointHost + u':' + QString::number(profile.endpointPort));
      fields["profile_public_key_hash"] = platform::toUtf8(ConnectDiagnosticPrivacy::hashId(profile.serverPublicKey));
      fields["profile_allowed_ips"] = platform::toUtf8(profile.allowedIps.join(u','));
      fields["service_tunnel_start_result"] = "attempted";
      fields["active_service_recreated"] = true;
      deps_.nodeSwitch.record(fields);
    }

    step = deps_.scheduler.monotonicNow();
    co_await live(deps_.native.startWithProfile(profile));
    deps_.recorder.markTunnelStartDone(sessionId, msSince(deps_.scheduler, step));
    if (!_sessionLive(sessionId, generation)) {
      deps_.recorder.abandonAttempt(sessionId);
      co_return aborted();
    }

    step = deps_.scheduler.monotonicNow();
    co_await _waitConnected(sessionId, generation);
    measured.waitConnectedMs = msSince(deps_.scheduler, step);
    deps_.recorder.markHandshakeWaitDone(sessionId, *measured.waitConnectedMs);

    setStateWith({.phase = VpnConnectionPhase::verifying,
                  .message = ConnectionTexts::verifying.toString(),
                  .lastResultSummary = QString(),
                  .clearSelfCheck = true});
    step = deps_.scheduler.monotonicNow();
    const ConnectivityProbeResult probe = co_await _probeAfterNativeConnected(node, sessionId);
    measured.probeMs = msSince(deps_.scheduler, step);
    deps_.recorder.markProbeDone(sessionId, *measured.probeMs);
    if (!_sessionLive(sessionId, generation)) {
      deps_.recorder.abandonAttempt(sessionId);
      co_return aborted();
    }

    if (probe.ok) {
      if (context.isSwitchingNode) {
        // Diagnostics only: a failing query must not fail the verified tunnel.
        const Attempt<std::optional<Json>> status = co_await attempt(deps_.native.queryStatus());
        if (status.error) logIgnored(QStringLiteral("connect"), QStringLiteral("switch_status_query"), status.error);
        _recordSwitchSuccessDiagnostics(node, probe, status.value.value_or(std::nullopt));
      }
      deps_.recorder.finishSuccess(sessionId, _firstAttemptResult, probe, attemptIndex > 0);
      SingleCandidateConnectResult success = measured;
      success.outcome = SingleCandidateOutcome::success;
      success.probe = probe;
      co_return success;
    }

    deps_.recorder.finishFailed(sessionId, nameOf(probe.failureKind), probe.userMessage(),
                                QStringLiteral("network_probe_failed"), _firstAttemptResult, QStringLiteral("failed"),
                                probe);
    const ConnectivityProbeFailureKind kind = probe.failureKind;
    const bool terminal = kind == ConnectivityProbeFailureKind::none ||
                          kind == ConnectivityProbeFailureKind::noNetwork ||
                          kind == ConnectivityProbeFailureKind::partialConnectivity ||
                          kind == ConnectivityProbeFailureKind::limitedAvailability;
    SingleCandidateConnectResult failed = measured;
    failed.outcome = terminal ? SingleCandidateOutcome::terminalFailure : SingleCandidateOutcome::fallbackableFailure;
    failed.probe = probe;
    failed.failureKind = kind;
    failed.message = _userFacingFailure(node, probe.userMessage());
    failed.summary = probe.summary();
    co_return failed;
  } catch (...) {
    error = std::current_exception();
  }
  rethrowIfGone(error);
  slowTimer.stop();
  co_return co_await _candidateFailure(error, attemptIndex, generation, sessionId, node, measured);
}

QCoro::Task<SingleCandidateConnectResult> VpnConnectionController::_candidateFailure(
    std::exception_ptr error, int attemptIndex, int generation, QString sessionId, NodeInfo node,
    SingleCandidateConnectResult measured) {
  Q_UNUSED(attemptIndex);
  SingleCandidateConnectResult result = measured;
  result.node = node;
  result.probe.reset();
  if (!_sessionLive(sessionId, generation)) {
    deps_.recorder.abandonAttempt(sessionId);
    result.outcome = SingleCandidateOutcome::sessionAborted;
    co_return result;
  }

  std::optional<ApiException> api;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& apiError) {
    api = apiError;
  } catch (...) {
  }

  if (api) {
    const std::optional<QString> code = apiCodeOf(*api);
    if (api->isLocal() && api->message() == kReadTokenFailed) {
      // The stored credential could not be read on this device: no sign-out.
      deps_.recorder.finishFailed(sessionId, code, api->message(), QStringLiteral("api_failed"), _firstAttemptResult);
      result.outcome = SingleCandidateOutcome::terminalFailure;
      result.message = _userFacingFailure(node, kReadTokenFailed);
      result.summary = api->toText();
      co_return result;
    }
    if (_isAuthFailure(*api)) {
      const std::exception_ptr logoutError = co_await attempt(environment_->logout());
      if (logoutError) logIgnored(QStringLiteral("profile"), QStringLiteral("logout_after_auth_failure"), logoutError);
    }
    _maybeRefreshMembershipAfterProfileError(*api);
    if (code == QStringLiteral("err_profile_timeout_client")) {
      deps_.recorder.finishFailed(sessionId, code, api->message(), QStringLiteral("api_failed"), _firstAttemptResult);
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
    errorCode = apiCodeOf(*api);
  } else {
    stage = ConnectDiagnosticRecorder::failureStageForError(error);
    try {
      std::rethrow_exception(error);
    } catch (const WindowsVpnIpcFailure& failure) {
      errorCode = failure.code();
    } catch (...) {
    }
  }
  deps_.recorder.finishFailed(sessionId, errorCode, text, stage, _firstAttemptResult);
  result.outcome = CandidateFallbackPolicy::shouldFallbackError(error) ? SingleCandidateOutcome::fallbackableFailure
                                                                       : SingleCandidateOutcome::terminalFailure;
  result.message = _userFacingFailure(node, classifyConnectError(error));
  result.summary = text;
  co_return result;
}

void VpnConnectionController::_recordSwitchSuccessDiagnostics(const NodeInfo& node,
                                                              const ConnectivityProbeResult& probe,
                                                              const std::optional<Json>& status) {
  const QString reported = statusText(status, "node_id");
  Json fields = Json::object();
  fields["effective_connected_node_id"] = platform::toUtf8(reported.isEmpty() ? node.id : reported);
  fields["target_node_id"] = platform::toUtf8(node.id);
  fields["exit_ip_after_switch"] = platform::jsonText(probe.exitIp);
  fields["exit_ip_stale"] = false;
  fields["service_tunnel_start_result"] = "ok";
  deps_.nodeSwitch.record(fields);
}

QCoro::Task<void> VpnConnectionController::_waitConnected(QString sessionId, int generation) {
  for (int poll = 0; poll < kConnectedPolls; ++poll) {
    if (state().sessionId != sessionId || state().connectGeneration != generation) {
      throw StateError(QStringLiteral("连接会话已切换，停止等待旧会话 connected"));
    }
    const TunnelStage stage = co_await live(deps_.native.currentStage());
    if (stage == TunnelStage::connected) co_return;
    if (stage == TunnelStage::denied) throw StateError(QStringLiteral("VPN 权限被拒绝 (denied)"));
    co_await live(deps_.scheduler.delay(kConnectedPollStep));
  }
  const TunnelStage stage = co_await live(deps_.native.currentStage());
  if (stage == TunnelStage::connected) co_return;
  throw StateError(QStringLiteral("等待 connected 超时，当前=") + qualifiedNameOf(stage));
}

QCoro::Task<ConnectivityProbeResult> VpnConnectionController::_probeAfterNativeConnected(NodeInfo node,
                                                                                         QString sessionId) {
  deps_.ringLog.line(QStringLiteral("probe"), QStringLiteral("begin session=") + sessionId + QStringLiteral(" node=") +
                                                  node.id + QStringLiteral(" after_tunnel_start=true"));
  const RoutePurpose purpose = _routePurposeFor(node);
  const ConnectivityProbeResult result = co_await live(deps_.probe(node, purpose, sessionId));
  deps_.ringLog.line(QStringLiteral("probe"), QStringLiteral("done session=") + sessionId + u' ' + result.summary());
  deps_.events.recordProbe(node.id, result.ok, sessionId, result.summary());
  co_return result;
}

QCoro::Task<CandidateCleanupResult> VpnConnectionController::_cleanupForCandidateFallback(QString sessionId) {
  bool stuck = false;
  std::exception_ptr error;
  try {
    co_await _nativeStopAndWaitIdleUnlocked(true, kFallbackCleanupLimit, QStringLiteral("candidate_fallback_cleanup"),
                                            sessionId);
  } catch (const NativeTunnelStillRunningException&) {
    stuck = true;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
  const std::optional<Json> status = co_await live(deps_.native.queryStatus());
  CandidateCleanupResult result;
  result.tunnelRunning = statusFlag(status, "tunnel_running");
  result.systemVpn = statusFlag(status, "system_vpn_active");
  result.cleanupOk = !stuck && !result.tunnelRunning && !result.systemVpn;
  co_return result;
}

QCoro::Task<CandidateCleanupResult> VpnConnectionController::_cleanupOrAssumeRunning(QString sessionId) {
  const Attempt<CandidateCleanupResult> cleanup = co_await attempt(_cleanupForCandidateFallback(sessionId));
  if (cleanup.error) {
    // Whether the tunnel stopped is unknown: the failure offers a disconnect, not a retry.
    logIgnored(QStringLiteral("connect"), QStringLiteral("candidate_cleanup session=") + sessionId, cleanup.error);
  }
  const CandidateCleanupResult result = cleanup.value.value_or(CandidateCleanupResult{});
  co_return result;
}

void VpnConnectionController::_applySingleCandidateFailureState(const QString& attemptsSummary, bool exhausted,
                                                                const NodeInfo& node,
                                                                const SingleCandidateConnectResult& result,
                                                                const QString& sessionId) {
  if (exhausted) CandidateFallbackLog::exhausted(attemptsSummary, sessionId);
  QString message;
  if (exhausted) {
    message = ConnectionTexts::allEntryPointsFailed.toString();
  } else if (result.message) {
    message = *result.message;
  } else {
    message = result.failedButTunnelRunning ? ConnectionTexts::failedTunnelMayRun.toString()
                                            : ConnectionTexts::failedWithoutText.toString();
  }

  ConnectionFailureReason reason;
  if (!result.probe) {
    reason = failureReasonFromMessage(result.message);
  } else if (result.probe->ok) {
    reason = ConnectionFailureReason::none;
  } else {
    reason = failureReasonForProbeKind(result.probe->failureKind);
  }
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
  next.lastSelfCheck = selfCheck;
  setState(next);

  const QString error = result.summary ? *result.summary : result.message.value_or(message);
  deps_.events.recordConnect(node.id, exhausted ? QStringLiteral("fallback_exhausted") : QStringLiteral("probe_failed"),
                             sessionId, error);
}

void VpnConnectionController::_setConnectFailed(const QString& diagnosticError, const QString& message,
                                                const QString& nodeId, const QString& sessionId,
                                                const std::optional<QString>& userNotice) {
  setStateWith({.phase = VpnConnectionPhase::failed,
                .message = message,
                .lastError = message,
                .userNotice = userNotice,
                .sessionId = sessionId});
  deps_.events.recordConnect(nodeId, QStringLiteral("failed"), sessionId, diagnosticError);
}

QCoro::Task<bool> VpnConnectionController::_nativeTunnelStillRunning() {
  const Attempt<bool> running = co_await attempt(_tunnelUpNow());
  // A failed query counts as no tunnel.
  co_return running.value.value_or(false);
}

QCoro::Task<bool> VpnConnectionController::_tunnelUpNow() {
  co_await live(deps_.native.ensureInitialized());
  co_await live(deps_.native.refreshStageFromNative());
  const std::optional<Json> status = co_await live(deps_.native.queryStatus());
  co_return !_statusLooksIdle(status);
}

bool VpnConnectionController::_statusLooksIdle(const std::optional<Json>& status) {
  if (!status) return true;
  if (statusFlag(status, "tunnel_running")) return false;
  static const QStringList upStages{QStringLiteral("connected"), QStringLiteral("connecting"),
                                    QStringLiteral("wait_connection"), QStringLiteral("authenticating"),
                                    QStringLiteral("reconnect")};
  return !upStages.contains(statusText(status, "plugin_stage"));
}

ConnectionFailureReason VpnConnectionController::failureReasonForProbeKind(ConnectivityProbeFailureKind kind) {
  using K = ConnectivityProbeFailureKind;
  switch (kind) {
    case K::noNetwork:
      return ConnectionFailureReason::networkUnavailable;
    case K::dns:
    case K::dnsTimeout:
      return ConnectionFailureReason::probeDns;
    case K::timeout:
    case K::domesticTimeout:
    case K::exitTimeout:
      return ConnectionFailureReason::probeTimeout;
    case K::partialConnectivity:
    case K::externalUnreachable:
      return ConnectionFailureReason::probeExit;
    case K::backendTimeout:
    case K::backendUnreachable:
      return ConnectionFailureReason::probeBackend;
    case K::none:
    case K::noHandshakeSuspected:
    case K::unknown:
    case K::tunnelNotReady:
    case K::tunnelNoTraffic:
    case K::limitedAvailability:
      return ConnectionFailureReason::probeNoHandshake;
  }
  return ConnectionFailureReason::probeNoHandshake;
}

SelfCheckResult VpnConnectionController::_selfCheckFromProbe(const ConnectivityProbeResult& probe,
                                                             bool safeModeExpected, bool tunnelReportedOpen) const {
  return SelfCheckResult::fromProbe(probe, safeModeExpected, tunnelReportedOpen);
}

RoutePurpose VpnConnectionController::_routePurposeFor(const NodeInfo& node) {
  std::optional<NodePickerItem> item;
  if (const std::optional<NodeCatalogV2> catalog = environment_->nodeCatalog()) {
    item = catalog->itemForNodeId(node.id);
  }
  return resolveRoutePurpose(item, deps_.clientNetworkRegion, node);
}

QString VpnConnectionController::_userFacingFailure(const NodeInfo& node, const QString& message) {
  return _routePurposeFor(node) == RoutePurpose::testing ? VpnConnectUserCopy::testingPrefix(message) : message;
}

bool VpnConnectionController::_sessionLive(const QString& sessionId, int generation) const {
  const VpnUiState current = state();
  return current.sessionId == sessionId && current.connectGeneration == generation;
}

bool VpnConnectionController::_blocked() const {
  switch (state().phase) {
    case VpnConnectionPhase::preparing:
    case VpnConnectionPhase::requestingProfile:
    case VpnConnectionPhase::profileReady:
    case VpnConnectionPhase::connecting:
    case VpnConnectionPhase::verifying:
    case VpnConnectionPhase::disconnecting:
      return true;
    default:
      return false;
  }
}

bool VpnConnectionController::_isAuthFailure(const ApiException& error) {
  const std::optional<QString> code = profileErrorCode(error);
  if (code == QStringLiteral("err_auth_required") || code == QStringLiteral("err_invalid_token")) return true;
  return error.statusCode() == 401;
}

void VpnConnectionController::_maybeRefreshMembershipAfterProfileError(const ApiException& error) {
  static const QStringList codes{QStringLiteral("err_membership_expired"), QStringLiteral("err_trial_expired"),
                                 QStringLiteral("err_device_limit_reached"), QStringLiteral("err_node_not_allowed")};
  const std::optional<QString> code = profileErrorCode(error);
  if (code && codes.contains(*code)) environment_->refreshMembership();
}

// --- stops ------------------------------------------------------------------------------------

QCoro::Task<void> VpnConnectionController::_nativeStopAndWaitIdleUnlocked(bool sessionGuard,
                                                                          std::chrono::milliseconds limit,
                                                                          QString reason, QString sessionId,
                                                                          bool force) {
  if (!force) {
    co_await live(deps_.native.stop(reason, false));
  } else {
    co_await live(deps_.native.stop(reason, true));
    co_await live(deps_.scheduler.delay(kForcedStopGap));
    const QString retry = reason + QStringLiteral("_retry");
    co_await live(deps_.native.stop(retry, true));
  }
  co_await _waitNativeIdle(sessionGuard, limit, reason, sessionId);
  co_await _waitWindowsActiveServiceDeleted();
}

QCoro::Task<void> VpnConnectionController::_waitNativeIdle(bool sessionGuard, std::chrono::milliseconds limit,
                                                           QString reason, QString sessionId) {
  Q_UNUSED(reason);
  const auto deadline = deps_.scheduler.monotonicNow() + limit;
  QString last = QStringLiteral("not_checked");
  while (deps_.scheduler.monotonicNow() < deadline) {
    if (sessionGuard && state().sessionId != sessionId) co_return;
    co_await live(deps_.native.refreshStageFromNative());
    const std::optional<Json> status = co_await live(deps_.native.queryStatus());
    last = idleDescription(status);
    if (_statusLooksIdle(status)) co_return;
    co_await live(deps_.scheduler.delay(kIdlePollStep));
  }
  throw NativeTunnelStillRunningException(last);
}

QCoro::Task<void> VpnConnectionController::_waitWindowsActiveServiceDeleted() {
  const Attempt<QString> queried = co_await attempt(deps_.activeServiceWait.queryActiveServiceState());
  const QString before = queried.value.value_or(QStringLiteral("unknown"));
  deps_.nodeSwitch.record({{"active_service_status_before_stop", platform::toUtf8(before)}});

  auto onPoll = [this, alive = lifetime_.token()](const QString& serviceState, bool deletePending, qint64) {
    if (!alive) return;
    deps_.nodeSwitch.record({{"active_service_status_after_stop", platform::toUtf8(serviceState)},
                             {"active_service_delete_pending", deletePending}});
  };
  const ActiveServiceWaitResult result = co_await live(deps_.activeServiceWait.waitUntilAbsent(onPoll));
  deps_.nodeSwitch.record({{"active_service_status_after_stop", platform::toUtf8(result.statusAfterStop)},
                           {"active_service_delete_result", result.absent ? "ok" : "timeout"},
                           {"active_service_delete_pending", result.deletePending},
                           {"native_active_delete_wait_ms", result.waitMs}});
  if (result.absent) co_return;
  deps_.nodeSwitch.record({{"switch_failure_stage", "active_service_delete_timeout"},
                           {"switch_abort_reason", "active_service_delete_timeout"}});
  throw NativeTunnelStillRunningException(QStringLiteral("active_service_delete_timeout state=") +
                                          result.statusAfterStop + QStringLiteral(" delete_pending=") +
                                          boolText(result.deletePending));
}

QCoro::Task<VpnConnectionController::TunnelFlags> VpnConnectionController::_tunnelFlagsAfterFailedStop() {
  const Attempt<std::optional<Json>> status = co_await attempt(deps_.native.queryStatus());
  TunnelFlags flags;
  if (status.error) {
    logIgnored(QStringLiteral("disconnect"), QStringLiteral("status_after_failed_stop"), status.error);
    flags.error = status.error;
  } else {
    flags.tunnelRunning = statusFlag(*status.value, "tunnel_running");
    flags.systemVpn = statusFlag(*status.value, "system_vpn_active");
  }
  co_return flags;
}

QCoro::Task<void> VpnConnectionController::disconnect() {
  std::exception_ptr statusError;
  try {
    auto guard = co_await live(_lock.lock());
    if (state().phase == VpnConnectionPhase::disconnecting) co_return;

    const QString sessionId = newSessionId();
    const VpnUiState before = state();
    setStateWith({.phase = VpnConnectionPhase::disconnecting, .sessionId = sessionId});

    const std::exception_ptr stopError = co_await attempt(
        _nativeStopAndWaitIdleUnlocked(true, kDisconnectLimit, QStringLiteral("user_action"), sessionId));
    if (!stopError) {
      VpnUiState next = VpnUiState::initial().copyWith({.lastError = before.lastError,
                                                        .lastConnectedAt = before.lastConnectedAt,
                                                        .lastResultSummary = QString(),
                                                        .clearUserNotice = true,
                                                        .clearSelfCheck = true,
                                                        .clearTunnelFields = true});
      setState(next);
      co_await _writeStablePrefsLogged(false, sessionId);
      co_return;
    }

    const QString text = classifyConnectError(stopError);
    const TunnelFlags flags = co_await _tunnelFlagsAfterFailedStop();
    statusError = flags.error;
    VpnUiStatePatch patch = _failedStopPatch(flags, text, text);
    patch.sessionId = sessionId;
    setStateWith(patch);
  } catch (const ControllerGone&) {
    co_return;
  }
  // The status query's own error reaches the caller (the state is failed by now).
  if (statusError) std::rethrow_exception(statusError);
}

QCoro::Task<void> VpnConnectionController::cancelConnect() {
  try {
    auto guard = co_await live(_lock.lock());
    if (!state().isBusy()) co_return;
    const QString session = state().sessionId.value_or(QStringLiteral("cancel"));
    ++_connectGeneration;

    const std::exception_ptr stopError =
        co_await attempt(_nativeStopAndWaitIdleUnlocked(false, kCancelLimit, QStringLiteral("user_cancel"), session));
    deps_.recorder.finishCancelled(session);
    if (stopError) {
      // A stop that failed is no clean cancel when the tunnel may still run.
      const TunnelFlags flags = co_await _tunnelFlagsAfterFailedStop();
      if (flags.stillUp()) {
        const QString text = classifyConnectError(stopError);
        VpnUiStatePatch patch = _failedStopPatch(flags, text, text);
        patch.connectGeneration = _connectGeneration;
        setStateWith(patch);
        co_return;
      }
    }
    setState(VpnUiState::initial().copyWith(
        {.message = ConnectionTexts::cancelled.toString(), .connectGeneration = _connectGeneration}));
  } catch (const ControllerGone&) {
  }
}

VpnUiStatePatch VpnConnectionController::_failedStopPatch(const TunnelFlags& flags, const QString& messageWhenDown,
                                                          const QString& lastError) {
  VpnUiStatePatch patch{
      .phase = VpnConnectionPhase::failed,
      .message = flags.stillUp() ? ConnectionTexts::disconnectFailedTunnelMayRun.toString() : messageWhenDown,
      .lastError = lastError,
      .failedButTunnelRunning = flags.stillUp()};
  if (flags.known()) {
    patch.nativeTunnelRunning = flags.tunnelRunning;
    patch.systemVpnActive = flags.systemVpn;
  }
  return patch;
}

QCoro::Task<bool> VpnConnectionController::disconnectForNodeSwitch(QString reason) {
  bool stopped = false;
  try {
    auto guard = co_await live(_lock.lock());
    stopped = co_await _disconnectForNodeSwitchUnlocked(std::move(reason));
  } catch (const ControllerGone&) {
    co_return false;
  }
  co_return stopped;
}

QCoro::Task<void> VpnConnectionController::_disconnectForNodePickerIfNotConnected(QString reason) {
  try {
    auto guard = co_await live(_lock.lock());
    // A connect that reached connected while this waited keeps its tunnel.
    if (isConnectedPhase(state().phase)) co_return;
    co_await _disconnectForNodeSwitchUnlocked(std::move(reason));
  } catch (const ControllerGone&) {
  }
}

QCoro::Task<bool> VpnConnectionController::_disconnectForNodeSwitchUnlocked(QString reason) {
  Q_ASSERT(_lock.isLocked());
  ++_connectGeneration;
  const QString sessionId = newSessionId();
  const VpnUiState before = state();
  const auto started = deps_.scheduler.monotonicNow();
  deps_.nodeSwitch.record(
      {{"native_disconnect_called", true}, {"phase_before_switch", platform::toUtf8(phaseName(before.phase))}});
  setStateWith({.phase = VpnConnectionPhase::disconnecting,
                .message = ConnectionTexts::switchStoppingOldLine.toString(),
                .sessionId = sessionId,
                .lastResultSummary = QString(),
                .clearSelfCheck = true,
                .clearTunnelFields = true});

  const bool stopped = co_await _stopTunnelForNodeSwitchUnlocked(reason, sessionId);
  const QString phaseAfter = stopped ? QStringLiteral("idle") : phaseName(state().phase);
  deps_.nodeSwitch.record({{"native_disconnect_result", stopped ? "ok" : "failed"},
                           {"native_idle_wait_ms", msSince(deps_.scheduler, started)},
                           {"native_idle_result", stopped ? "idle" : "timeout"},
                           {"phase_after_disconnect", platform::toUtf8(phaseAfter)},
                           {"phase_after_native_idle", platform::toUtf8(phaseAfter)}});
  if (stopped) {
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

  const TunnelFlags flags = co_await _tunnelFlagsAfterFailedStop();
  const bool stillUp = flags.stillUp();
  const char* stage = stillUp ? "native_idle_timeout" : "native_disconnect_failed";
  deps_.nodeSwitch.record({{"switch_failure_stage", stage}, {"switch_abort_reason", stage}});
  const QString message =
      stillUp ? ConnectionTexts::switchStopFailedTunnelUp.toString() : ConnectionTexts::switchStopFailed.toString();
  VpnUiStatePatch patch{.phase = VpnConnectionPhase::failed,
                        .message = message,
                        .lastError = message,
                        .sessionId = sessionId,
                        .failedButTunnelRunning = stillUp};
  if (flags.known()) {
    patch.nativeTunnelRunning = flags.tunnelRunning;
    patch.systemVpnActive = flags.systemVpn;
  }
  setStateWith(patch);
  co_return false;
}

QCoro::Task<bool> VpnConnectionController::_stopTunnelForNodeSwitchUnlocked(QString reason, QString sessionId) {
  const std::exception_ptr normal =
      co_await attempt(_nativeStopAndWaitIdleUnlocked(false, kSwitchStopLimit, reason, sessionId));
  if (!normal) co_return true;
  logIgnored(QStringLiteral("disconnect"), QStringLiteral("switch_stop reason=") + reason, normal);
  const QString forcedReason = reason + QStringLiteral("_force");
  const std::exception_ptr forced =
      co_await attempt(_nativeStopAndWaitIdleUnlocked(false, kForcedSwitchStopLimit, forcedReason, sessionId, true));
  if (!forced) co_return true;
  logIgnored(QStringLiteral("disconnect"), QStringLiteral("forced_switch_stop reason=") + reason, forced);
  co_return false;
}

QCoro::Task<void> VpnConnectionController::reconnect(NodeInfo target) {
  const int sequence = ++_switchSequence;
  const QString attemptId = WindowsNodeSwitchDiagnostics::newAttemptId();
  ++_switchRoundCount;
  const auto started = deps_.scheduler.monotonicNow();
  const VpnUiState atRequest = state();
  const bool wasConnected = isConnectedPhase(atRequest.phase);
  const QString phaseBefore = phaseName(atRequest.phase);
  const std::optional<NodeInfo> previous = environment_->selectedNode();
  const QString previousId = previous ? previous->id : QStringLiteral("-");
  const std::optional<QString> previousIdOrNone = previous ? std::optional<QString>(previous->id) : std::nullopt;
  const std::optional<QString> exitBefore = atRequest.lastSelfCheck ? atRequest.lastSelfCheck->exitIp : std::nullopt;
  deps_.nodeSwitch.beginAttempt(attemptId, exitBefore, phaseBefore, previousIdOrNone, _switchRoundCount, sequence,
                                target.id);
  deps_.events.recordReconnect(previousId, QStringLiteral("begin"), phaseBefore, target.id);

  try {
    auto guard = co_await live(_lock.lock());
    if (sequence != _switchSequence) {
      deps_.nodeSwitch.recordSuperseded(attemptId);
      co_return;
    }
    const auto stopStarted = deps_.scheduler.monotonicNow();
    const QString reason = QStringLiteral("reconnect_") + target.id;
    const bool stopped = co_await _disconnectForNodeSwitchUnlocked(reason);
    const qint64 stopMs = msSince(deps_.scheduler, stopStarted);
    if (sequence != _switchSequence) {
      deps_.nodeSwitch.recordSuperseded(attemptId);
      co_return;
    }
    if (stopped && state().phase == VpnConnectionPhase::idle) {
      co_await live(deps_.scheduler.delay(kPauseAfterSwitchStop));
      if (sequence != _switchSequence) {
        deps_.nodeSwitch.recordSuperseded(attemptId);
        co_return;
      }
      ConnectDiagnosticContext context;
      context.oldNodeId = previousIdOrNone;
      context.oldLineId = previous ? std::optional<QString>(previous->lineGroup()) : std::nullopt;
      context.isSwitchingNode = wasConnected;
      context.switchType = switchTypeFor(wasConnected, previous, target);
      context.oldTunnelStopMs = stopMs;
      context.waitAfterDisconnectMs = kPauseAfterSwitchStop.count();
      _pendingDiagnosticContext = context;
      deps_.nodeSwitch.record({{"phase_after_native_idle", platform::toUtf8(phaseName(state().phase))},
                               {"start_with_profile_called", true}});
      co_await _connectEntry(target, sequence);
      if (sequence == _switchSequence) deps_.nodeSwitch.recordCompleted(msSince(deps_.scheduler, started));
    } else {
      const char* why = stopped ? "switch_aborted_phase_not_idle" : "native_disconnect_failed";
      deps_.nodeSwitch.record({{"switch_abort_reason", why},
                               {"switch_failure_stage", why},
                               {"switch_duration_ms", msSince(deps_.scheduler, started)}});
      const QString phaseNow = phaseName(state().phase);
      deps_.events.recordReconnect(previousId, QStringLiteral("failed"), phaseNow, target.id);
      deps_.events.recordNodeSwitchFailure(
          state().lastError,
          stopped ? QStringLiteral("phase_not_idle_after_switch") : QStringLiteral("disconnect_for_switch_failed"),
          target.id);
    }
  } catch (const ControllerGone&) {
    co_return;
  }
  const VpnConnectionPhase after = state().phase;
  deps_.events.recordReconnect(previousId, isConnectedPhase(after) ? QStringLiteral("ok") : QStringLiteral("failed"),
                               phaseName(after), target.id);
}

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

QCoro::Task<void> VpnConnectionController::reconnectCurrentNode() {
  if (const std::optional<NodeInfo> selected = environment_->selectedNode()) {
    co_await reconnect(*selected);
  }
}

QCoro::Task<void> VpnConnectionController::prepareForNodeSelectionIfNeeded() {
  const VpnUiState current = state();
  if (isConnectedPhase(current.phase)) co_return;
  bool stillRunning = false;
  try {
    stillRunning = co_await _nativeTunnelStillRunning();
  } catch (const ControllerGone&) {
    co_return;
  }
  if (stillRunning || current.failedButTunnelRunning || current.nativeTunnelRunning == true ||
      current.systemVpnActive == true) {
    co_await _disconnectForNodePickerIfNotConnected(QStringLiteral("open_node_picker"));
  }
}

void VpnConnectionController::_onTunnelStage(TunnelStage stage) {
  const VpnConnectionPhase phase = state().phase;
  if (phase == VpnConnectionPhase::connecting && stage == TunnelStage::connected) {
    setStateWith({.phase = VpnConnectionPhase::verifying, .message = ConnectionTexts::tunnelUpVerifying.toString()});
  } else if (isConnectedPhase(phase) && stage == TunnelStage::disconnected) {
    setStateWith({.phase = VpnConnectionPhase::idle,
                  .message = ConnectionTexts::tunnelLost.toString(),
                  .lastResultSummary = QString(),
                  .clearSelfCheck = true,
                  .clearTunnelFields = true});
  }
}

void VpnConnectionController::clearUserNotice() { setStateWith({.clearUserNotice = true}); }

void VpnConnectionController::showNodeNotice(const QString& text) {
  const QString notice = platform::trimWs(text);
  if (!notice.isEmpty()) setStateWith({.userNotice = notice});
}

}  // namespace brisvale
