#pragma once

// A deterministic harness for the connection controller: virtual time, scripted fakes for the
// platform backend, the profile API, the probe and the account state, and the real diagnostics,
// recorder, preference caches and active-service wait (over a scripted sc). Every fake logs its
// calls into one trace with the virtual time, next to the states the controller publishes.

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controllers/vpn_connection_controller.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "models/node_catalog_v2.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "platform/storage/memory_secret_store.h"
#include "platform/system/environment.h"
#include "platform/system/fake_command_runner.h"
#include "platform/system/file_system.h"
#include "platform/system/process_info.h"
#include "reporting/connect_diagnostic_recorder.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/device_identity_service.h"
#include "services/cache/preference_store_source.h"
#include "services/connectivity_source.h"
#include "services/profile_api.h"
#include "services/recent_profile_cache.h"
#include "services/vpn_stable_session_prefs.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/vpn_platform_backend.h"
#include "services/windows/windows_active_service_wait.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_node_switch_diagnostics.h"
#include "services/windows/windows_sc_runner.h"
#include "services/windows/windows_vpn_connect_diagnostics.h"
#include "services/windows/windows_vpn_parent_service.h"
#include "tarnwick_windows_vpn/src/tarnwick_windows_vpn_platform.h"

namespace brisvale::testing {

using namespace std::chrono_literals;

// One ordered trace of what happened, each entry "<virtual ms> <text>".
class Trace final {
 public:
  explicit Trace(platform::Scheduler& clock) : clock_(clock), origin_(clock.monotonicNow()) {}

  void add(const QString& text);
  const QStringList& entries() const { return entries_; }
  // The entries that start with `prefix` after the time ("stop", "state failed").
  QStringList matching(const QString& prefix) const;
  // Index of the first entry whose text (after the time) starts with `prefix`; -1 when none.
  qsizetype indexOf(const QString& prefix, qsizetype from = 0) const;
  // The virtual time of that entry; -1 when none.
  qint64 timeOf(const QString& prefix, qsizetype from = 0) const;

 private:
  platform::Scheduler& clock_;
  std::chrono::steady_clock::time_point origin_;
  QStringList entries_;
};

// The tunnel service, as the backend sees it. Every call takes `latency` of virtual time
// (zero still yields one turn) and is logged.
class FakeTunnel final : public VpnPlatformBackend {
 public:
  FakeTunnel(platform::Scheduler& clock, Trace& trace) : clock_(clock), trace_(trace) {}

  std::chrono::milliseconds latency = 0ms;
  // The stage of the connect reply, then one stage further per status query (the last repeats).
  QList<TunnelStage> stagesAfterStart{TunnelStage::connecting, TunnelStage::connected};
  // Thrown by startWithProfile after publishing connecting; none: the start succeeds.
  std::function<void()> startFailure;
  // Thrown by the next N status queries (negative: all).
  int failingStatusQueries = 0;
  std::function<void()> statusFailure;  // what they throw (a StateError by default)
  bool initFails = false;
  std::function<void()> stopFailure;  // thrown by every stop when set
  // A stop takes this long to bring the tunnel down; never: the tunnel keeps running.
  std::chrono::milliseconds stopTakes = 0ms;
  bool stopNeverWorks = false;
  bool ignoreUnforcedStops = false;  // only a forced stop brings the tunnel down
  bool systemVpnStuck = false;
  // The per-connection service after the tunnel went down: gone at once, after this long, or
  // stuck in DELETE_PENDING.
  std::chrono::milliseconds activeServiceLinger = 0ms;
  bool activeServiceDeletePending = false;

  // Makes a tunnel run as if an earlier run had left it.
  void leaveRunning(TunnelStage stage = TunnelStage::connected);
  // The tunnel drops by itself and the stage stream says so.
  void loseTunnel();

  bool isRunning() const;
  bool activeServicePresent() const;
  int startCount() const { return starts_; }
  QStringList stopReasons() const { return stopReasons_; }
  std::optional<QString> startedNodeId() const { return startedNode_; }

