#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "connection_rules/candidate_fallback_planner.h"
#include "controllers/single_candidate_connect_result.h"
#include "controllers/tunnel_stopper.h"
#include "controllers/vpn_connection_environment.h"
#include "diagnostics/connect_diagnostic_context.h"
#include "models/connection_failure_reason.h"
#include "models/connectivity_probe_result.h"
#include "models/node_info.h"
#include "models/route_purpose.h"
#include "models/self_check_result.h"
#include "models/vpn_ui_state.h"
#include "platform/async/async_lock.h"
#include "platform/async/lifetime.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"
#include "platform/core/json.h"
#include "platform/state/provider.h"
#include "services/windows/tunnel_stage.h"
#include "utils/client_network_region.h"

namespace brisvale {

class ApiException;
class ConnectDiagnosticRecorder;
class DeviceIdentityService;
class DiagnosticEvents;
class DiagnosticRingLog;
class NativeVpnService;
class RecentProfileCache;
class VpnStableSessionPrefs;
class WindowsActiveServiceWait;
class WindowsAdminBypassDiagnostics;
class WindowsNodeSwitchDiagnostics;
struct ProfileResponse;
struct VpnProfile;

// The connectivity probe of a new tunnel (ConnectivityProbeService::probe); never throws.
using VpnConnectivityProbe =
    std::function<QCoro::Task<ConnectivityProbeResult>(NodeInfo node, RoutePurpose purpose, QString sessionId)>;

// The collaborators of the controller, all borrowed: each outlives the controller. process()
// gives the process-wide instances; tests pass their own.
struct VpnConnectionControllerSeams {
  NativeVpnService& native;
  WindowsActiveServiceWait& activeServiceWait;
  VpnConnectivityProbe probe;
  DeviceIdentityService& deviceIdentity;
  RecentProfileCache& recentProfiles;
  VpnStableSessionPrefs& stableSessionPrefs;
  ConnectDiagnosticRecorder& recorder;
  DiagnosticRingLog& ringLog;
  DiagnosticEvents& events;
  WindowsNodeSwitchDiagnostics& nodeSwitch;
  WindowsAdminBypassDiagnostics& adminBypass;
  platform::Scheduler& scheduler;
  ClientNetworkRegion clientNetworkRegion;

  static VpnConnectionControllerSeams process();
};

// The connection state machine: the one notifier of VpnUiState. Connect, disconnect, cancel,
// line switch and the locked part of reconnect run one at a time, in call order, under one
// non-reentrant asynchronous lock held for the whole operation; every run re-checks after each
// wait that its session id and connect generation (and, for a switch, the switch sequence) still
// own the state, and changes nothing once they do not. Every fixed wait goes through the
// scheduler. GUI thread only.
//
// The public operations never fail for connection errors: those end in a failed state. The one
// error that reaches a caller is that of the status query after a failed user disconnect (the
// state is failed by then). Callers start the operations with platform::spawn or await them.
class VpnConnectionController final : public platform::Notifier<VpnUiState> {
 public:
  // Makes the environment at the first build, on the container the controller lives in.
  using EnvironmentFactory = std::function<std::unique_ptr<VpnConnectionEnvironment>(platform::Ref& ref)>;

  explicit VpnConnectionController(EnvironmentFactory environment = containerEnvironment(),
                                   VpnConnectionControllerSeams seams = VpnConnectionControllerSeams::process());
  ~VpnConnectionController() override;
  Q_DISABLE_COPY_MOVE(VpnConnectionController)

  // Connects the node end to end, unless connected or busy. Parameters by value throughout:
  // the coroutines keep their own copies.
  QCoro::Task<void> connect(NodeInfo node);
  // Completes at once; the end of a verified connect and the lifecycle refresh await it.
  QCoro::Task<void> reconcileWithPlatform();

