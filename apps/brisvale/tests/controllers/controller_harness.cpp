#include "controller_harness.h"

#include <gtest/gtest.h>

#include "platform/async/when_all.h"
#include "platform/core/text.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_sc_output.h"
#include "services/windows/windows_vpn_ipc_backend.h"

namespace brisvale::testing {

using platform::Json;
using platform::nameOf;

// --- trace ------------------------------------------------------------------------------------

void Trace::add(const QString& text) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.monotonicNow() - origin_).count();
  entries_ << QString::number(ms) + u' ' + text;
}

namespace {
// Cuts at the first space only, so spaces inside the text survive: "120 stop user force" gives
// "stop user force".
QString textOf(const QString& entry) { return entry.mid(entry.indexOf(u' ') + 1); }
}  // namespace

// The returned texts have lost their time, so tests can compare them directly; use timeOf() when
// the moment matters.
QStringList Trace::matching(const QString& prefix) const {
  QStringList out;
  for (const QString& entry : entries_) {
    if (textOf(entry).startsWith(prefix)) out << textOf(entry);
  }
  return out;
}

// The result is an index into entries(), not into matching(). Passing an earlier hit plus one as
// `from` finds the next occurrence, which is how an order of events can be checked.
qsizetype Trace::indexOf(const QString& prefix, qsizetype from) const {
  for (qsizetype i = from; i < entries_.size(); ++i) {
    if (textOf(entries_.at(i)).startsWith(prefix)) return i;
  }
  return -1;
}

qint64 Trace::timeOf(const QString& prefix, qsizetype from) const {
  const qsizetype i = indexOf(prefix, from);
  return i < 0 ? -1 : entries_.at(i).left(entries_.at(i).indexOf(u' ')).toLongLong();
}

// --- tunnel -----------------------------------------------------------------------------------

void FakeTunnel::leaveRunning(TunnelStage stage) {
  // No stage is published and startedNode_ is left alone. On a fresh fake it is therefore empty,
  // so status replies carry a null node_id and advanceStage() keeps the stage given here.
  running_ = true;
  downAt_.reset();
  phase_ = tunnelStageCode(stage);
}

// Clearing downAt_ also makes activeServicePresent() false at once: the linger and DELETE_PENDING
// settings apply only after a stop. The state is changed before publishing, so a listener that
// asks back already sees the tunnel down.
void FakeTunnel::loseTunnel() {
  running_ = false;
  downAt_.reset();
  phase_ = QStringLiteral("disconnected");
  trace_.add(QStringLiteral("tunnel lost"));
  stream_.publish(TunnelStage::disconnected);
}

// A stop only sets a deadline, so running_ may still be true after the tunnel is down. With
// stopTakes at 300 ms and the stop taking effect at 1000, this is true up to 1299 and false from
// 1300.
bool FakeTunnel::isRunning() const { return running_ && (!downAt_ || clock_.monotonicNow() < *downAt_); }

// The service outlives the tunnel it belongs to. If the tunnel goes down at 1300 with a linger of
// 200 ms, the service is present up to 1499; with delete pending it stays until a start,
// leaveRunning() or loseTunnel() clears downAt_.
bool FakeTunnel::activeServicePresent() const {
  if (isRunning()) return true;
  if (!downAt_) return false;
  if (activeServiceDeletePending) return true;
  return clock_.monotonicNow() < *downAt_ + activeServiceLinger;
}

QCoro::Task<void> FakeTunnel::ensureInitialized() {
  co_await clock_.delay(latency);
  if (initFails) throw StateError(QStringLiteral("fake init failed"));
}

// The attempt is counted and connecting is published before the latency and the failure, so a
// failed start still shows up in both. A throwing startFailure leaves running_, startedNode_ and
// the phase as they were.
QCoro::Task<void> FakeTunnel::startWithProfile(VpnProfile profile) {
  trace_.add(QStringLiteral("start ") + profile.nodeId);
  ++starts_;
  stream_.publish(TunnelStage::connecting);
  co_await clock_.delay(latency);
  if (startFailure) startFailure();
  running_ = true;
  // Drops the deadline of an earlier stop, which would otherwise take the new tunnel down.
  downAt_.reset();
  startedNode_ = profile.nodeId;
  stageIndex_ = 0;
  // An empty stagesAfterStart means connected straight away.
  phase_ = tunnelStageCode(stagesAfterStart.value(0, TunnelStage::connected));
  stream_.publish(tunnelStageFromPhase(phase_));
}