  // VpnPlatformBackend
  QString backendName() const override { return QStringLiteral("FakeTunnel"); }
  QCoro::Task<void> ensureInitialized() override;
  QCoro::Task<void> startWithProfile(VpnProfile profile) override;
  QCoro::Task<void> stop(bool force, QString reason) override;
  QCoro::Task<std::optional<platform::Json>> queryStatus() override;
  QCoro::Task<void> refreshStageFromNative() override;
  QCoro::Task<TunnelStage> currentStage() override;
  TunnelStageStream& stageStream() override { return stream_; }

 private:
  platform::Json status();
  void advanceStage();

  platform::Scheduler& clock_;
  Trace& trace_;
  TunnelStageStream stream_;
  bool running_ = false;
  QString phase_ = QStringLiteral("disconnected");
  int stageIndex_ = 0;
  std::optional<std::chrono::steady_clock::time_point> downAt_;
  int starts_ = 0;
  QStringList stopReasons_;
  std::optional<QString> startedNode_;
};

// The tunnel service as the real Windows IPC backend reaches it through the plug-in: the reply
// maps of the four calls, each after one turn of the clock. A connect needs a session the
// service knows; restart() forgets the sessions and the tunnel, as a service process that was
// started again. Calls are logged in the trace ("service connect <nonce>: <error or ok>").
class ScriptedTunnelService final : public tarnwick_windows_vpn::TarnwickWindowsVpnPlatform {
 public:
  ScriptedTunnelService(platform::Scheduler& clock, Trace& trace) : clock_(clock), trace_(trace) {}

  void restart();
  bool tunnelRunning() const { return running_; }
  const QStringList& registered() const { return registered_; }

  QCoro::Task<void> registerSession(QString nonce) override;
  QCoro::Task<platform::Json> status() override;
  QCoro::Task<platform::Json> connect(platform::Json profile, QString nonce) override;
  QCoro::Task<platform::Json> disconnect(QString reason) override;

 private:
  // The plug-in's reply map of a reply object, with the channel client's additions.
  static platform::Json replyMap(const platform::Json& reply);

  platform::Scheduler& clock_;
  Trace& trace_;
  QStringList registered_;  // the sessions the service knows now
  bool running_ = false;
  QString phase_ = QStringLiteral("disconnected");
};

// The profile endpoint: an answer or an error after a latency.
class FakeProfileApi final : public ProfileApi {
 public:
  FakeProfileApi(platform::Scheduler& clock, Trace& trace) : ProfileApi(nullptr), clock_(clock), trace_(trace) {}

  std::chrono::milliseconds latency = 0ms;
  platform::Json answer;          // a valid profile answer by default
  std::function<void()> failure;  // thrown instead of answering when set
  struct Call {
    QString deviceId;
    QString deviceName;
    QString nodeId;
  };
  std::vector<Call> calls;

  QCoro::Task<ProfileResponse> fetchProfile(QString deviceId, QString deviceName, QString nodeId) override;

 private:
  platform::Scheduler& clock_;
  Trace& trace_;
};

// The probe's verdict after a latency.
class FakeProbe final {
 public:
  FakeProbe(platform::Scheduler& clock, Trace& trace) : clock_(clock), trace_(trace) {}

  std::chrono::milliseconds latency = 0ms;
  std::optional<ConnectivityProbeResult> result;  // ok when absent
  std::vector<RoutePurpose> purposes;

  VpnConnectivityProbe function();

 private:
  platform::Scheduler& clock_;
  Trace& trace_;
};

// Account and line state as the controller reads it.
class FakeEnvironment final : public VpnConnectionEnvironment {
 public:
  FakeEnvironment(AuthTokenStore& tokens, std::shared_ptr<ProfileApi> profile, Trace& trace)
      : tokens_(tokens), profile_(std::move(profile)), trace_(trace) {}

  std::optional<NodeCatalogV2> catalog;
  std::optional<NodeInfo> selected;
  std::optional<QString> userId = QStringLiteral("user-1");
  std::function<void()> logoutFailure;
  int logouts = 0;
  int membershipRefreshes = 0;

  QCoro::Task<std::optional<QString>> readToken() override { return tokens_.readToken(); }
  std::shared_ptr<ProfileApi> profileApi() override { return profile_; }
  std::optional<NodeCatalogV2> nodeCatalog() override { return catalog; }
  std::optional<NodeInfo> selectedNode() override { return selected; }
  std::optional<QString> currentUserId() override { return userId; }
  QCoro::Task<void> logout() override;
  void refreshMembership() override;

