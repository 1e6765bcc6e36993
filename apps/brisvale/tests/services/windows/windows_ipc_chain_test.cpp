// The whole road on this machine: NativeVpnService -> IPC backend -> application channel -> the
// embedding's messenger -> the real plug-in library -> the POSIX pipe -> the tunnel-service
// simulator, with the devstack `sc` run as a process. Real scheduler, waits scaled down.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/async/real_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/core/error_text.h"
#include "platform/embedding/testing/headless_embedding_host.h"
#include "platform/system/process_command_runner.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_vpn_ipc_backend.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "tarnwick_windows_vpn/src/method_channel_tarnwick_windows_vpn.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"
#include "windows_service_test_support.h"

namespace brisvale {

using platform::nameOf;

namespace {

using devstack::ServiceState;
using devstack::StartBehaviour;
using devstack::TransportFailure;
using platform::Json;

// A 15 s wait lasts 750 ms, a 250 ms step 12.5 ms.
constexpr double kTimeScale = 0.05;

VpnProfile profile() { return testing::sampleProfile(); }

// A test calls start() before it uses the pointers below, as SetUp only prepares the directories
// and the environment. It then drives the service and reads the simulator's records to see what
// reached the pipe.
class IpcChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ::setenv("BRISVALE_PIPE_DIR", (dir_.path() + "/pipes").toUtf8().constData(), 1);
    // An installation under PROGRAMFILES, laid out as on Windows.
    const QString serviceDir = dir_.path() + "/pf/Tarnwick/service";
    ASSERT_TRUE(QDir().mkpath(serviceDir));
    // An empty file is enough: opening it for writing creates it, and the tests expect only its
    // path and the installer mode in the readiness map.
    QFile exe(serviceDir + "/TarnwickVpnService.exe");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    ::setenv("PROGRAMFILES", (dir_.path() + "/pf").toUtf8().constData(), 1);
  }

  // GoogleTest also runs this after a fatal failure in SetUp, when the pointers are still null;
  // resetting a null pointer does nothing.
  void TearDown() override {
    service_.reset();  // before the parts it borrows
    parent_.reset();
    client_.reset();
    host_.reset();  // the plug-in goes before the pipe's server
    sim_.reset();
  }

  // The pipe bound the plug-in is given: one an answered exchange never reaches on a loaded
  // machine, and a short one for a service that never answers.
  static constexpr const char* kAnsweredPipeBoundMs = "5000";
  static constexpr const char* kShortPipeBoundMs = "300";

  // Builds the chain from its far end: simulator, host with the plug-in, channel client, parent
  // service and last the service under test. The pipe bound is a plug-in setting that goes into
  // the host's options, so a test has to choose it here, before the plug-in is loaded.
  void start(ServiceState initial = ServiceState::Running, const char* pipeBoundMs = kAnsweredPipeBoundMs) {
    devstack::TunnelServiceSimulator::Options options;
    options.initialState = initial;
    options.controlSocket = true;  // the `sc` stand-in asks the simulator over it
    sim_ = std::make_unique<devstack::TunnelServiceSimulator>(options);
    std::string error;
    ASSERT_TRUE(sim_->start(&error)) << error;
    platform::HeadlessEmbeddingHostOptions hostOptions;
    hostOptions.pluginSettings["tarnwick_windows_vpn.pipe_io_bound_ms"] = pipeBoundMs;
    host_ = std::make_unique<platform::HeadlessEmbeddingHost>(hostOptions);
    QString loadError;
    ASSERT_TRUE(host_->loadPlugin(QStringLiteral(TARNWICK_PLUGIN_LIBRARY),
                                  "TarnwickWindowsVpnPluginCApiRegisterWithRegistrar", &loadError))
        << loadError.toStdString();
    client_ =
        std::make_unique<tarnwick_windows_vpn::MethodChannelTarnwickWindowsVpn>(host_->embedding().appMessenger());
    parent_ = std::make_unique<WindowsVpnParentService>(
        WindowsServiceSeams{sc_, scheduler_, environment_, files_, process_, log_, readiness_});
    // The service is given a factory and owns the backend it makes. backend_ is only a borrowed
    // view of it, null until the factory has run and no longer valid once service_ is reset.
    service_ = std::make_unique<NativeVpnService>(
        [this] {
          auto made = std::make_unique<WindowsVpnIpcBackend>(*client_, *parent_, adminBypass_);
          backend_ = made.get();
          return made;
        },
        log_, events_);
  }