  // Stops the tunnel (reason "user_action") and returns to idle, keeping the last error and
  // the last connected time; failed when the tunnel did not stop.
  QCoro::Task<void> disconnect();
  // While busy: stops the tunnel (reason "user_cancel") and returns to idle with "已取消连接".
  // A running connect holds the lock, so a cancel acts only once it has ended.
  QCoro::Task<void> cancelConnect();
  // Stops the tunnel before a line switch (normal stop, then a forced one); true when stopped
  // and idle.
  QCoro::Task<bool> disconnectForNodeSwitch(QString reason);
  // The line switch: stop, pause 500 ms, connect the target. Of several switches requested
  // while the lock is held only the last runs.
  QCoro::Task<void> reconnect(NodeInfo target);
  QCoro::Task<void> reconnectCurrentNode();
  // Before the line picker opens: stops a tunnel left behind by a failed or lost connection.
  QCoro::Task<void> prepareForNodeSelectionIfNeeded();

  void clearUserNotice();
  // A non-blank text (trimmed) becomes the user notice; blanks change nothing.
  void showNodeNotice(const QString& text);

  // The failure reason of a failed probe's kind.
  static ConnectionFailureReason failureReasonForProbeKind(ConnectivityProbeFailureKind kind);
  // A switch between two lines, by whether each is domestic-only.
  static QString switchTypeFor(bool wasConnected, const std::optional<NodeInfo>& previous, const NodeInfo& target);

  // The environment over the state container's providers.
  static EnvironmentFactory containerEnvironment();

  // How many line switches began in the process.
  static int switchRoundCount() { return _switchRoundCount; }

 protected:
  VpnUiState build() override;

 private:
  // Every wait of a run goes through these (platform/async/live_task.h): when the controller is
  // destroyed while the task waits, the run ends at that point with platform::OwnerGone, which
  // the entry points swallow.
  template <typename T>
  QCoro::Task<T> live(QCoro::Task<T> task) {
    return platform::live(lifetime_.token(), std::move(task));
  }
  // A wait whose error the run handles itself: its value, or what it threw.
  template <typename T>
  QCoro::Task<platform::Attempt<T>> attempt(QCoro::Task<T> task) {
    return platform::attempt(lifetime_.token(), std::move(task));
  }
  QCoro::Task<platform::StepError> attempt(QCoro::Task<void> task) {
    return platform::attempt(lifetime_.token(), std::move(task));
  }

  // The entry points' runs under the lock, each ended quietly by platform::unlessOwnerGone.
  QCoro::Task<void> _connectLocked(NodeInfo node);
  QCoro::Task<platform::StepError> _disconnectLocked();
  QCoro::Task<void> _cancelConnectLocked();
  QCoro::Task<bool> _disconnectForNodeSwitchLocked(QString reason);
  QCoro::Task<void> _disconnectForNodePickerLocked(QString reason);
  QCoro::Task<bool> _reconnectLocked(NodeInfo target, int sequence, QString attemptId,
                                     std::chrono::steady_clock::time_point started, std::optional<NodeInfo> previous,
                                     QString previousId, std::optional<QString> previousIdOrNone, bool wasConnected);

  // Connect road (vpn_connection_controller_connect.cpp).
  QCoro::Task<void> _connectEntry(NodeInfo node, std::optional<int> switchSequence);
  QCoro::Task<void> _connectQueue(NodeInfo node, QString sessionId, int generation, std::optional<int> switchSequence);
  QCoro::Task<void> _finishConnected(NodeInfo node, ConnectivityProbeResult probe, bool afterFirstTarget,
                                     QString sessionId);
  void _applySingleCandidateFailureState(const QString& attemptsSummary, bool exhausted, const NodeInfo& node,
                                         const SingleCandidateConnectResult& result, const QString& sessionId);
  void _setConnectFailed(const QString& diagnosticError, const QString& message, const QString& nodeId,
                         const QString& sessionId, const std::optional<QString>& userNotice = std::nullopt);