 private:
  AuthTokenStore& tokens_;
  std::shared_ptr<ProfileApi> profile_;
  Trace& trace_;
};

// Lets a container's controller use an environment the test keeps.
class BorrowedEnvironment final : public VpnConnectionEnvironment {
 public:
  explicit BorrowedEnvironment(VpnConnectionEnvironment& inner) : inner_(inner) {}
  QCoro::Task<std::optional<QString>> readToken() override { return inner_.readToken(); }
  std::shared_ptr<ProfileApi> profileApi() override { return inner_.profileApi(); }
  std::optional<NodeCatalogV2> nodeCatalog() override { return inner_.nodeCatalog(); }
  std::optional<NodeInfo> selectedNode() override { return inner_.selectedNode(); }
  std::optional<QString> currentUserId() override { return inner_.currentUserId(); }
  QCoro::Task<void> logout() override { return inner_.logout(); }
  void refreshMembership() override { inner_.refreshMembership(); }

 private:
  VpnConnectionEnvironment& inner_;
};

// What the recorder reads about the client.
class FakeDiagnosticEnvironment final : public ConnectDiagnosticEnvironment {
 public:
  QString appVersion() const override { return QStringLiteral("test-version"); }
  QString buildNumber() const override { return QStringLiteral("1"); }
  QString deviceId() const override { return QStringLiteral("device-1"); }
  QString osVersion() const override { return QStringLiteral("test-os"); }
  QString deviceModel() const override { return QStringLiteral("test-host"); }
};

class FakeConnectivity final : public ConnectivitySource {
 public:
  QCoro::Task<QStringList> connectionKinds() override { co_return QStringList{QStringLiteral("wifi")}; }
};

// One published state with its virtual time.
struct PublishedState {
  qint64 atMs;
  VpnUiState state;
};

// Makes `container` create its controller with these collaborators and the environment the
// caller keeps (borrowed: it outlives the container).
void overrideController(platform::ProviderContainer& container, VpnConnectionControllerSeams deps,
                        VpnConnectionEnvironment& environment);

// A node of the line list; `id` doubles as its name.
NodeInfo node(const QString& id, const QString& country = QStringLiteral("HK"));
// A probe verdict: ok, or failed with a kind and a message.
ConnectivityProbeResult okProbe(const QString& nodeId, const QString& exitIp = QStringLiteral("198.51.100.9"));
ConnectivityProbeResult failedProbe(const QString& nodeId, ConnectivityProbeFailureKind kind, const QString& message);
// A catalogue that marks the node as a test line (purpose testing).
NodeCatalogV2 testingCatalogFor(const NodeInfo& node);

// Every collaborator of the controller as a fake or a real in-memory part, on one scheduler:
// the platform backend (FakeTunnel behind the real NativeVpnService), the sc answers of the
// per-connection service, the profile API, the probe, the account state, the diagnostics, the
// recorder and the preference caches. The owner runs deviceIdentity.init() before the first
// connect.
class ControllerParts {
 public:
  ControllerParts(platform::Scheduler& clock, std::chrono::milliseconds latency);
  Q_DISABLE_COPY_MOVE(ControllerParts)

  // The collaborators as the controller takes them: these parts, or these with the real
  // tunnel side in place of the fakes.
  VpnConnectionControllerSeams deps();
  VpnConnectionControllerSeams deps(NativeVpnService& nativeService, WindowsActiveServiceWait& serviceWait,
                                    VpnConnectivityProbe connectivityProbe);

  platform::Scheduler& clock;
  Trace trace{clock};

  DiagnosticRingLog ringLog{[this] { return clock.now(); }};
  DiagnosticEvents events{[this] { return clock.now(); }};
  WindowsNodeSwitchDiagnostics nodeSwitch{[this] { return clock.now(); }};
  WindowsAdminBypassDiagnostics adminBypass{ringLog};
  ConnectDiagnosticStore diagnosticStore;
  FakeDiagnosticEnvironment diagnosticEnvironment;
  FakeConnectivity connectivity;
  ConnectDiagnosticRecorder recorder{diagnosticStore, diagnosticEnvironment, connectivity, clock};