QCoro::Task<void> FakeTunnel::stop(bool force, QString reason) {
  trace_.add(QStringLiteral("stop ") + reason + (force ? QStringLiteral(" force") : QString()));
  // Recorded before the failure can throw, so stopReasons() includes stops that failed.
  stopReasons_ << reason;
  co_await clock_.delay(latency);
  if (stopFailure) stopFailure();
  // A second stop does not move a deadline already set. With stopTakes at zero the deadline is
  // now, and isRunning() is false immediately.
  if (!stopNeverWorks && !(ignoreUnforcedStops && !force) && running_ && !downAt_)
    downAt_ = clock_.monotonicNow() + stopTakes;
}

void FakeTunnel::advanceStage() {
  if (!isRunning()) {
    // The first status query past the deadline settles the phase. downAt_ is kept, because
    // activeServicePresent() still measures the linger from it.
    if (running_ && downAt_) {
      running_ = false;
      phase_ = QStringLiteral("disconnected");
    }
    return;
  }
  // With the default list a start answers connecting (index 0), the first status query moves to
  // connected (index 1), and later ones stay there because index 2 is out of range.
  if (startedNode_ && stageIndex_ + 1 < stagesAfterStart.size()) {
    ++stageIndex_;
    phase_ = tunnelStageCode(stagesAfterStart.at(stageIndex_));
  }
}

// Advances before building the reply, so the reply already carries the new stage. systemVpnStuck
// raises only system_vpn_active, which lets the system's view disagree with the two tunnel flags.
// node_id keeps the last started node even after a stop.
Json FakeTunnel::status() {
  advanceStage();
  const bool up = isRunning();
  Json reply = Json::object();
  reply["ok"] = true;
  reply["phase"] = platform::toUtf8(phase_);
  reply["plugin_stage"] = platform::toUtf8(phase_);
  reply["tunnel_running"] = up;
  reply["backend_tunnel_running"] = up;
  reply["system_vpn_active"] = up || systemVpnStuck;
  reply["node_id"] = startedNode_ ? Json(platform::toUtf8(*startedNode_)) : Json(nullptr);
  return reply;
}

QCoro::Task<std::optional<Json>> FakeTunnel::queryStatus() {
  co_await clock_.delay(latency);
  // A count of 2 fails two queries and reaches zero; -1 is not decremented and fails them until
  // the test changes it. A failed query neither advances the stage nor publishes one.
  if (failingStatusQueries != 0) {
    if (failingStatusQueries > 0) --failingStatusQueries;
    trace_.add(QStringLiteral("status failed"));
    if (statusFailure) statusFailure();
    throw StateError(QStringLiteral("fake status failed"));
  }
  Json reply = status();
  stream_.publish(tunnelStageFromPhase(&reply["phase"]));
  co_return reply;
}

// The reply is dropped; the effect is the stage that queryStatus() publishes. Its errors reach the
// caller.
QCoro::Task<void> FakeTunnel::refreshStageFromNative() { co_await queryStatus(); }

// A full status query, so asking for the stage also moves the script one step on and publishes the
// result.
QCoro::Task<TunnelStage> FakeTunnel::currentStage() {
  const std::optional<Json> reply = co_await queryStatus();
  co_return reply ? tunnelStageFromPhase(&(*reply)["phase"]) : TunnelStage::disconnected;
}

// --- profile, probe, environment --------------------------------------------------------------

namespace {

Json validProfileAnswer(const QString& nodeId) {
  Json answer = platform::parseJson(R"({"version": "v1", "device_id": "dev", "name": "HK",
    "address": "10.66.66.20/32", "dns": ["1.1.1.1"], "allowed_ips": ["0.0.0.0/0"],
    "endpoint": "203.0.113.7:51820", "server_public_key": "spk", "client_private_key": "cpk",
    "mtu": 1380, "routing_mode": "full", "line_type": "shared"})");
  // The answer names the line that was asked for, whichever node the test connects.
  answer["node_id"] = platform::toUtf8(nodeId);
  return answer;
}

}  // namespace