  template <typename T>
  T wait(QCoro::Task<T> task) {
    // A failure of the task comes out as an exception, which makes a bare wait() a check that the
    // call succeeded. The bound of 30 s is far above the scaled waits.
    return platform::waitForTask(task, std::chrono::seconds(30));
  }
  // Turns the outcome into a value: the exception the task ended with, or null if it succeeded.
  // The task's own result is dropped.
  template <typename T>
  std::exception_ptr failureOf(QCoro::Task<T> task) {
    try {
      wait(std::move(task));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }
  // Gets the typed failure back by rethrowing, so the pointer must not be null. Another exception
  // marks the test as failed without ending it, and a service-missing failure is returned so that
  // the caller still has a value to go on with.
  static WindowsVpnIpcFailure ipcFailure(const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const WindowsVpnIpcFailure& failure) {
      return failure;
    } catch (...) {
      ADD_FAILURE() << "not a runtime failure: " << platform::describeError(error).toStdString();
    }
    return WindowsVpnIpcFailure::serviceMissing();
  }

  // The operations are in the order the simulator recorded them. Readiness probes are among them
  // and show as "status", just like real status queries.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const devstack::PipeExchange& e : sim_->exchanges()) out.push_back(e.op);
    return out;
  }
  Json readinessMap() const { return readiness_.snapshotFields().value_or(Json()); }

  // Members are built from top to bottom and destroyed in reverse, and some are constructed from
  // ones above them: sc_ from the command runner, adminBypass_ from the log. A part must stay
  // above those that borrow it.
  QTemporaryDir dir_;
  platform::RealScheduler scheduler_{kTimeScale};
  platform::ProcessCommandRunner commands_;  // commands on real time, bounded at 30 s
  WindowsScRunner sc_{commands_, QStringLiteral(DEVSTACK_SC_EXE)};
  platform::SystemEnvironment environment_;
  platform::LocalFileSystem files_;
  platform::SystemProcessInfo process_;
  DiagnosticRingLog log_;
  WindowsVpnConnectDiagnostics readiness_;
  WindowsAdminBypassDiagnostics adminBypass_{log_};
  DiagnosticEvents events_;
  std::unique_ptr<devstack::TunnelServiceSimulator> sim_;
  std::unique_ptr<platform::HeadlessEmbeddingHost> host_;
  std::unique_ptr<tarnwick_windows_vpn::MethodChannelTarnwickWindowsVpn> client_;
  std::unique_ptr<WindowsVpnParentService> parent_;
  std::unique_ptr<NativeVpnService> service_;
  WindowsVpnIpcBackend* backend_ = nullptr;
};