  platform::MemoryPreferenceStore preferences{platform::Json::object(), clock};
  FixedPreferenceStoreSource preferenceSource{preferences};
  platform::MemorySecretStore secrets{clock};
  AuthTokenStore tokens{secrets, preferenceSource};
  DeviceIdentityService deviceIdentity{preferenceSource, [] { return QStringLiteral("0000-test"); }};
  RecentProfileCache recentProfiles{preferences, clock};
  // The stable-probe mark in a store of its own, so a test can fail its writes alone.
  platform::MemoryPreferenceStore stablePreferences{platform::Json::object(), clock};
  FixedPreferenceStoreSource stablePreferenceSource{stablePreferences};
  VpnStableSessionPrefs stablePrefs{stablePreferenceSource};

  FakeTunnel tunnel{clock, trace};
  NativeVpnService native;
  platform::FakeCommandRunner commands{clock};
  WindowsScRunner sc{commands, QStringLiteral("/standin/sc")};
  WindowsActiveServiceWait activeServiceWait{sc, clock};

  std::shared_ptr<FakeProfileApi> profileApi = std::make_shared<FakeProfileApi>(clock, trace);
  FakeProbe probe{clock, trace};
  FakeEnvironment environment{tokens, profileApi, trace};

  bool stablePrefsMarked() const;
};

// The controller's tunnel side with the real NativeVpnService, Windows IPC backend and
// parent-service checks over the scripted service and the parts' `sc` answers.
struct WindowsIpcTunnelSide {
  explicit WindowsIpcTunnelSide(ControllerParts& parts);
  Q_DISABLE_COPY_MOVE(WindowsIpcTunnelSide)

  ScriptedTunnelService service;
  platform::FakeEnvironment environment;
  platform::FakeFileSystem files;
  platform::FakeProcessInfo process{QStringLiteral("C:\\Tarnwick\\brisvale.exe"), QStringLiteral("C:\\Tarnwick")};
  WindowsVpnConnectDiagnostics readiness;
  WindowsVpnParentService parent;
  NativeVpnService native;
};

namespace detail {
// Made before the parts that run on it.
struct VirtualTime {
  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler scope{scheduler};
};
}  // namespace detail

// The controller in its own container on virtual time, over ControllerParts, with every
// published state recorded.
class ControllerHarness final : public detail::VirtualTime, public ControllerParts {
 public:
  // Which tunnel side the controller drives: the FakeTunnel, or the real Windows IPC backend
  // over the scripted service (windowsIpc()).
  enum class TunnelSide { fake, windowsIpc };

  explicit ControllerHarness(std::chrono::milliseconds latency = 0ms, TunnelSide side = TunnelSide::fake);
  ~ControllerHarness();
  Q_DISABLE_COPY_MOVE(ControllerHarness)

  // The container that owns the controller; destroyController() ends both.
  platform::ProviderContainer& container() { return *container_; }
  void destroyController();

  VpnConnectionController& controller();
  VpnUiState state();
  const std::vector<PublishedState>& published() const { return published_; }
  // The phases of the published states, in order, with repeats of one phase folded.
  QStringList phases() const;
  QStringList messages() const;
  // Forget what was published so far (after a set-up run).
  void clearPublished() { published_.clear(); }

  // Starts a task now and keeps it until finish().
  void start(QCoro::Task<void> task);
  // Runs until every started task has finished (fails the test when they cannot).
  void finish(std::chrono::milliseconds limit = 24h);
  // Runs one task to its end.
  void run(QCoro::Task<void> task, std::chrono::milliseconds limit = 24h);
  bool runBool(QCoro::Task<bool> task, std::chrono::milliseconds limit = 24h);

  // Connects a node to a verified tunnel (a set-up step); the published states are forgotten.
  void connectTo(const NodeInfo& node);
  qint64 elapsedMs() const { return scheduler.elapsed().count(); }

  // The Windows IPC side; only with TunnelSide::windowsIpc.
  WindowsIpcTunnelSide& windowsIpc() { return *windowsIpc_; }

 private:
  std::unique_ptr<WindowsIpcTunnelSide> windowsIpc_;
  std::optional<platform::ProviderContainer> container_;
  std::vector<PublishedState> published_;
  std::vector<QCoro::Task<void>> running_;
  platform::ProviderSubscription subscription_;
};

}  // namespace brisvale::testing