QCoro::Task<ProfileResponse> FakeProfileApi::fetchProfile(QString deviceId, QString deviceName, QString nodeId) {
  trace_.add(QStringLiteral("profile ") + nodeId);
  // Recorded before the failure, so `calls` includes requests that ended in an error.
  calls.push_back({deviceId, deviceName, nodeId});
  co_await clock_.delay(latency);
  if (failure) failure();
  // A default-constructed Json is null, which selects the valid answer. A body set by a test goes
  // through the same ProfileResponse parsing, so malformed answers fail there and not in the fake.
  const Json body = answer.is_null() ? validProfileAnswer(nodeId) : answer;
  co_return ProfileResponse::fromJson(body);
}

VpnConnectivityProbe FakeProbe::function() {
  // The lambda keeps `this`, so the fake must outlive every copy of the function.
  return [this](NodeInfo node, RoutePurpose purpose, QString sessionId) -> QCoro::Task<ConnectivityProbeResult> {
    Q_UNUSED(sessionId);
    trace_.add(QStringLiteral("probe ") + node.id + u' ' + nameOf(purpose));
    purposes.push_back(purpose);
    co_await clock_.delay(latency);
    // Read after the latency, so a verdict changed while the probe is waiting still counts. The
    // purpose is overwritten with the one asked for, even in a scripted result.
    ConnectivityProbeResult verdict = result.value_or(okProbe(node.id));
    verdict.routePurpose = purpose;
    co_return verdict;
  };
}

QCoro::Task<void> FakeEnvironment::logout() {
  trace_.add(QStringLiteral("logout"));
  ++logouts;
  if (logoutFailure) logoutFailure();
  // Makes the function a coroutine, so an exception from logoutFailure is delivered when the task
  // is awaited instead of at the call.
  co_return;
}

void FakeEnvironment::refreshMembership() {
  trace_.add(QStringLiteral("membership refresh"));
  ++membershipRefreshes;
}

// The endpoint IP and server key are those of validProfileAnswer(), and the region is the country
// in lower case: "HK" gives "hk".
NodeInfo node(const QString& id, const QString& country) {
  NodeInfo n;
  n.id = id;
  n.name = id;
  n.country = country;
  n.region = country.toLower();
  n.endpointIp = QStringLiteral("203.0.113.7");
  n.serverPublicKey = QStringLiteral("spk");
  return n;
}

namespace {

// The node id goes into both the result and its diagnostics. No clock is passed in, so the time
// comes from the current scheduler instance.
ConnectivityProbeResult probeOf(const QString& nodeId, bool ok) {
  ConnectivityProbeResult r;
  r.nodeId = nodeId;
  r.ok = ok;
  r.checkedAt = platform::Scheduler::instance().now();
  r.diagnostics.nodeId = nodeId;
  return r;
}

}  // namespace

ConnectivityProbeResult okProbe(const QString& nodeId, const QString& exitIp) {
  ConnectivityProbeResult r = probeOf(nodeId, true);
  r.exitIp = exitIp;
  return r;
}

ConnectivityProbeResult failedProbe(const QString& nodeId, ConnectivityProbeFailureKind kind, const QString& message) {
  ConnectivityProbeResult r = probeOf(nodeId, false);
  r.failureKind = kind;
  r.diagnostics.userMessage = message;
  return r;
}

void overrideController(platform::ProviderContainer& container, VpnConnectionControllerSeams deps,
                        VpnConnectionEnvironment& environment) {
  // The factory may run after this function has returned, so `deps` is captured by copy and only
  // the environment by reference. The controller owns the small wrapper it receives, not the
  // caller's environment.
  container.overrideWith(vpnConnectionControllerProvider, [&environment, deps] {
    return std::make_unique<VpnConnectionController>(
        [&environment](platform::Ref&) { return std::make_unique<BorrowedEnvironment>(environment); }, deps);
  });
}

