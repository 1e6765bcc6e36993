// The IPC backend over a scripted plug-in platform and a scripted `sc`, in virtual time.

#include "services/windows/windows_vpn_ipc_backend.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <deque>
#include <string>
#include <vector>

#include "platform/async/virtual_scheduler.h"
#include "platform/core/error_text.h"
#include "platform/embedding/channel_error.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "services/windows/windows_vpn_ipc_protocol.h"
#include "tarnwick_windows_vpn/src/method_channel_tarnwick_windows_vpn.h"
#include "windows_service_test_support.h"

namespace brisvale {

using platform::allMembers;
using platform::nameOf;
using platform::qualifiedNameOf;

namespace {

using namespace std::chrono_literals;
using platform::ChannelError;
using platform::CommandResult;
using platform::EncodableMap;
using platform::EncodableValue;
using platform::Json;
using tarnwick_windows_vpn::MethodChannelTarnwickWindowsVpn;
using testing::kScProgram;

// The call count compares the whole argument list, so queries for another service name are not
// counted.
const QStringList kQuery{"query", "TarnwickVpnTunnel"};

// The plug-in's reply map for a reply text: "raw", "ok" as the plug-in tests it, "phase" as it
// finds it.
EncodableValue pluginReply(const std::string& raw) {
  // This copies the plug-in's plain text search instead of parsing. `"ok":true` must appear
  // without a blank, and a match inside a nested object counts too.
  EncodableMap map;
  map.append("raw", raw);
  map.append("ok", raw.find("\"ok\":true") != std::string::npos);
  const std::string marker = "\"phase\":\"";
  const auto at = raw.find(marker);
  if (at != std::string::npos) {
    const auto end = raw.find('"', at + marker.size());
    // The marker is 9 characters long, so for `"phase":"denied"` the value starts 9 after the
    // match and runs to the next quotation mark. Without a closing mark the map gets no "phase" at
    // all.
    if (end != std::string::npos) map.append("phase", raw.substr(at + marker.size(), end - at - marker.size()));
  }
  return map;
}

// The platform as the plug-in answers it; replies go through the channel client's reply mapping.
class FakePlatform final : public tarnwick_windows_vpn::TarnwickWindowsVpnPlatform {
 public:
  explicit FakePlatform(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

  QCoro::Task<void> registerSession(QString nonce) override {
    calls.push_back("registerSession " + nonce.toStdString());
    // The nonce is recorded before the failure below, so `registered` counts attempts, not
    // successes.
    registered.push_back(nonce);
    co_await scheduler_.delay(0ms);
    if (failRegistrations > 0) {
      // The counter drops with each refusal, so a value of 1 refuses one registration and lets the
      // next one through.
      --failRegistrations;
      throw ChannelError::error("invalid_args");
    }
  }
  QCoro::Task<Json> status() override {
    calls.push_back("status");
    std::string raw = statusRaw;
    if (!statusQueue.empty()) {
      raw = statusQueue.front();
      // The entry is taken before the await, so calls that overlap would get different replies.
      // Once the queue is empty, `statusRaw` answers again.
      statusQueue.pop_front();
    }
    co_await scheduler_.delay(0ms);
    co_return MethodChannelTarnwickWindowsVpn::mapReply(pluginReply(raw));
  }
  QCoro::Task<Json> connect(Json profile, QString nonce) override {
    calls.push_back("connect " + nonce.toStdString());
    // The profile is kept as it arrived, so a test can compare what a repeated connect sent with
    // what the first one sent.
    profiles.push_back(profile);
    std::string raw = connectRaw;
    if (!connectQueue.empty()) {
      raw = connectQueue.front();
      connectQueue.pop_front();
    }
    co_await scheduler_.delay(0ms);
    co_return MethodChannelTarnwickWindowsVpn::mapReply(pluginReply(raw));
  }
  QCoro::Task<Json> disconnect(QString reason) override {
    calls.push_back("disconnect " + reason.toStdString());
    co_await scheduler_.delay(0ms);
    co_return MethodChannelTarnwickWindowsVpn::mapReply(pluginReply(disconnectRaw));
  }

  // One line per call, the operation and then its argument, across the four methods, so tests can
  // check the order between them.
  std::vector<std::string> calls;
  std::vector<QString> registered;
  std::vector<Json> profiles;
  std::string statusRaw = R"({"ok":true,"phase":"disconnected","tunnel_running":false})";
  std::deque<std::string> statusQueue;  // answered first, in order
  std::string connectRaw = R"({"ok":true,"phase":"connecting"})";
  std::deque<std::string> connectQueue;  // answered first, in order
  std::string disconnectRaw = R"({"ok":true,"phase":"disconnected"})";
  int failRegistrations = 0;

 private:
  platform::Scheduler& scheduler_;
};

VpnProfile fullProfile() { return testing::sampleProfile(); }

// The fakes are a base class and not a member because bases are constructed first: the scheduler,
// the log and the rest exist before the members below are built on them.
class BackendTest : public ::testing::Test, protected testing::FakeServiceSeams {
 protected:
  BackendTest()
      : testing::FakeServiceSeams("C:\\Tarnwick\\brisvale.exe"),
        parent(seams()),
        adminBypass(log),
        backend(platformFake, parent, adminBypass) {
    // The handler reads `parentQuery` at the time of the call, so a test changes the service's
    // state by assigning that member, even after the backend was built.
    commands.handle(kScProgram, [this](const platform::FakeCommandRunner::Call&) { return parentQuery; });
    // Stages are kept by name in the order of publication, repeats included, so tests can tell one
    // announcement from two.
    QObject::connect(&backend.stageStream(), &TunnelStageStream::stagePublished,
                     [this](TunnelStage stage) { stages.push_back(nameOf(stage).toStdString()); });
  }