TEST_F(IpcChainTest, RegistersOnceAndConnectsWithTheProfileFields) {
  start();
  const Json status = wait(service_->queryStatus()).value();
  EXPECT_EQ(status["ok"], true);
  EXPECT_EQ(status["plugin_stage"], "disconnected");
  EXPECT_EQ(status["unified_state"], "idle");
  wait(service_->queryStatus());
  wait(service_->startWithProfile(profile()));

  // Two status queries and a connect share one registration, and the backend holds the same nonce
  // that the simulator was given.
  ASSERT_EQ(sim_->registeredNonces().size(), 1u);
  const std::string nonce = sim_->registeredNonces()[0];
  EXPECT_EQ(backend_->sessionNonce().value_or(QString()).toStdString(), nonce);
  // The first query initialises (a check, the registration), then each status and the connect
  // has its own check with its probe.
  EXPECT_EQ(ops(), (std::vector<std::string>{"status", "register_session", "status", "status", "status", "status",
                                             "status", "connect"}));
  // One `sc` query a check: one for the initialisation, two for the status queries and one for the
  // connect make 4.
  EXPECT_EQ(sim_->scQueryCount(devstack::kServiceName), 4);
  // The whole request is compared as text, so the key order counts. The port travels as text, and
  // the quotes in the display name are escaped while its other characters stay as UTF-8.
  EXPECT_EQ(
      sim_->exchanges().back().request,
      R"({"v":1,"op":"connect","session_nonce":")" + nonce +
          R"(","node_id":"node-7","device_id":"dev-1","address_cidr":"10.8.0.2/32","endpoint_host":"vpn.example",)"
          R"("server_public_key":"SPK=","client_private_key":"CPK=","client_public_key":"CPUB=",)"
          R"("pre_shared_key":"PSK=","display_name":"东京 \"1\"","endpoint_port":"51820",)"
          R"("dns_csv":"192.0.2.53, 192.0.2.54","allowed_ips_csv":"0.0.0.0/0, ::/0"})");
  // The count and the inv number in the log line agree: both are 1 after the first connect.
  EXPECT_EQ(service_->startWithProfileInvocations(), 1);
  EXPECT_TRUE(log_.snapshotLines().last().endsWith("[startVpn] success node=node-7 inv=1"));
  EXPECT_TRUE(sim_->tunnelRunning());

  const Json ready = readinessMap();
  EXPECT_EQ(ready["is_installer_mode"], true);
  EXPECT_EQ(ready["service_exe_path"], (dir_.path() + "/pf/Tarnwick/service/TarnwickVpnService.exe").toStdString());
  EXPECT_EQ(ready["service_status_before_connect"], "running");
  EXPECT_EQ(ready["pipe_available"], true);
  // The number after pipe_ms= is measured and varies, so only the text before it and the end of
  // the line are checked.
  EXPECT_TRUE(log_.snapshotLines().first().contains("[windows_parent_service] ready status=running pipe_ms="));
  EXPECT_TRUE(log_.snapshotLines().first().endsWith(" installer=true"));
}

TEST_F(IpcChainTest, EveryReplyPhaseIsItsStage) {
  start();
  // Initialises first, which uses up that check and the registration. In the loop a stage query
  // then costs exactly two exchanges, the probe and the status.
  wait(service_->queryStatus());
  // A phase that isn't known falls back to disconnected. Case counts, so "Connected" isn't known,
  // and neither is "preparing": that is the stage's name, while its phase is "prepare".
  const std::vector<std::pair<std::string, TunnelStage>> rows = {
      {R"({"ok":true,"phase":"connected"})", TunnelStage::connected},
      {R"({"ok":true,"phase":"connecting"})", TunnelStage::connecting},
      {R"({"ok":true,"phase":"disconnecting"})", TunnelStage::disconnecting},
      {R"({"ok":true,"phase":"disconnected"})", TunnelStage::disconnected},
      {R"({"ok":true,"phase":"wait_connection"})", TunnelStage::waitingConnection},
      {R"({"ok":true,"phase":"authenticating"})", TunnelStage::authenticating},
      {R"({"ok":true,"phase":"reconnect"})", TunnelStage::reconnect},
      {R"({"ok":true,"phase":"no_connection"})", TunnelStage::noConnection},
      {R"({"ok":true,"phase":"prepare"})", TunnelStage::preparing},
      {R"({"ok":true,"phase":"denied"})", TunnelStage::denied},
      {R"({"ok":true,"phase":"exiting"})", TunnelStage::exiting},
      {R"({"ok":true,"phase":"Connected"})", TunnelStage::disconnected},
      {R"({"ok":true,"phase":"preparing"})", TunnelStage::disconnected},
      {R"({"ok":true})", TunnelStage::disconnected},
      // Written with blanks the plug-in finds no phase, the decoded reply does.
      {R"({"ok":true, "phase": "connected"})", TunnelStage::connected},
  };
  for (const auto& [reply, stage] : rows) {
    // Replies are used in the order they were queued, one for each exchange. The probe's must come
    // first, or the row's phase would be spent on the readiness check.
    sim_->queueRawReply(R"({"ok":true})");  // the readiness probe
    sim_->queueRawReply(reply);
    EXPECT_EQ(wait(service_->currentStage()), stage) << reply;
  }
}

