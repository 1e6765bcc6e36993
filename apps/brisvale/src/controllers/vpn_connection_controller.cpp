// The controller object: its collaborators, the state container hooks, the readings of the state
// and the line that every section shares, the stage listener and the notices. The connect road,
// one queue target, the stop path and the line switch have a file each.
#include "controllers/vpn_connection_controller.h"

#include "connection_rules/connection_texts.h"
#include "connection_rules/connection_ux_copy.h"
#include "controllers/vpn_connection_controller_detail.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "platform/core/text.h"
#include "reporting/connect_diagnostic_recorder.h"
#include "services/cache/device_identity_service.h"
#include "services/connectivity_probe_service.h"
#include "services/recent_profile_cache.h"
#include "services/vpn_stable_session_prefs.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/windows_active_service_wait.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_node_switch_diagnostics.h"
#include "utils/route_purpose_resolver.h"

namespace brisvale {

using detail::isConnectedPhase;

VpnConnectionControllerSeams VpnConnectionControllerSeams::process() {
  // The wait holds no state; one serves the process.
  static WindowsActiveServiceWait activeServiceWait;
  // Designated initializers must follow the declaration order of the struct's fields, or the
  // compiler rejects them. A reference field that is left out does not compile either, so a new
  // borrowed collaborator has to be added here as well.
  return VpnConnectionControllerSeams{
      .native = NativeVpnService::instance(),
      .activeServiceWait = activeServiceWait,
      .probe =
          [](NodeInfo node, RoutePurpose purpose, QString sessionId) {
            // The service is looked up when a probe runs, not when the seams are built. The
            // arguments are moved on because the lambda already owns its copies.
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

// Members are initialised in declaration order, so seams_ must stay declared before stopper_,
// which binds references into it. The last lambda only captures this; it reads the state when a
// guarded wait calls it, so the stopper sees the session id of that moment and not the one at
// construction.
VpnConnectionController::VpnConnectionController(EnvironmentFactory environment, VpnConnectionControllerSeams seams)
    : environmentFactory_(std::move(environment)),
      seams_(std::move(seams)),
      stopper_(seams_.native, seams_.activeServiceWait, seams_.nodeSwitch, seams_.ringLog, seams_.scheduler,
               [this] { return state().sessionId; }) {}

VpnConnectionController::~VpnConnectionController() = default;

VpnUiState VpnConnectionController::build() {
  // The factory needs the container reference, so the environment is made here and not in the
  // constructor. A later build keeps the first environment, while the state starts again from
  // initial().
  if (!environment_) environment_ = environmentFactory_(ref());
  if (!_stageSubscription) {
    _stageSubscription = std::make_unique<QObject>();
    // The queued connection delivers a stage from the event loop and not inside the emitter's
    // call, so the handler judges it by the phase at delivery. Destroying the context object drops
    // the connection. The dispose hook below does that, and the empty pointer then lets the next
    // build connect again.
    QObject::connect(
        &seams_.native.stageStream(), &TunnelStageStream::stagePublished, _stageSubscription.get(),
        [this](TunnelStage stage) { _onTunnelStage(stage); }, Qt::QueuedConnection);
    ref().onDispose([this] { _stageSubscription.reset(); });
  }
  return VpnUiState::initial();
}

// The patch is applied to the state as it is at this call, so what others published during a wait
// is kept. It checks no ownership: a run that has waited must test its session first.
void VpnConnectionController::setStateWith(const VpnUiStatePatch& patch) { setState(state().copyWith(patch)); }

void VpnConnectionController::logIgnored(const QString& tag, const QString& what, const std::exception_ptr& error) {
  detail::logIgnored(seams_.ringLog, tag, what, error);
}

QCoro::Task<void> VpnConnectionController::_writeStablePrefsLogged(bool mark, QString sessionId) {
  // Two statements, not a conditional inside co_await (g++ 12 destroys such a temporary twice).
  std::exception_ptr error;
  if (mark) {
    error = co_await attempt(seams_.stableSessionPrefs.markHadSuccessfulStableProbe());
  } else {
    error = co_await attempt(seams_.stableSessionPrefs.clear());
  }
  // An error goes to the ring log and the coroutine still completes normally. With mark true,
  // session "s1" is logged under the tag "connect" as "stable_probe_mark session=s1".
  if (error) {
    logIgnored(mark ? QStringLiteral("connect") : QStringLiteral("disconnect"),
               (mark ? QStringLiteral("stable_probe_mark session=") : QStringLiteral("stable_probe_clear session=")) +
                   sessionId,
               error);
  }
}

// --- readings ---------------------------------------------------------------------------------

ConnectionFailureReason VpnConnectionController::failureReasonForProbeKind(ConnectivityProbeFailureKind kind) {
  using K = ConnectivityProbeFailureKind;
  // Several kinds share one reason: domesticTimeout and exitTimeout both become probeTimeout, and
  // partialConnectivity becomes probeExit. There is no default label, so a compiler that warns
  // about unhandled enumerators can point out a kind added later; the return after the switch
  // covers such a value at run time.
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
  // The item stays empty while there is no catalog, and the resolver then has only the region and
  // the node to go by. The environment must exist, so this may run only after the first build.
  std::optional<NodePickerItem> item;
  if (const std::optional<NodeCatalogV2> catalog = environment_->nodeCatalog()) {
    item = catalog->itemForNodeId(node.id);
  }
  return resolveRoutePurpose(item, seams_.clientNetworkRegion, node);
}

QString VpnConnectionController::_userFacingFailure(const NodeInfo& node, const QString& message) {
  return _routePurposeFor(node) == RoutePurpose::testing ? VpnConnectUserCopy::testingPrefix(message) : message;
}

bool VpnConnectionController::_sessionLive(const QString& sessionId, int generation) const {
  // One copy of the state serves both comparisons. The generation is compared too, so a run also
  // loses the state when its session id still matches but a newer connect has raised the number.
  // Runs ask this after a wait, because other code may have published meanwhile.
  const VpnUiState current = state();
  return current.sessionId == sessionId && current.connectGeneration == generation;
}

bool VpnConnectionController::_blocked() const {
  // These are the phases with work in progress. A phase added to the enum counts as not blocked
  // until it is listed here.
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

// --- stage events and notices -----------------------------------------------------------------

void VpnConnectionController::_onTunnelStage(TunnelStage stage) {
  // Only two pairs of phase and stage change the state. A connected stage that arrives when the
  // phase is already verifying is ignored, which matters because the running target also publishes
  // verifying after its own polling, and either of the two can come first.
  const VpnConnectionPhase phase = state().phase;
  if (phase == VpnConnectionPhase::connecting && stage == TunnelStage::connected) {
    setStateWith({.phase = VpnConnectionPhase::verifying, .message = ConnectionTexts::tunnelUpVerifying.toString()});
  } else if (isConnectedPhase(phase) && stage == TunnelStage::disconnected) {
    // A lost tunnel ends in idle and not in a failed phase. The result, the self check and the
    // tunnel fields are cleared because they described the tunnel that is gone.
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