  // One target of the connect queue (vpn_connection_controller_candidate.cpp).
  QCoro::Task<SingleCandidateConnectResult> _connectSingleCandidate(int attemptIndex, int generation, QString sessionId,
                                                                    std::optional<int> switchSequence,
                                                                    FallbackConnectTarget target);
  QCoro::Task<SingleCandidateConnectResult> _candidateSteps(int attemptIndex, int generation, QString sessionId,
                                                            std::optional<int> switchSequence, NodeInfo node,
                                                            ConnectDiagnosticContext context,
                                                            SingleCandidateConnectResult* measuredOut,
                                                            platform::TimerHandle* slowTimerOut);
  QCoro::Task<SingleCandidateConnectResult> _candidateFailure(std::exception_ptr error, int attemptIndex,
                                                              int generation, QString sessionId, NodeInfo node,
                                                              SingleCandidateConnectResult measured);
  platform::TimerHandle _beginProfileRequest(const QString& sessionId, int generation);
  VpnProfile _buildProfile(const QString& sessionId, const ProfileResponse& response);
  void _recordSwitchTargetDiagnostics(const NodeInfo& node, const VpnProfile& profile);
  // Success or failure of a target whose probe has answered.
  QCoro::Task<SingleCandidateConnectResult> _candidateProbeOutcome(int attemptIndex, QString sessionId, NodeInfo node,
                                                                   bool switchingNode, ConnectivityProbeResult probe,
                                                                   SingleCandidateConnectResult measured);
  QCoro::Task<void> _waitConnected(QString sessionId, int generation);
  QCoro::Task<ConnectivityProbeResult> _probeAfterNativeConnected(NodeInfo node, QString sessionId);
  void _recordSwitchSuccessDiagnostics(const NodeInfo& node, const ConnectivityProbeResult& probe,
                                       const std::optional<platform::Json>& status);
  static bool _isAuthFailure(const ApiException& error);
  void _maybeRefreshMembershipAfterProfileError(const ApiException& error);

  // Stop and status path (vpn_connection_controller_stop.cpp). The stops themselves are the
  // stopper's; these publish what it answers.
  QCoro::Task<bool> _disconnectForNodeSwitchUnlocked(QString reason);
  // The picker's switch stop: under the lock, and only when no connect reached connected in
  // the meantime.
  QCoro::Task<void> _disconnectForNodePickerIfNotConnected(QString reason);
  QCoro::Task<bool> _nativeTunnelStillRunning();
  QCoro::Task<bool> _tunnelUpNow();

  // Readings and publishing shared by the sections (vpn_connection_controller.cpp).
  SelfCheckResult _selfCheckFromProbe(const ConnectivityProbeResult& probe, bool safeModeExpected = false,
                                      bool tunnelReportedOpen = true) const;
  RoutePurpose _routePurposeFor(const NodeInfo& node);
  QString _userFacingFailure(const NodeInfo& node, const QString& message);
  bool _sessionLive(const QString& sessionId, int generation) const;
  bool _blocked() const;
  void _onTunnelStage(TunnelStage stage);
  void setStateWith(const VpnUiStatePatch& patch);
  // Preference writes after the state is final: logged, never fail the run.
  QCoro::Task<void> _writeStablePrefsLogged(bool mark, QString sessionId);
  void logIgnored(const QString& tag, const QString& what, const std::exception_ptr& error);

  EnvironmentFactory environmentFactory_;
  std::unique_ptr<VpnConnectionEnvironment> environment_;
  VpnConnectionControllerSeams seams_;
  TunnelStopper stopper_;
  platform::AsyncLock _lock;
  // The context of the stage listener: destroying it ends the listening.
  std::unique_ptr<QObject> _stageSubscription;
  int _connectGeneration = 0;
  int _switchSequence = 0;
  std::optional<ConnectDiagnosticContext> _pendingDiagnosticContext;
  std::optional<QString> _firstAttemptResult;
  platform::Lifetime lifetime_;

  static inline int _switchRoundCount = 0;
};

// The one connection controller of the process (plain, kept for the life of the container).
extern const platform::NotifierProvider<VpnConnectionController, VpnUiState> vpnConnectionControllerProvider;

}  // namespace brisvale