TEST_F(IpcChainTest, StageStreamCarriesConnectingThenTheReplysStages) {
  start();
  QObject context;
  // Delivery is queued to the context object, so a stage reaches the list only when the event loop
  // runs, not during the publishing call.
  auto subscribe = [&](std::vector<std::string>& seen) {
    QObject::connect(
        &service_->stageStream(), &TunnelStageStream::stagePublished, &context,
        [&seen](TunnelStage stage) { seen.push_back(nameOf(stage).toStdString()); }, Qt::QueuedConnection);
  };
  std::vector<std::string> early;
  std::vector<std::string> late;
  subscribe(early);
  // The connect reply takes "prepare", the probe of the later refresh "authenticating" and its
  // status "connected". What the probe sees isn't published, so authenticating is in neither list.
  sim_->setConnectStages({"prepare", "authenticating", "connected"});
  wait(service_->startWithProfile(profile()));
  // The stream doesn't replay: this subscriber joins after connecting and preparing were published
  // and gets only what follows.
  subscribe(late);
  wait(service_->refreshStageFromNative());  // the probe moves the service one stage on, the status another
  // Hands out deliveries that are still queued; without it the last stage could be missing from
  // the lists.
  QCoreApplication::processEvents();
  // The first status query published "disconnected" before the connect.
  EXPECT_EQ(early, (std::vector<std::string>{"connecting", "preparing", "connected"}));
  EXPECT_EQ(late, std::vector<std::string>{"connected"});
}

TEST_F(IpcChainTest, StopSendsTheCombinedReasonsWithoutChecks) {
  start();
  wait(service_->startWithProfile(profile()));
  // Drops the exchanges and `sc` queries of the connect, so the counts below belong to the stops
  // alone.
  sim_->clearRecords();
  struct Row {
    const char* reason;
    bool force;
    const char* sent;
  };
  // Force is appended as ":force" even to a reason that already ends in _force, so
  // reconnect_node-9_force is sent as reconnect_node-9_force:force.
  const Row rows[] = {
      {"user_action", false, "user_action"},
      {"user_action", true, "user_action:force"},
      {"reconnect_node-9_force", true, "reconnect_node-9_force:force"},
      {"user_switch_force_retry", true, "user_switch_force_retry:force"},
  };
  for (const Row& row : rows) wait(service_->stop(QString::fromLatin1(row.reason), row.force));
  std::vector<std::string> expected;
  for (const Row& row : rows) expected.push_back(row.sent);
  EXPECT_EQ(sim_->disconnectReasons(), expected);
  EXPECT_EQ(ops(), std::vector<std::string>(4, "disconnect"));
  EXPECT_EQ(sim_->scQueryCount(devstack::kServiceName), 0);
  EXPECT_EQ(service_->stopVpnInvocations(), 4);
  // The event slot keeps the combined text of the last stop, while the log line has the bare
  // reason with force as a field of its own; inv=3 is the third row.
  EXPECT_EQ(events_.slot(DiagnosticEvents::Slot::lastStopVpn)["reason"], "user_switch_force_retry:force");
  EXPECT_EQ(log_.snapshotLines().filter("[stopVpn] reason=reconnect_node-9_force force=true inv=3").size(), 1);
  EXPECT_FALSE(sim_->tunnelRunning());
}

TEST_F(IpcChainTest, StopAsTheFirstCallNeitherChecksNorRegisters) {
  start();
  // The pipe is out of reach before the first call is made. As wait() rethrows failures, the stop
  // getting past it shows that this one was swallowed.
  sim_->setTransportFailure(TransportFailure::NoPipe);
  wait(service_->stop(QStringLiteral("user_action"), true));  // the unreachable service is no error
  EXPECT_EQ(sim_->scQueryCount(devstack::kServiceName), 0);
  EXPECT_TRUE(sim_->registeredNonces().empty());
  EXPECT_FALSE(service_->isInitialized());
}