NodeCatalogV2 testingCatalogFor(const NodeInfo& n) {
  NodePickerItem item;
  item.node = n;
  item.attempt.nodeId = n.id;
  item.attempt.candidateId = n.id;
  item.attempt.status = QStringLiteral("testing");
  NodeCatalogV2 catalog;
  catalog.items << item;
  return catalog;
}

// --- scripted tunnel service -------------------------------------------------------------------

void ScriptedTunnelService::restart() {
  // Nothing is announced: the loss shows in the next replies, as a disconnected status or as a
  // refused connect with an old nonce.
  registered_.clear();
  running_ = false;
  phase_ = QStringLiteral("disconnected");
  trace_.add(QStringLiteral("service restarted"));
}

// Only ok, phase and the stage are lifted to the top level; other fields, such as error or
// tunnel_running, are found only in the text under "raw". A missing ok counts as false, and a
// refusal, which has no phase, yields a map without one.
Json ScriptedTunnelService::replyMap(const Json& reply) {
  Json map = Json::object();
  map["raw"] = platform::dumpJson(reply);
  map["ok"] = reply.value("ok", false);
  if (reply.contains("phase")) {
    map["phase"] = reply["phase"];
    map["plugin_stage"] = reply["phase"];
  }
  return map;
}

QCoro::Task<void> ScriptedTunnelService::registerSession(QString nonce) {
  co_await clock_.delay(0ms);
  registered_ << nonce;
  trace_.add(QStringLiteral("service register"));
}

QCoro::Task<Json> ScriptedTunnelService::status() {
  co_await clock_.delay(0ms);
  // Set before the reply is built, so connecting is seen only in the reply to connect itself.
  if (running_) phase_ = QStringLiteral("connected");  // one status after the connect
  Json reply{
      {"ok", true}, {"phase", platform::toUtf8(phase_)}, {"tunnel_running", running_}, {"system_vpn_active", running_}};
  co_return replyMap(reply);
}

QCoro::Task<Json> ScriptedTunnelService::connect(Json profile, QString nonce) {
  Q_UNUSED(profile);
  co_await clock_.delay(0ms);
  // A refusal leaves running_ and phase_ untouched, so a tunnel already up stays up.
  if (!registered_.contains(nonce)) {
    trace_.add(QStringLiteral("service connect refused: unknown session"));
    Json refusal{{"ok", false}, {"error", "session_not_registered"}, {"message", "unknown session nonce"}};
    co_return replyMap(refusal);
  }
  running_ = true;
  phase_ = QStringLiteral("connecting");
  trace_.add(QStringLiteral("service connect ok"));
  Json accepted{{"ok", true}, {"phase", "connecting"}, {"tunnel_running", true}};
  co_return replyMap(accepted);
}

// The registered sessions are kept, so the same nonce can connect again without a new
// registration.
QCoro::Task<Json> ScriptedTunnelService::disconnect(QString reason) {
  co_await clock_.delay(0ms);
  running_ = false;
  phase_ = QStringLiteral("disconnected");
  trace_.add(QStringLiteral("service disconnect ") + reason);
  Json reply{{"ok", true}, {"phase", "disconnected"}, {"tunnel_running", false}};
  co_return replyMap(reply);
}

// Members are built in declaration order, so the environment, files, process and readiness exist
// before `parent` takes them. The backend factory keeps `this` and `parts`, which is why `parts`
// must outlive this object.
WindowsIpcTunnelSide::WindowsIpcTunnelSide(ControllerParts& parts)
    : service(parts.clock, parts.trace),
      parent(WindowsServiceSeams{parts.sc, parts.clock, environment, files, process, parts.ringLog, readiness,
                                 PathStyle::windows}),
      native([this, &parts] { return std::make_unique<WindowsVpnIpcBackend>(service, parent, parts.adminBypass); },
             parts.ringLog, parts.events) {}

// --- harness ----------------------------------------------------------------------------------