  template <typename T>
  T run(QCoro::Task<T> task) {
    // Drives the virtual scheduler until the task is done. What the task throws comes out here and
    // fails a test that does not expect it.
    return scheduler.run(task);
  }
  // The text form of what the task threw; empty when it did not.
  template <typename T>
  QString failureOf(QCoro::Task<T> task) {
    try {
      scheduler.run(task);
    } catch (...) {
      // Turning the exception into text lets a test compare type and message at once, for example
      // "ChannelError(invalid_args, )".
      return platform::describeError(std::current_exception());
    }
    return {};
  }
  int scQueries() const { return commands.callCount(kScProgram, kQuery); }

  // Declaration order matters: `backend` is built from the three members above it, so they must
  // stay before it.
  WindowsVpnParentService parent;
  WindowsAdminBypassDiagnostics adminBypass;
  FakePlatform platformFake{scheduler};
  WindowsVpnIpcBackend backend;
  std::vector<std::string> stages;
  CommandResult parentQuery = testing::scRunning();  // every `sc query` of the parent service
};

// ---- stages ----

TEST(TunnelStageTest, PhaseCodesMapExactly) {
  // Some codes differ from the member names, such as "prepare" for `preparing` and
  // "wait_connection" for `waitingConnection`. A text that is no code falls back to
  // `disconnected`.
  const std::vector<std::pair<const char*, TunnelStage>> rows = {
      {"connected", TunnelStage::connected},
      {"connecting", TunnelStage::connecting},
      {"disconnecting", TunnelStage::disconnecting},
      {"disconnected", TunnelStage::disconnected},
      {"wait_connection", TunnelStage::waitingConnection},
      {"authenticating", TunnelStage::authenticating},
      {"reconnect", TunnelStage::reconnect},
      {"no_connection", TunnelStage::noConnection},
      {"prepare", TunnelStage::preparing},
      {"denied", TunnelStage::denied},
      {"exiting", TunnelStage::exiting},
      // Case, member names and empty texts are no codes.
      {"Connected", TunnelStage::disconnected},
      {"preparing", TunnelStage::disconnected},
      {"waitingConnection", TunnelStage::disconnected},
      {"", TunnelStage::disconnected},
  };
  for (const auto& [phase, stage] : rows) {
    EXPECT_EQ(tunnelStageFromPhase(std::optional<QString>(QString::fromLatin1(phase))), stage) << phase;
  }
  // The way out and back must agree for each member. A member missing from the reading side would
  // come back as `disconnected` and fail here, unless it is that member itself.
  for (TunnelStage stage : allMembers<TunnelStage>()) EXPECT_EQ(tunnelStageFromPhase(tunnelStageCode(stage)), stage);
  EXPECT_EQ(tunnelStageFromPhase(std::optional<QString>()), TunnelStage::disconnected);
  // A JSON value that is not text, like a null pointer, takes the same fallback as a missing
  // phase.
  const Json number = 4;
  EXPECT_EQ(tunnelStageFromPhase(&number), TunnelStage::disconnected);
  EXPECT_EQ(tunnelStageFromPhase(static_cast<const Json*>(nullptr)), TunnelStage::disconnected);
  EXPECT_EQ(qualifiedNameOf(TunnelStage::connecting), "TunnelStage.connecting");
  EXPECT_EQ(nameOf(TunnelStage::waitingConnection), "waitingConnection");
}

// ---- protocol ----

TEST(WindowsVpnIpcProtocolTest, TransportMapKeysInOrder) {
  // Comparing the dumped text checks the order of the keys as well as their values.
  EXPECT_EQ(
      WindowsVpnIpcProtocol::profileToTransportMap(fullProfile()).dump(),
      R"({"node_id":"node-7","device_id":"dev-1","address_cidr":"10.8.0.2/32","dns":["192.0.2.53","192.0.2.54"],)"
      R"("allowed_ips":["0.0.0.0/0","::/0"],"endpoint_host":"vpn.example","endpoint_port":51820,)"
      R"("server_public_key":"SPK=","client_private_key":"CPK=","client_public_key":"CPUB=",)"
      R"("persistent_keepalive":25,"display_name":"东京 \"1\"","mtu":1420,"pre_shared_key":"PSK=","routing_mode":"full"})");