TEST_F(IpcChainTest, StoppedServiceIsStarted) {
  start(ServiceState::Stopped);
  sim_->setStartBehaviour(StartBehaviour::Accept, 2);
  wait(service_->queryStatus());
  // The readiness map holds only the last check. The query ran two, one for the initialisation and
  // one for the status itself, so the "stopped" found by the first has been overwritten.
  const Json ready = readinessMap();
  EXPECT_EQ(ready["service_installed"], true);
  EXPECT_EQ(ready["service_status_before_connect"], "running");  // the second check found it running
  ASSERT_EQ(sim_->registeredNonces().size(), 1u);
  // The first check started it: a query, the start, then queries until it ran.
  EXPECT_GE(sim_->scQueryCount(devstack::kServiceName), 4);
}

TEST_F(IpcChainTest, StoppedServiceStartedRecordsTheStart) {
  start(ServiceState::Stopped);
  sim_->setStartBehaviour(StartBehaviour::Accept, 2);
  // Runs a single check directly, with the probe passed in as a callback, so no later check
  // overwrites the record of the start.
  wait(parent_->ensureReadyForIpc([this]() { return client_->status(); }));
  const Json ready = readinessMap();
  EXPECT_EQ(ready["service_status_before_connect"], "stopped");
  EXPECT_EQ(ready["service_start_attempted"], true);
  EXPECT_EQ(ready["service_status_after_start"], "running");
  EXPECT_EQ(ready["pipe_available"], true);
  EXPECT_TRUE(ready["service_start_error"].is_null());
}

struct FailureCase {
  const char* name;
  // Applied to the running simulator after start(); null where the initial state alone brings
  // about the failure.
  std::function<void(devstack::TunnelServiceSimulator&)> setUp;
  ServiceState initial;
  const char* code;
  const char* detailOrError;   // the text after the code
  const char* firstLine;       // of the user text
  bool neverAnswered = false;  // the pipe's exchanges end by the short bound
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so the parameter comes in through the interface class
// instead of TestWithParam.
class ChainFailureTest : public IpcChainTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChainFailureTest, StatusAndConnectFailWithTheRuntimeFailure) {
  const FailureCase& c = GetParam();
  // The case that never answers has to pick the short bound now, before the plug-in is loaded;
  // with the other one a single probe could hold for up to 5 s.
  start(c.initial, c.neverAnswered ? kShortPipeBoundMs : kAnsweredPipeBoundMs);
  if (c.setUp) c.setUp(*sim_);
  const WindowsVpnIpcFailure failure = ipcFailure(failureOf(service_->queryStatus()));
  EXPECT_EQ(failure.code(), QString::fromLatin1(c.code));
  // The text is the code, a colon and the detail. For not_installed the detail is the whole user
  // text, for the other cases a short phrase such as pipe_unavailable.
  EXPECT_EQ(failure.toString(), QString::fromLatin1(c.code) + ": " + QString::fromUtf8(c.detailOrError));
  EXPECT_TRUE(failure.userMessage().startsWith(QString::fromUtf8(c.firstLine))) << failure.userMessage().toStdString();
  EXPECT_TRUE(failure.userMessage().endsWith(QStringLiteral("错误码：") + failure.code()));
  // The check comes before the registration, so a failed one leaves no nonce behind and the
  // service uninitialised.
  EXPECT_TRUE(sim_->registeredNonces().empty());
  EXPECT_FALSE(service_->isInitialized());