namespace {

// The façade owns its backend; the harness keeps the fake.
class BorrowedBackend final : public VpnPlatformBackend {
 public:
  explicit BorrowedBackend(FakeTunnel& tunnel) : tunnel_(tunnel) {}
  QString backendName() const override { return tunnel_.backendName(); }
  QCoro::Task<void> ensureInitialized() override { return tunnel_.ensureInitialized(); }
  QCoro::Task<void> startWithProfile(VpnProfile profile) override {
    return tunnel_.startWithProfile(std::move(profile));
  }
  QCoro::Task<void> stop(bool force, QString reason) override { return tunnel_.stop(force, std::move(reason)); }
  QCoro::Task<std::optional<Json>> queryStatus() override { return tunnel_.queryStatus(); }
  QCoro::Task<void> refreshStageFromNative() override { return tunnel_.refreshStageFromNative(); }
  QCoro::Task<TunnelStage> currentStage() override { return tunnel_.currentStage(); }
  TunnelStageStream& stageStream() override { return tunnel_.stageStream(); }

 private:
  FakeTunnel& tunnel_;
};

// Must equal the program path given to the WindowsScRunner in ControllerParts, or its commands
// miss the handler registered below.
const QString kScProgram = QStringLiteral("/standin/sc");

// A service pending deletion still reports RUNNING; only the added FLAGS line tells the two apart.
QString scRunning(const QString& name, bool deletePending) {
  QString out =
      QStringLiteral("SERVICE_NAME: ") + name + QStringLiteral("\r\n        STATE              : 4  RUNNING\r\n");
  if (deletePending) out += QStringLiteral("        FLAGS              : DELETE_PENDING\r\n");
  return out;
}

QString scMissing() {
  return QStringLiteral(
      "[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an "
      "installed service.\r\n");
}

}  // namespace

// The latency is copied into the three fakes once; a test can change each one later on its own.
// The handler reads the tunnel at the time of the call, so `sc` answers follow starts, stops and
// the passing of time.
ControllerParts::ControllerParts(platform::Scheduler& scheduler, std::chrono::milliseconds latency)
    : clock(scheduler), native([this] { return std::make_unique<BorrowedBackend>(tunnel); }, ringLog, events) {
  tunnel.latency = latency;
  probe.latency = latency;
  profileApi->latency = latency;
  commands.handle(kScProgram, [this](const platform::FakeCommandRunner::Call& call) {
    // The second argument is the service name. Names other than the active tunnel's are reported
    // as running.
    const QString name = call.args.value(1);
    QString out;
    if (name == QString::fromLatin1(kActiveTunnelServiceName)) {
      // The pending deletion shows only once the tunnel is down; while it runs, the same setting
      // gives a plain RUNNING answer.
      out = tunnel.activeServicePresent() ? scRunning(name, tunnel.activeServiceDeletePending && !tunnel.isRunning())
                                          : scMissing();
    } else {
      out = scRunning(name, false);
    }
    // The exit code is 0 even for a missing service, so that case has to be recognised from the
    // 1060 in the output.
    return platform::CommandResult::finished(0, out.toUtf8());
  });
  // Gives the controller a stored credential by default; a test for a signed-out user has to
  // remove it.
  secrets.seed(QString::fromLatin1(AuthTokenStore::kCredentialName), QStringLiteral("token-1"));
}

VpnConnectionControllerSeams ControllerParts::deps() { return deps(native, activeServiceWait, probe.function()); }

VpnConnectionControllerSeams ControllerParts::deps(NativeVpnService& nativeService,
                                                   WindowsActiveServiceWait& serviceWait,
                                                   VpnConnectivityProbe connectivityProbe) {
  // Designated initialisers must follow the declaration order of the struct's fields, so a new
  // collaborator goes in at its matching place.
  return VpnConnectionControllerSeams{
      .native = nativeService,
      .activeServiceWait = serviceWait,
      .probe = std::move(connectivityProbe),
      .deviceIdentity = deviceIdentity,
      .recentProfiles = recentProfiles,
      .stableSessionPrefs = stablePrefs,
      .recorder = recorder,
      .ringLog = ringLog,
      .events = events,
      .nodeSwitch = nodeSwitch,
      .adminBypass = adminBypass,
      .scheduler = clock,
      .clientNetworkRegion = ClientNetworkRegion::unknown,
  };
}