  VpnProfile sparse = fullProfile();
  sparse.clientPublicKey = QString();  // set but empty: still sent
  sparse.displayName.reset();
  sparse.mtu.reset();
  // A blank pre-shared key is left out like an unset one, while the empty client public key above
  // is sent. The two optional keys follow different rules.
  sparse.preSharedKey = QStringLiteral(" \t ");
  sparse.routingMode.reset();
  EXPECT_EQ(WindowsVpnIpcProtocol::profileToTransportMap(sparse).dump(),
            R"({"node_id":"node-7","device_id":"dev-1","address_cidr":"10.8.0.2/32","dns":["192.0.2.53","192.0.2.54"],)"
            R"("allowed_ips":["0.0.0.0/0","::/0"],"endpoint_host":"vpn.example","endpoint_port":51820,)"
            R"("server_public_key":"SPK=","client_private_key":"CPK=","client_public_key":"",)"
            R"("persistent_keepalive":25})");
  // Only now does the key go away: being unset drops the client public key, being empty does not.
  sparse.clientPublicKey.reset();
  sparse.preSharedKey.reset();
  EXPECT_FALSE(WindowsVpnIpcProtocol::profileToTransportMap(sparse).contains("client_public_key"));

  const Json request = WindowsVpnIpcProtocol::connectRequest(fullProfile(), "N");
  EXPECT_EQ(request["v"], 1);
  EXPECT_EQ(request["op"], "connect");
  EXPECT_EQ(request["session_nonce"], "N");
  EXPECT_FALSE(WindowsVpnIpcProtocol::containsForbiddenPathKeys(request));
}

TEST(WindowsVpnIpcProtocolTest, ForbiddenPathKeys) {
  // Keys are looked for at the top level and directly inside "profile", whatever their value, null
  // and empty text included. A key one level deeper, the same word as a value, or an array at the
  // top does not count.
  const std::vector<std::pair<const char*, bool>> rows = {
      {R"({"v":1,"config_path":"C:\\x.conf"})", true},
      {R"({"v":1,"profile":{"node_id":"n","wg_quick_config":"[Interface]"}})", true},
      {R"({"profile":{"wgQuickConfig":1}})", true},
      {R"({"profile":{"conf_path":null}})", true},
      {R"({"active_conf":""})", true},
      {R"({"profile":"config_path"})", false},
      {R"({"profile":{"nested":{"config_path":"x"}}})", false},
      {R"({"v":1,"op":"connect","profile":{"node_id":"n"}})", false},
      {R"(["config_path"])", false},
  };
  for (const auto& [text, forbidden] : rows) {
    EXPECT_EQ(WindowsVpnIpcProtocol::containsForbiddenPathKeys(Json::parse(text)), forbidden) << text;
  }
}

// ---- status ----

TEST_F(BackendTest, StatusIsTheEnrichedReplyAndPublishesItsStage) {
  // The plug-in's map holds just "raw", "ok" and "phase", so `tunnel_running` and `node_name` can
  // reach the status only by decoding the raw text.
  platformFake.statusRaw = R"({"ok":true,"phase":"connected","tunnel_running":true,"node_name":"东京"})";
  const Json status = run(backend.queryStatus()).value();
  EXPECT_EQ(status["ok"], true);
  EXPECT_EQ(status["phase"], "connected");
  EXPECT_EQ(status["plugin_stage"], "connected");
  EXPECT_EQ(status["tunnel_running"], true);
  EXPECT_EQ(status["node_name"], "东京");
  // The platform was asked for its status several times, yet one stage was published: the
  // readiness probes do not announce theirs.
  EXPECT_EQ(stages, std::vector<std::string>{"connected"});
  EXPECT_EQ(run(backend.currentStage()), TunnelStage::connected);
}

TEST_F(BackendTest, RepliesThatAreNotObjectsComeAsThePluginGaveThem) {
  // Initialising first leaves one probe per status query, so the two queued replies below meet the
  // probe and the status in that order.
  run(backend.ensureInitialized());
  // The first text is not JSON but has a phase the plug-in's search finds. The second is valid
  // JSON, yet an array, and has no phase.
  for (const std::string raw :
       {std::string("service busy \"phase\":\"connecting\""), std::string(R"([{"ok":true}])")}) {
    platformFake.statusQueue = {platformFake.statusRaw, raw};  // the probe's reply, then the status
    const Json status = run(backend.queryStatus()).value();
    EXPECT_EQ(status.dump(), MethodChannelTarnwickWindowsVpn::mapReply(pluginReply(raw)).dump());
  }
  // The first reply had a phase as the plug-in found it: its stage was published.
  EXPECT_EQ(stages, std::vector<std::string>{"connecting"});
}

TEST_F(BackendTest, FirstStatusChecksTwiceAndRegistersOnceLaterOnesCheckOnce) {
  run(backend.queryStatus());
  // Readiness before the status and inside the initialisation: two sc queries, two probes.
  EXPECT_EQ(scQueries(), 2);
  ASSERT_EQ(platformFake.registered.size(), 1u);
  const QString nonce = platformFake.registered[0];
  // The form of a version 4 UUID in lower case: the third group starts with 4 and the fourth with
  // 8, 9, a or b.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                  .match(nonce)
                  .hasMatch());
  // In order: the probe before the status, the probe inside the initialisation, the registration,
  // and then the status that was asked for.
  EXPECT_EQ(platformFake.calls,
            (std::vector<std::string>{"status", "status", "registerSession " + nonce.toStdString(), "status"}));