  // A connect fails the same way and counts; nothing is connected.
  EXPECT_EQ(ipcFailure(failureOf(service_->startWithProfile(profile()))).code(), failure.code());
  // The status query doesn't add to this count, and the connect does although it failed before its
  // request was sent.
  EXPECT_EQ(service_->startWithProfileInvocations(), 1);
  for (const devstack::PipeExchange& e : sim_->exchanges()) EXPECT_NE(e.op, "connect");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ChainFailureTest,
    ::testing::Values(
        FailureCase{
            "not_installed", nullptr, ServiceState::NotInstalled, "W-RUNTIME-SERVICE-MISSING",
            "VPN 后台服务未安装\n未找到 TarnwickVpnTunnel 服务。\n建议：请重新安装 Windows 版，或运行安装器修复。\n"
            "错误码：W-RUNTIME-SERVICE-MISSING",
            "VPN 后台服务未安装"},
        FailureCase{"start_refused", [](auto& sim) { sim.setStartBehaviour(StartBehaviour::Refuse); },
                    ServiceState::Stopped, "W-RUNTIME-SERVICE-START-FAILED", "sc start failed", "VPN 后台服务启动失败"},
        FailureCase{"never_running", [](auto& sim) { sim.setStartBehaviour(StartBehaviour::NeverRuns); },
                    ServiceState::Stopped, "W-RUNTIME-SERVICE-START-FAILED", "service did not reach running",
                    "VPN 后台服务启动失败"},
        FailureCase{"no_pipe", [](auto& sim) { sim.setTransportFailure(TransportFailure::NoPipe); },
                    ServiceState::Running, "W-RUNTIME-IPC-UNAVAILABLE", "pipe_unavailable", "无法连接 VPN 后台服务"},
        FailureCase{"busy_pipe", [](auto& sim) { sim.setTransportFailure(TransportFailure::Busy); },
                    ServiceState::Running, "W-RUNTIME-IPC-UNAVAILABLE", "pipe_unavailable", "无法连接 VPN 后台服务"},
        FailureCase{"never_answers", [](auto& sim) { sim.setTransportFailure(TransportFailure::NeverAnswer); },
                    ServiceState::Running, "W-RUNTIME-IPC-UNAVAILABLE", "pipe_unavailable", "无法连接 VPN 后台服务",
                    true},
        FailureCase{"garbage", [](auto& sim) { sim.setTransportFailure(TransportFailure::Garbage); },
                    ServiceState::Running, "W-RUNTIME-IPC-UNAVAILABLE", "pipe_unavailable", "无法连接 VPN 后台服务"},
        FailureCase{"ok_with_a_blank",
                    [](auto& sim) {
                      // The blank in "ok": true keeps the probe from counting as ready. Probes are
                      // repeated during the pipe wait, for the status query and again for the
                      // connect, so the queue has to be long: once it ran out, the simulator's own
                      // reply would let the check pass.
                      for (int i = 0; i < 200; ++i) sim.queueRawReply(R"({"ok": true, "phase": "disconnected"})");
                    },
                    ServiceState::Running, "W-RUNTIME-IPC-UNAVAILABLE", "pipe_unavailable", "无法连接 VPN 后台服务"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IpcChainTest, PipeWaitTakesTheWholeTenSeconds) {
  start();
  sim_->setTransportFailure(TransportFailure::NoPipe);
  // The kind of failure is covered by the no_pipe case; this test reads only the record that the
  // check leaves behind.
  failureOf(service_->queryStatus());
  const Json ready = readinessMap();
  EXPECT_EQ(ready["service_status_after_start"], "running");
  EXPECT_EQ(ready["pipe_wait_attempted"], true);
  EXPECT_EQ(ready["pipe_available"], false);
  EXPECT_EQ(ready["ipc_error"], "pipe_unavailable");
  // Counted in the scheduler's time, where 10 s take about 500 ms of real time (10000 × 0.05). The
  // upper bound leaves as much again for a slow machine.
  EXPECT_GE(ready["pipe_wait_ms"].get<qint64>(), 10000);
  EXPECT_LT(ready["pipe_wait_ms"].get<qint64>(), 20000);
}

TEST_F(IpcChainTest, RefusedConnectsAreStateErrorsWithTheServiceText) {
  start();
  struct Row {
    devstack::ConnectOutcome outcome;
    const char* message;
    const char* text;
  };
  // The service's message wins, then its error code, then a fixed text: ErrorOnly gives
  // tunnel_start_failed, ErrorAndMessage gives "wintun busy", and Bare, with neither, gives
  // "connect failed".
  const Row rows[] = {
      {devstack::ConnectOutcome::Denied, "no permission", "no permission"},
      {devstack::ConnectOutcome::ErrorOnly, "", "tunnel_start_failed"},
      {devstack::ConnectOutcome::ErrorAndMessage, "wintun busy", "wintun busy"},
      {devstack::ConnectOutcome::Bare, "", "connect failed"},
  };
  for (const Row& row : rows) {
    sim_->setConnectOutcome(row.outcome, row.message);
    const std::exception_ptr error = failureOf(service_->startWithProfile(profile()));
    // A refusal from a service that did answer is a StateError, so callers can tell it from the
    // runtime failures by type.
    EXPECT_THROW(std::rethrow_exception(error), StateError) << row.text;
    EXPECT_EQ(platform::describeError(error), QString::fromLatin1(row.text));
  }
  // Unlike the refusals above, this outcome becomes the runtime failure, with the same texts as
  // when the readiness check can't reach the pipe.
  sim_->setConnectOutcome(devstack::ConnectOutcome::PipeUnavailable);
  const WindowsVpnIpcFailure failure = ipcFailure(failureOf(service_->startWithProfile(profile())));
  EXPECT_EQ(failure.toString(), "W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable");
  EXPECT_EQ(failure.userMessage(), WindowsVpnIpcFailure::ipcUnavailable().userMessage());
  // Four refusals and the unavailable pipe make 5: failed connects are counted but write no
  // [startVpn] line.
  EXPECT_EQ(service_->startWithProfileInvocations(), 5);
  EXPECT_TRUE(log_.snapshotLines().filter("[startVpn]").isEmpty());
}

TEST_F(IpcChainTest, SafeModeOfTheLastConnect) {
  start();
  sim_->setAdminBypass(true);
  sim_->setSafeMode(devstack::SafeMode::On);
  wait(service_->startWithProfile(profile()));
  EXPECT_TRUE(adminBypass_.isLastConnectSafeMode());
  EXPECT_FALSE(log_.snapshotLines().filter("[poc_route_guard] event=connect effective=true").isEmpty());
  EXPECT_FALSE(log_.snapshotLines()
                   .filter("[admin_bypass] event=connect enabled=true applied=true ready_before=true")
                   .isEmpty());
  wait(service_->stop(QStringLiteral("user_action")));
  EXPECT_TRUE(adminBypass_.isLastConnectSafeMode());  // a disconnect reply does not change it
  EXPECT_FALSE(log_.snapshotLines().filter("[admin_bypass] event=disconnect").isEmpty());

  // The guard now says "true" as text, not as the boolean, so the connect isn't taken for safe
  // mode. The report field still carries the text as sent, and the safe-mode keys are left out.
  sim_->setSafeMode(devstack::SafeMode::OnAsText);
  wait(service_->startWithProfile(profile()));
  EXPECT_FALSE(adminBypass_.isLastConnectSafeMode());
  const Json fields = adminBypass_.snapshotFields(wait(service_->queryStatus())).value();
  EXPECT_EQ(fields["poc_effective_disable_default_route"], "true");
  EXPECT_EQ(fields["admin_bypass_selected_ips"], Json::array({"203.0.113.10"}));
  EXPECT_FALSE(fields.contains("poc_safe_mode"));
}

TEST_F(IpcChainTest, MissingScIsTheCommandsError) {
  start();
  // Declared before the parent service that borrows it. That service writes to the fixture's
  // readiness_, so readinessMap() below shows the record of this check.
  WindowsScRunner missing(commands_, dir_.path() + "/no-such-sc");
  WindowsVpnParentService parent(
      WindowsServiceSeams{missing, scheduler_, environment_, files_, process_, log_, readiness_});
  const std::exception_ptr error = failureOf(parent.ensureReadyForIpc([this]() { return client_->status(); }));
  // Without the command the state of the service can't be learned, so the check ends in the
  // command's own error, not in a runtime failure. It never gets as far as the probe, and the list
  // of exchanges stays empty.
  EXPECT_THROW(std::rethrow_exception(error), WindowsCommandError);
  EXPECT_TRUE(platform::describeError(error).startsWith("sc query TarnwickVpnTunnel failed: "))
      << platform::describeError(error).toStdString();
  EXPECT_EQ(readinessMap()["ipc_error"], platform::describeError(error).toStdString());
  EXPECT_TRUE(sim_->exchanges().empty());
}

}  // namespace
}  // namespace brisvale