// Asks the store itself rather than stablePrefs, so it tells whether the mark was really written.
bool ControllerParts::stablePrefsMarked() const {
  return stablePreferences.contains(QStringLiteral("velmora_vpn_had_stable_probe_v1"));
}

ControllerHarness::ControllerHarness(std::chrono::milliseconds latency, TunnelSide side)
    : ControllerParts(scheduler, latency) {
  scheduler.run(deviceIdentity.init());
  container_.emplace();
  if (side == TunnelSide::windowsIpc) {
    // windowsIpc_ is declared before container_ and so is destroyed after it, which keeps this
    // side alive as long as the controller that uses it.
    windowsIpc_ = std::make_unique<WindowsIpcTunnelSide>(*this);
    overrideController(container(), deps(windowsIpc_->native, activeServiceWait, probe.function()), environment);
  } else {
    overrideController(container(), deps(), environment);
  }
  subscription_ = container().listen(
      vpnConnectionControllerProvider, [this](const std::optional<VpnUiState>&, const VpnUiState& next) {
        // Stored and traced together, so a state can be ordered against the fakes' calls. A state
        // without a message is traced with an empty text after the phase.
        published_.push_back({elapsedMs(), next});
        trace.add(QStringLiteral("state ") + nameOf(next.phase) + u' ' + next.message.value_or(QString()));
      });
  container().read(vpnConnectionControllerProvider);
}

// Afterwards container(), controller() and state() must not be called, since container_ is empty.
// The trace, the fakes and published() stay readable.
void ControllerHarness::destroyController() {
  subscription_.close();
  container_.reset();
}

// The listener writes to published_, which is destroyed before container_, so it is cut off first.
ControllerHarness::~ControllerHarness() {
  // Tasks still waiting end with the controller; run what is queued before the fakes go.
  subscription_.close();
}

VpnConnectionController& ControllerHarness::controller() {
  return container().notifier(vpnConnectionControllerProvider);
}

VpnUiState ControllerHarness::state() { return container().read(vpnConnectionControllerProvider); }

// Only neighbours are folded: connecting, connecting, connected gives two names, but connected,
// failed, connected keeps all three.
QStringList ControllerHarness::phases() const {
  QStringList out;
  for (const PublishedState& p : published_) {
    const QString name = nameOf(p.state.phase);
    if (out.isEmpty() || out.back() != name) out << name;
  }
  return out;
}

QStringList ControllerHarness::messages() const {
  QStringList out;
  for (const PublishedState& p : published_) {
    // The marker keeps a state without a message distinct from one whose message is empty.
    const QString message = p.state.message.value_or(QStringLiteral("<none>"));
    if (out.isEmpty() || out.back() != message) out << message;
  }
  return out;
}

// QCoro tasks start eagerly, so the coroutine has already run to its first suspension when it
// arrives here.
void ControllerHarness::start(QCoro::Task<void> task) { running_.push_back(std::move(task)); }

void ControllerHarness::finish(std::chrono::milliseconds limit) {
  // Taken out before running, so a task started meanwhile lands in a fresh list and waits for the
  // next finish().
  std::vector<QCoro::Task<void>> tasks = std::move(running_);
  running_.clear();
  scheduler.run(platform::whenAll(std::move(tasks)), limit);
}

void ControllerHarness::run(QCoro::Task<void> task, std::chrono::milliseconds limit) { scheduler.run(task, limit); }

bool ControllerHarness::runBool(QCoro::Task<bool> task, std::chrono::milliseconds limit) {
  return scheduler.run(task, limit);
}

void ControllerHarness::connectTo(const NodeInfo& n) {
  // Stays selected after the set-up, so a later reconnect finds the same node.
  environment.selected = n;
  run(controller().connect(n));
  // A failed ASSERT returns from this function only; the calling test goes on, with the published
  // states kept.
  ASSERT_EQ(state().phase, VpnConnectionPhase::connected) << state().message.value_or(QString()).toStdString();
  clearPublished();
}

}  // namespace brisvale::testing