  platformFake.calls.clear();
  run(backend.queryStatus());
  EXPECT_EQ(scQueries(), 3);  // one more sc query and two exchanges (probe and status)
  EXPECT_EQ(platformFake.calls, (std::vector<std::string>{"status", "status"}));

  // Connecting must reuse the session from the first status, not register another one.
  run(backend.startWithProfile(fullProfile()));
  EXPECT_EQ(platformFake.calls.back(), "connect " + nonce.toStdString());
  EXPECT_EQ(platformFake.registered.size(), 1u);
  EXPECT_EQ(backend.sessionNonce(), nonce);
}

TEST_F(BackendTest, MissingServiceFailsBeforeAnyChannelCall) {
  parentQuery = testing::scMissing();
  // The part before the first colon is the error code, so the wording after it can change without
  // breaking this test.
  EXPECT_EQ(failureOf(backend.queryStatus()).section(':', 0, 0), "W-RUNTIME-SERVICE-MISSING");
  EXPECT_EQ(failureOf(backend.startWithProfile(fullProfile())).section(':', 0, 0), "W-RUNTIME-SERVICE-MISSING");
  // The `sc` check comes first: with the service absent, not even the probe reaches the platform.
  EXPECT_TRUE(platformFake.calls.empty());
  EXPECT_TRUE(stages.empty());
  EXPECT_FALSE(backend.isInitialized());
}

TEST_F(BackendTest, FailedRegistrationRetriesWithAFreshNonce) {
  platformFake.failRegistrations = 1;
  EXPECT_EQ(failureOf(backend.ensureInitialized()), "ChannelError(invalid_args, )");
  EXPECT_FALSE(backend.isInitialized());
  ASSERT_TRUE(backend.sessionNonce().has_value());  // kept although not registered
  run(backend.ensureInitialized());
  ASSERT_EQ(platformFake.registered.size(), 2u);
  // A nonce whose registration failed is not offered again; the second attempt makes its own, and
  // that is the one the backend keeps.
  EXPECT_NE(platformFake.registered[0], platformFake.registered[1]);
  EXPECT_EQ(backend.sessionNonce(), platformFake.registered[1]);
  EXPECT_TRUE(backend.isInitialized());
}

// ---- connect ----

struct ConnectCase {
  const char* name;
  std::string reply;
  QString error;  // text form; empty: success
  // Whether the failure must be a StateError. When it is false and an error text is set, just the
  // text is checked.
  bool stateError;
  std::vector<std::string> stages;
  bool askedTwice = false;  // refused by the service: asked once more under a fresh session
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

// BackendTest already derives from ::testing::Test, so the parameter comes from the interface
// class; TestWithParam would bring in a second Test base.
class ConnectTest : public BackendTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTest, OutcomeStagesAndRememberedGuard) {
  const ConnectCase& c = GetParam();
  // The remembered guard starts as safe mode, so a reply without a guard must clear it for the
  // check below to pass.
  adminBypass.rememberConnectResponse(Json::object(
      {{"raw", R"({"poc_route_guard":{"effective_disable_default_route":true}})"}}));  // an earlier connect
  platformFake.connectRaw = c.reply;
  // Keeping the exception allows checks on both its text and its type. It stays null on success,
  // which must describe as empty text.
  std::exception_ptr error;
  try {
    run(backend.startWithProfile(fullProfile()));
  } catch (...) {
    error = std::current_exception();
  }
  EXPECT_EQ(platform::describeError(error), c.error);
  if (c.stateError) {
    EXPECT_THROW(std::rethrow_exception(error), StateError);
  }
  // The leading "connecting" is published even when the reply has no phase, so the backend
  // announces it itself. A phase in the reply adds a second entry, and asking again adds no
  // further "connecting".
  EXPECT_EQ(stages, c.stages);
  // Every connect reply replaces the remembered guard, failed ones too.
  EXPECT_EQ(adminBypass.isLastConnectSafeMode(),
            c.reply.find("\"effective_disable_default_route\":true") != std::string::npos);
  // `connectRaw` gives the second request the same refusal, so two profiles show that the backend
  // asks once more and then gives up.
  ASSERT_EQ(platformFake.profiles.size(), c.askedTwice ? 2u : 1u);
  for (const Json& sent : platformFake.profiles) {
    EXPECT_EQ(sent.dump(), WindowsVpnIpcProtocol::profileToTransportMap(fullProfile()).dump());
  }
  EXPECT_EQ(platformFake.registered.size(), c.askedTwice ? 2u : 1u);
  // The last call must be a connect under the session the backend now holds, which after a repeat
  // is the fresh one.
  EXPECT_EQ(platformFake.calls.back(), "connect " + backend.sessionNonce().value_or(QString()).toStdString());
}

// The error text is the reply's "message" if present, else its "error", else "connect failed". An
// empty message leads straight to "connect failed" and does not fall back to "error". The denied
// reply and both pipe errors are not asked again.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConnectTest,
    ::testing::Values(
        ConnectCase{"ok", R"({"ok":true,"phase":"connecting"})", "", false, {"connecting", "connecting"}},
        // The plug-in's flag is false for a blank after the colon, the decoded reply's true.
        ConnectCase{"ok_with_a_blank", R"({"ok": true, "phase": "prepare"})", "", false, {"connecting", "preparing"}},
        ConnectCase{"safe_mode",
                    R"({"ok":true,"phase":"connecting","poc_route_guard":{"effective_disable_default_route":true}})",
                    "",
                    false,
                    {"connecting", "connecting"}},
        ConnectCase{"message",
                    R"({"ok":false,"phase":"denied","error":"denied","message":"no permission"})",
                    "no permission",
                    true,
                    {"connecting", "denied"}},
        ConnectCase{"error_only",
                    R"({"ok":false,"error":"tunnel_start_failed"})",
                    "tunnel_start_failed",
                    true,
                    {"connecting"},
                    true},
        ConnectCase{
            "empty_message", R"({"ok":false,"error":"x","message":""})", "connect failed", true, {"connecting"}, true},
        ConnectCase{"bare", R"({"ok":false})", "connect failed", true, {"connecting"}, true},
        ConnectCase{"not_json", "garbage", "connect failed", true, {"connecting"}, true},
        ConnectCase{"ok_as_text", R"({"ok":"true"})", "connect failed", true, {"connecting"}, true},
        ConnectCase{"pipe_unavailable",
                    R"({"ok":false,"error":"pipe_unavailable"})",
                    "W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable",
                    false,
                    {"connecting"}},
        ConnectCase{
            "read_failed", R"({"ok":false,"error":"pipe_read_failed"})", "pipe_read_failed", true, {"connecting"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendTest, AConnectRefusedForAnUnknownSessionSucceedsUnderAFreshOne) {
  run(backend.ensureInitialized());
  const QString first = backend.sessionNonce().value();
  // The service restarted and no longer knows the session; it knows the one registered next.
  platformFake.connectQueue = {R"({"ok":false,"error":"session_not_registered","message":"unknown session nonce"})"};
  // Clearing the log drops the calls of the initialisation, leaving those of the connect alone.
  platformFake.calls.clear();
  run(backend.startWithProfile(fullProfile()));
  const QString fresh = backend.sessionNonce().value();
  EXPECT_NE(fresh, first);
  // One probe comes before the first connect and none before the repeat, which needs just a new
  // registration. The queue is empty by then, so the default reply accepts it.
  EXPECT_EQ(platformFake.calls,
            (std::vector<std::string>{"status", "connect " + first.toStdString(),
                                      "registerSession " + fresh.toStdString(), "connect " + fresh.toStdString()}));
  EXPECT_TRUE(backend.isInitialized());
  // Later connects carry the new session without registering again.
  run(backend.startWithProfile(fullProfile()));
  EXPECT_EQ(platformFake.calls.back(), "connect " + fresh.toStdString());
  // One registration from the initialisation and one from the refused connect.
  EXPECT_EQ(platformFake.registered.size(), 2u);
}

// ---- stop ----

TEST_F(BackendTest, StopSendsTheReasonWithoutAnyCheck) {
  // A refused or unanswered disconnect does not throw: run() would pass an exception on and fail
  // the test.
  platformFake.disconnectRaw = R"({"ok":false,"error":"pipe_unavailable"})";
  run(backend.stop(false, "user_action"));
  // Forcing adds ":force" to the reason as it stands, even though this one already ends in
  // "_force".
  run(backend.stop(true, "reconnect_node-9_force"));
  platformFake.disconnectRaw = R"({"ok":false,"phase":"disconnecting","error":"disconnect_refused"})";
  run(backend.stop(true, "user_action"));
  EXPECT_EQ(platformFake.calls,
            (std::vector<std::string>{"disconnect user_action", "disconnect reconnect_node-9_force:force",
                                      "disconnect user_action:force"}));
  EXPECT_EQ(scQueries(), 0);
  EXPECT_TRUE(platformFake.registered.empty());
  EXPECT_FALSE(backend.isInitialized());
  EXPECT_EQ(stages, std::vector<std::string>{"disconnecting"});  // only the reply with a phase
}

TEST_F(BackendTest, StopRecordsTheDisconnectReplysObjects) {
  // Neither object is complete, so the expected lines also show what stands in for a missing
  // field: null for the guard, false for the bypass.
  platformFake.disconnectRaw =
      R"({"ok":true,"phase":"disconnected","poc_route_guard":{"effective_disable_default_route":false},"admin_bypass":{"enabled":true}})";
  run(backend.stop(false, "user_action"));
  const QStringList lines = log.snapshotLines();
  // One line per object, the guard's before the bypass's, even though both come from one reply.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(
      lines[0].endsWith("[poc_route_guard] event=disconnect effective=false allowed_after=null default_after=null"));
  EXPECT_TRUE(lines[1].endsWith("[admin_bypass] event=disconnect enabled=true applied=false ready_before=false"));
}

TEST_F(BackendTest, ChannelErrorsPropagate) {
  class Throwing final : public tarnwick_windows_vpn::TarnwickWindowsVpnPlatform {
   public:
    QCoro::Task<void> registerSession(QString) override {
      throw ChannelError::noHandler("c", "registerSession");
      // Not reached, but it makes the function a coroutine, so the exception is held by the task
      // and surfaces when awaited instead of at the call.
      co_return;
    }
    QCoro::Task<Json> status() override { co_return MethodChannelTarnwickWindowsVpn::mapReply(EncodableValue("text")); }
    QCoro::Task<Json> connect(Json, QString) override {
      throw ChannelError::error("invalid_profile");
      co_return Json();
    }
    QCoro::Task<Json> disconnect(QString) override {
      throw ChannelError::error("invalid_args");
      co_return Json();
    }
  } throwing;
  // A second backend on the fixture's parent service and diagnostics; `sc` still reports the
  // service as running, so the failure comes from the channel.
  WindowsVpnIpcBackend other(throwing, parent, adminBypass);
  // The probe's invalid_response counts as no answer; the readiness check then fails.
  EXPECT_EQ(failureOf(other.queryStatus()), "W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable");
  // Stopping makes no readiness check, so the channel's own error reaches the caller unchanged.
  EXPECT_EQ(failureOf(other.stop(false, "x")), "ChannelError(invalid_args, )");
}

}  // namespace
}  // namespace brisvale
