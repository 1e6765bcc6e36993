/*
 * Drives the simulator from two sides: over its pipe with the client's exchange function, and
 * in-process through setters, text commands and sc calls. The fixture sets up a temporary socket
 * directory, start() brings up a simulator there, and ask() or askJson() sends one request per
 * connection. Order matters, because status requests and sc queries can themselves move the
 * simulated state on, so many expectations depend on how many calls came before. The last test
 * runs the built executables and checks the same behaviour from outside the process, exit codes
 * included.
 */
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "pipe_client.h"
#include "platform/core/json.h"
#include "platform/win32compat/win32compat.h"

namespace {

using devstack::ActiveServiceLinger;
using devstack::ConnectOutcome;
using devstack::ServiceState;
using devstack::StartBehaviour;
using devstack::TransportFailure;
using devstack::TunnelServiceSimulator;
using platform::Json;
using tarnwick_windows_vpn::kPipeReadFailedReply;
using tarnwick_windows_vpn::kPipeUnavailableReply;

// The requests are kept as raw text because the recorded exchanges are compared with them byte for
// byte. Registration and connect share the nonce N1.
const std::string kRegister = R"({"v":1,"op":"register_session","session_nonce":"N1"})";
const std::string kStatus = R"({"v":1,"op":"status"})";
// The list holds two default routes and one private range, so the safe-mode test can see which
// entries are taken out.
const std::string kConnect =
    R"({"v":1,"op":"connect","session_nonce":"N1","node_id":"node-7","display_name":"Tokyo 1",)"
    R"("endpoint_port":"51820","allowed_ips_csv":"0.0.0.0/0, ::/0, 10.0.0.0/8"})";
const std::string kDisconnect = R"({"v":1,"op":"disconnect","reason":"user_action"})";

// Test names show a case's name instead of its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
// gtest finds this through argument-dependent lookup. The constraint keeps it to types with a name
// member.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TunnelServiceSimTest : public ::testing::Test {
 protected:
  // Must run before start(), as the pipe's socket path depends on the variable. Child processes
  // inherit it, which lets the executables and this process's client meet in the same directory.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ::setenv("BRISVALE_PIPE_DIR", (dir_.path() + "/pipes").toUtf8().constData(), 1);
  }
  // With default options the service is already running, so the pipe answers once this returns.
  void start(TunnelServiceSimulator::Options options = {}) {
    sim_ = std::make_unique<TunnelServiceSimulator>(options);
    std::string error;
    ASSERT_TRUE(sim_->start(&error)) << error;
  }
  // Uses one bound for both limits of the exchange. A failed exchange also gives a string, one of
  // the client's fixed replies such as kPipeUnavailableReply, so tests compare text in either
  // case.
  static std::string ask(const std::string& request, uint32_t boundMs = 3000) {
    return tarnwick_windows_vpn::PipeExchange(tarnwick_windows_vpn::kPipeName, request, {boundMs, boundMs});
  }
  // A reply that does not parse is recorded as a test failure and gives an empty object, so the
  // caller still has a value to read.
  static Json askJson(const std::string& request) {
    const std::string reply = ask(request);
    auto parsed = platform::tryParseJson(reply);
    EXPECT_TRUE(parsed) << reply;
    return parsed.value_or(Json::object());
  }
  // Gives the state word, or "exit N" when the output has no STATE line. Each call is a real
  // query: it is counted and can use up a pending state.
  std::string scState(const char* service) {
    const devstack::ScResult r = sim_->sc("query", service);
    const size_t at = r.output.find("STATE              : ");
    if (at == std::string::npos) return "exit " + std::to_string(r.exitCode);
    // The searched label is 21 characters long, so the search starts at the number. In "1
    // STOPPED\r" it finds the two spaces, steps over them and takes the text up to the carriage
    // return: "STOPPED".
    const size_t start = r.output.find("  ", at + 21) + 2;
    return r.output.substr(start, r.output.find('\r', start) - start);
  }

  // Declared before sim_ and so destroyed after it: the simulator ends while its socket directory
  // still exists.
  QTemporaryDir dir_;
  std::unique_ptr<TunnelServiceSimulator> sim_;
};

// Stages move by requests and not by time: the connect reply carries "connecting" and the next
// status already says "connected", so no waiting is needed.
TEST_F(TunnelServiceSimTest, WalksAConnectThroughItsStagesAndBack) {
  start();
  EXPECT_EQ(askJson(kStatus)["phase"], "disconnected");
  EXPECT_EQ(scState(devstack::kActiveServiceName), "exit 1060");
  EXPECT_EQ(askJson(kRegister)["ok"], true);

  const Json connect = askJson(kConnect);
  EXPECT_EQ(connect["ok"], true);
  EXPECT_EQ(connect["phase"], "connecting");
  EXPECT_EQ(connect["poc_route_guard"]["effective_disable_default_route"], false);
  EXPECT_EQ(connect["poc_route_guard"]["generated_allowed_ips_before"], "0.0.0.0/0, ::/0, 10.0.0.0/8");
  // The exact size catches a member added or dropped that no other line here names.
  EXPECT_EQ(connect["poc_route_guard"].size(), 22u);
  EXPECT_FALSE(connect.contains("admin_bypass"));
  EXPECT_EQ(scState(devstack::kActiveServiceName), "RUNNING");

  const Json status = askJson(kStatus);
  EXPECT_EQ(status["phase"], "connected");
  EXPECT_EQ(status["tunnel_running"], true);
  EXPECT_EQ(status["system_vpn_active"], true);
  EXPECT_EQ(status["node_id"], "node-7");
  EXPECT_EQ(status["node_name"], "Tokyo 1");
  EXPECT_EQ(askJson(kStatus)["phase"], "connected");  // the last stage holds

  const Json disconnect = askJson(kDisconnect);
  EXPECT_EQ(disconnect["ok"], true);
  EXPECT_EQ(disconnect["phase"], "disconnecting");
  // The disconnect reply itself says "disconnecting"; the first status after it finds the tunnel
  // gone.
  const Json idle = askJson(kStatus);
  EXPECT_EQ(idle["phase"], "disconnected");
  EXPECT_EQ(idle["tunnel_running"], false);
  EXPECT_EQ(scState(devstack::kActiveServiceName), "exit 1060");
  EXPECT_EQ(sim_->disconnectReasons(), std::vector<std::string>{"user_action"});

  // Every exchange is kept with its raw request, in order.
  const auto exchanges = sim_->exchanges();
  // Four status requests, one register, one connect and one disconnect. The sc queries in between
  // do not go through the pipe and leave no exchange, so the connect is at index 2.
  ASSERT_EQ(exchanges.size(), 7u);
  EXPECT_EQ(exchanges[2].request, kConnect);
  EXPECT_EQ(exchanges[2].op, "connect");
  EXPECT_EQ(exchanges[2].outcome, "answered");
}

TEST_F(TunnelServiceSimTest, AcceptsAnyRegisteredNonceOrOnlyTheLast) {
  start();
  // Nothing is registered yet, so even a well-formed connect is refused.
  EXPECT_EQ(askJson(kConnect)["error"], "session_not_registered");
  ask(kRegister);
  ask(R"({"v":1,"op":"register_session","session_nonce":"runtime-check-2"})");
  EXPECT_EQ(sim_->registeredNonces(), (std::vector<std::string>{"N1", "runtime-check-2"}));
  EXPECT_EQ(askJson(kConnect)["ok"], true);
  // N1 was registered before runtime-check-2, so it is no longer the last nonce and the connect
  // that carries it is refused. Registering N1 again makes it the last one.
  sim_->setDemandLastNonce(true);
  const Json refused = askJson(kConnect);
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["error"], "session_not_registered");
  ask(kRegister);
  EXPECT_EQ(askJson(kConnect)["ok"], true);
}

// One way for an exchange to fail, as seen from both ends: the reply the client returns and the
// outcome the simulator records.
struct FailureCase {
  const char* name;
  TransportFailure failure;
  const char* expected;  // reply the client ends with; "" = the garbage bytes
  const char* outcome;   // what the simulator recorded; "" = no connection reached it
};

class TunnelServiceSimFailureTest : public TunnelServiceSimTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TunnelServiceSimFailureTest, FailsTheWayItIsTold) {
  const FailureCase c = GetParam();
  start();
  sim_->setTransportFailure(c.failure, 1);
  const auto began = std::chrono::steady_clock::now();
  // The bound is short because the never_answer case has to run into it.
  const std::string reply = ask(kStatus, 300);
  // Ended by the exchange's 300 ms bound at the latest, with room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  if (*c.expected) {
    EXPECT_EQ(reply, c.expected);
  } else {
    EXPECT_FALSE(platform::tryParseJson(reply)) << reply;
  }
  const auto exchanges = sim_->exchanges();
  if (*c.outcome) {
    // The recorded request is whole in each of these cases: the simulator reads it first and fails
    // only in how it answers.
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].outcome, c.outcome);
    EXPECT_EQ(exchanges[0].request, kStatus);
  } else {
    EXPECT_TRUE(exchanges.empty());
  }
  // Connection failures hold until cleared; the others end after `count` connections.
  if (c.failure == TransportFailure::NoPipe || c.failure == TransportFailure::Busy) {
    EXPECT_EQ(ask(kStatus), kPipeUnavailableReply);
    sim_->setTransportFailure(TransportFailure::None);
  }
  EXPECT_EQ(askJson(kStatus)["ok"], true);
}

// The case name becomes part of the test name, where gtest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, TunnelServiceSimFailureTest,
    ::testing::Values(FailureCase{"no_pipe", TransportFailure::NoPipe, kPipeUnavailableReply, ""},
                      FailureCase{"busy", TransportFailure::Busy, kPipeUnavailableReply, ""},
                      FailureCase{"garbage", TransportFailure::Garbage, "", "garbage"},
                      FailureCase{"oversize", TransportFailure::Oversize, kPipeReadFailedReply, "oversize"},
                      FailureCase{"close", TransportFailure::CloseWithoutAnswer, kPipeReadFailedReply, "closed"},
                      FailureCase{"never_answer", TransportFailure::NeverAnswer, kPipeReadFailedReply, "held"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunnelServiceSimTest, BusyPipeIsTheWindowsBusyError) {
  start();
  sim_->setTransportFailure(TransportFailure::Busy);
  ask(kStatus);  // the simulator has applied the failure once this answers
  // Opened directly and not through the client, which gives kPipeUnavailableReply for a busy pipe
  // and for a missing one alike. Only the error code tells them apart.
  HANDLE h =
      CreateFileW(tarnwick_windows_vpn::kPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
  sim_->setTransportFailure(TransportFailure::NoPipe);
  // The change from busy to missing needs a settling request too, before the error code is read.
  ask(kStatus);
  EXPECT_EQ(
      CreateFileW(tarnwick_windows_vpn::kPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
      INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(TunnelServiceSimTest, QueuedRawRepliesComeFirst) {
  start();
  // The spaces after the colons show that a queued reply is sent as given and not rebuilt from
  // JSON.
  sim_->queueRawReply(R"({"ok": true, "phase": "connected"})");
  // The length is passed because the text holds a NUL, where a plain C string would end: 11 bytes
  // before it, the NUL, and 12 after it make 24.
  sim_->queueRawReply(std::string("{\"ok\":true,\0\"phase\":\"x\"}", 24));
  EXPECT_EQ(ask(kStatus), R"({"ok": true, "phase": "connected"})");
  EXPECT_EQ(ask(kStatus), "{\"ok\":true,");  // cut at the NUL by the client
  // With the queue empty the model answers again, still disconnected: the queued "connected" was
  // only text and changed no state.
  EXPECT_EQ(askJson(kStatus)["phase"], "disconnected");
}

// One connect outcome and what its reply must show. Members not listed go unchecked.
struct OutcomeCase {
  ConnectOutcome outcome;
  const char* message;
  Json expected;  // members the reply must have (null: must be absent)
};

TEST_F(TunnelServiceSimTest, ConnectFailsInEachWayTheClientReads) {
  start();
  const std::vector<OutcomeCase> cases = {
      {ConnectOutcome::Denied, "", Json{{"ok", false}, {"phase", "denied"}, {"error", "denied"}}},
      {ConnectOutcome::ErrorOnly, "", Json{{"ok", false}, {"error", "tunnel_start_failed"}, {"message", nullptr}}},
      {ConnectOutcome::ErrorAndMessage, "wintun busy",
       Json{{"ok", false}, {"error", "tunnel_start_failed"}, {"message", "wintun busy"}}},
      {ConnectOutcome::Bare, "", Json{{"ok", false}, {"error", nullptr}, {"message", nullptr}}},
      {ConnectOutcome::PipeUnavailable, "", Json{{"ok", false}, {"error", "pipe_unavailable"}}},
  };
  // One registration serves all the connects below, since a failed connect leaves the session
  // registered.
  ask(kRegister);
  for (const OutcomeCase& c : cases) {
    sim_->setConnectOutcome(c.outcome, c.message);
    const Json reply = askJson(kConnect);
    for (const auto& [key, value] : c.expected.items()) {
      if (value.is_null()) {
        // Looks for the key, so a member sent with an explicit null fails here as well.
        EXPECT_FALSE(reply.contains(key)) << key << " in " << reply.dump();
      } else {
        EXPECT_EQ(reply[key], value) << key << " in " << reply.dump();
      }
    }
    EXPECT_FALSE(sim_->tunnelRunning());
  }
  // The code left by the last case in the table. A case added after it would change this
  // expectation.
  const Json status = askJson(kStatus);
  EXPECT_EQ(status["last_error_code"], "pipe_unavailable");
}

TEST_F(TunnelServiceSimTest, StuckStageAndRefusedOrLingeringStop) {
  start();
  ask(kRegister);
  // The connect reply takes the first stage, the next status the second, and the last stage then
  // repeats. As the list does not end in "connected", the connect stays unfinished for any number
  // of polls.
  sim_->setConnectStages({"prepare", "connecting"});
  EXPECT_EQ(askJson(kConnect)["phase"], "prepare");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(askJson(kStatus)["phase"], "connecting");

  sim_->setDisconnectRefused(true);
  const Json refused = askJson(kDisconnect);
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["error"], "disconnect_refused");
  // The tunnel counts as running although its phase is still "connecting", and the refused stop
  // leaves it so.
  EXPECT_EQ(askJson(kStatus)["tunnel_running"], true);
  sim_->setDisconnectRefused(false);

  // What sc shows of the per-connection service after a disconnect. The states are those of
  // successive queries, in order; queries is how many of them still find a stopping service, used
  // by the Queries kind.
  struct LingerCase {
    ActiveServiceLinger linger;
    int queries;
    std::vector<std::string> states;
  };
  // With Queries and 2, the first two queries say STOP_PENDING and the third finds no service.
  const std::vector<LingerCase> lingers = {
      {ActiveServiceLinger::None, 0, {"exit 1060"}},
      {ActiveServiceLinger::Queries, 2, {"STOP_PENDING", "STOP_PENDING", "exit 1060"}},
      {ActiveServiceLinger::Forever, 0, {"RUNNING", "RUNNING"}},
      {ActiveServiceLinger::DeletePending, 0, {"STOP_PENDING", "STOP_PENDING"}},
  };
  for (const LingerCase& c : lingers) {
    // Set before the disconnect, which is the moment the service starts to linger. Each round
    // connects again so that there is a service to leave behind.
    sim_->setActiveServiceLinger(c.linger, c.queries);
    ask(kConnect);
    ask(kDisconnect);
    EXPECT_FALSE(sim_->tunnelRunning());
    for (const std::string& state : c.states) EXPECT_EQ(scState(devstack::kActiveServiceName), state);
    // This is one more query after the listed ones. In the Queries case the countdown is already
    // over by then, so it finds no service and no flag.
    const bool marked =
        sim_->sc("query", devstack::kActiveServiceName).output.find("DELETE_PENDING") != std::string::npos;
    EXPECT_EQ(marked, c.linger == ActiveServiceLinger::DeletePending);
  }
  // Lingering no more ends the one left behind.
  sim_->setActiveServiceLinger(ActiveServiceLinger::None);
  EXPECT_EQ(scState(devstack::kActiveServiceName), "exit 1060");
}

TEST_F(TunnelServiceSimTest, RouteGuardAndAdminBypassFacts) {
  start();
  ask(kRegister);
  // The same fact as a boolean, a text and a number, so a client can be tried against each JSON
  // type.
  const std::vector<std::pair<devstack::SafeMode, Json>> modes = {
      {devstack::SafeMode::On, true}, {devstack::SafeMode::OnAsText, "true"}, {devstack::SafeMode::OnAsNumber, 1}};
  sim_->setAdminBypass(true);
  for (const auto& [mode, value] : modes) {
    sim_->setSafeMode(mode);
    const Json reply = askJson(kConnect);
    EXPECT_EQ(reply["poc_route_guard"]["effective_disable_default_route"], value);
    EXPECT_EQ(reply["poc_route_guard"]["generated_allowed_ips_after"], "10.0.0.0/8");
    EXPECT_EQ(reply["admin_bypass"]["skipped_for_safe_mode"], true);
    // Ends the tunnel before the next mode is tried, and shows that the disconnect reply carries
    // the bypass facts too.
    EXPECT_EQ(askJson(kDisconnect)["admin_bypass"]["enabled"], true);
  }
  sim_->setRouteGuard(false);
  // The member is left out altogether and not sent empty. This connect also brings up the tunnel
  // that is lost next.
  EXPECT_FALSE(askJson(kConnect).contains("poc_route_guard"));
  // The tunnel goes without a disconnect request, so the status has to explain it with an error
  // code.
  sim_->loseTunnel();
  const Json lost = askJson(kStatus);
  EXPECT_EQ(lost["phase"], "disconnected");
  EXPECT_EQ(lost["tunnel_running"], false);
  EXPECT_EQ(lost["last_error_code"], "tunnel_lost");
}

TEST_F(TunnelServiceSimTest, ServiceControlStartsThePipe) {
  TunnelServiceSimulator::Options options;
  options.initialState = ServiceState::Stopped;
  start(options);
  EXPECT_EQ(scState(devstack::kServiceName), "STOPPED");
  // A stopped service serves no pipe, and the client sees the same as with a missing one.
  EXPECT_EQ(ask(kStatus), kPipeUnavailableReply);

  sim_->setStartBehaviour(StartBehaviour::Refuse);
  devstack::ScResult refused = sim_->sc("start", devstack::kServiceName);
  EXPECT_EQ(refused.exitCode, 5);
  EXPECT_NE(refused.output.find("FAILED 5"), std::string::npos);

  // The 2 is the number of queries that still see START_PENDING. The start itself, the second
  // start and the failed pipe request do not use it up, so the third query after the start says
  // RUNNING.
  sim_->setStartBehaviour(StartBehaviour::Accept, 2);
  // The lower-case name shows that service names match without regard to case.
  devstack::ScResult started = sim_->sc("start", "tarnwickvpntunnel");
  EXPECT_EQ(started.exitCode, 0);
  EXPECT_NE(started.output.find("START_PENDING"), std::string::npos);
  EXPECT_EQ(sim_->sc("start", devstack::kServiceName).exitCode, 1056);
  EXPECT_EQ(scState(devstack::kServiceName), "START_PENDING");
  EXPECT_EQ(ask(kStatus), kPipeUnavailableReply);
  EXPECT_EQ(scState(devstack::kServiceName), "START_PENDING");
  EXPECT_EQ(scState(devstack::kServiceName), "RUNNING");
  EXPECT_EQ(askJson(kStatus)["ok"], true);
  // One query while stopped, two while pending and one when running; starts are not counted.
  EXPECT_EQ(sim_->scQueryCount(devstack::kServiceName), 4);
  // As on Windows, `sc query` prints no process id (a PID such as 10601 reads as error 1060).
  EXPECT_EQ(sim_->sc("query", devstack::kServiceName).output.find("PID"), std::string::npos);

  sim_->setQueryAccessDenied(true);
  const devstack::ScResult denied = sim_->sc("query", devstack::kServiceName);
  EXPECT_NE(denied.output.find("FAILED 5"), std::string::npos);
  // The usage text begins with "ERROR", so this tells a failed call from an unrecognised command.
  EXPECT_EQ(denied.output.find("ERROR"), std::string::npos);
  sim_->setQueryAccessDenied(false);
  sim_->setServiceState(ServiceState::NotInstalled);
  const devstack::ScResult missing = sim_->sc("query", devstack::kServiceName);
  EXPECT_EQ(missing.exitCode, 1060);
  EXPECT_NE(missing.output.find("does not exist"), std::string::npos);
  EXPECT_EQ(sim_->sc("start", devstack::kServiceName).exitCode, 1060);
  // An unknown verb gives 1 and not 1060, even with the service not installed: the verb is judged
  // first.
  EXPECT_EQ(sim_->sc("pause", devstack::kServiceName).exitCode, 1);
  EXPECT_EQ(ask(kStatus), kPipeUnavailableReply);

  sim_->setServiceState(ServiceState::Stopped);
  // Unlike the counted start above, this one is accepted but repeated queries do not bring it to
  // RUNNING.
  sim_->setStartBehaviour(StartBehaviour::NeverRuns);
  sim_->sc("start", devstack::kServiceName);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scState(devstack::kServiceName), "START_PENDING");
}

TEST_F(TunnelServiceSimTest, FailureAfterServedConnectionsEchoAndCrash) {
  start();
  // Two connections as usual, then one echoed refusal that repeats the request, keys and all.
  ASSERT_EQ(sim_->applyCommand("set failure echo 1 after 2"), "ok");
  // The register and the status are the two served connections, the first connect is echoed, and
  // the second connect works because the count of one is used up.
  EXPECT_EQ(askJson(kRegister)["ok"], true);
  EXPECT_EQ(askJson(kStatus)["ok"], true);
  const Json echoed = askJson(kConnect);
  EXPECT_EQ(echoed["ok"], false);
  // The request sits in the message as an escaped JSON string and must come out of the parser
  // unchanged, quotes included.
  EXPECT_EQ(echoed["message"], "rejected: " + kConnect);
  EXPECT_EQ(askJson(kConnect)["ok"], true);
  EXPECT_TRUE(sim_->tunnelRunning());

  // Every second connection, twice.
  ASSERT_EQ(sim_->applyCommand("set failure close 2 every 2"), "ok");
  // The failing connection comes first in each pair: closed, served, closed, served. Both failures
  // are then used up, so the fifth connection is served as well.
  EXPECT_EQ(ask(kStatus), kPipeReadFailedReply);
  EXPECT_EQ(askJson(kStatus)["ok"], true);
  EXPECT_EQ(ask(kStatus), kPipeReadFailedReply);
  EXPECT_EQ(askJson(kStatus)["ok"], true);
  EXPECT_EQ(askJson(kStatus)["ok"], true);

  // In-process a crash forgets the tunnel and the sessions, as a restarted service.
  ASSERT_EQ(sim_->applyCommand("set crash-after 2"), "ok");
  // The first of the two connections is still answered, with the tunnel from the connect above;
  // the second one crashes.
  EXPECT_EQ(askJson(kStatus)["tunnel_running"], true);
  EXPECT_EQ(ask(kStatus), kPipeReadFailedReply);
  EXPECT_FALSE(sim_->tunnelRunning());
  EXPECT_TRUE(sim_->registeredNonces().empty());
  // The list of exchanges survives the crash, while the tunnel and the nonces do not.
  EXPECT_EQ(sim_->exchanges().back().outcome, "crashed");
  EXPECT_EQ(askJson(kConnect)["error"], "session_not_registered");
  // Armed for the very next connection and then turned off, so the status below must be answered.
  ASSERT_EQ(sim_->applyCommand("set crash-after 1"), "ok");
  ASSERT_EQ(sim_->applyCommand("set crash-after off"), "ok");
  EXPECT_EQ(askJson(kStatus)["ok"], true);
  // A missing number, a negative one, an unknown word, a period of zero and text in place of a
  // number. rfind with position 0 matches only at the start, so the reply must begin with
  // "error:".
  for (const char* bad :
       {"set failure close 1 after", "set failure close 1 after -1", "set failure close 1 later 2",
        "set failure close 1 every 0", "set crash-after", "set crash-after -2", "set crash-after soon"}) {
    EXPECT_EQ(sim_->applyCommand(bad).rfind("error:", 0), 0u) << bad;
  }
}

// The simulator is not started here: commands work on the model alone, with no pipe.
TEST(TunnelServiceSimCommands, TextCommandsDriveTheModel) {
  TunnelServiceSimulator sim;
  // All run in order on one simulator, so their effects pile up.
  for (const char* ok :
       {"set failure busy", "set failure garbage 2", "set failure none", "set service stopped", "set start accept 3",
        "set start never", "set connect denied no permission", "set stages a,b,c", "set disconnect refuse",
        "set active-linger queries 4", "set active-linger delete-pending", "set nonce demand-last",
        "set safe-mode number", "set route-guard off", "set admin-bypass on", "set query-denied on", "lose-tunnel",
        "reply {\"ok\":true}"}) {
    EXPECT_EQ(sim.applyCommand(ok), "ok") << ok;
  }
  for (const char* bad : {"", "set", "set failure", "set failure loud", "set failure busy x", "set stages ,",
                          "set service paused", "sc query", "frobnicate"}) {
    EXPECT_EQ(sim.applyCommand(bad).rfind("error:", 0), 0u) << bad;
  }
  // Undoes two effects of the accepted list, the denied queries and the stopped service, so that
  // the last query succeeds.
  sim.applyCommand("set query-denied off");
  sim.applyCommand("set service running");
  // The reply is the exit code, a line feed and then the sc text, which itself begins with CRLF.
  // The sc executable splits it at that first line feed.
  EXPECT_EQ(sim.applyCommand("sc query TarnwickVpnTunnel").rfind("0\n\r\nSERVICE_NAME: TarnwickVpnTunnel", 0), 0u);
}

// The processes scripts/run starts: the simulator with its control socket, and `sc`.
TEST_F(TunnelServiceSimTest, ExecutablesServeScAndControlCommands) {
  // Runs a program to its end and gives its exit code; out receives standard output only. A
  // program that takes longer than 10 seconds fails the test.
  auto run = [](const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(10000)) << program.toStdString();
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode();
  };
  QByteArray out;
  // No simulator: the service does not exist.
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel"}, &out), 1060 % 256);
  // The exit status keeps only eight bits, so 1060 arrives as 36 and 1056 as 32. The full code has
  // to be read from the text.
  EXPECT_TRUE(out.contains("FAILED 1060"));

  QProcess server;
  // Each pair becomes a set command, here "set service stopped" and "set start accept 0"; the
  // value with a space stays one argument.
  server.start(DEVSTACK_SIM_EXE, {"--service", "stopped", "--start", "accept 0"});
  // The simulator prints its line only after a successful start, so output here means that sc can
  // reach it.
  ASSERT_TRUE(server.waitForReadyRead(10000));
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel"}, &out), 0);
  EXPECT_TRUE(out.contains("STATE              : 1  STOPPED\r\n")) << out.toStdString();
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"start", "TarnwickVpnTunnel"}, &out), 0);
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel"}, &out), 0);
  // With "accept 0" no query sees START_PENDING, so the first one after the start says RUNNING.
  EXPECT_TRUE(out.contains("4  RUNNING")) << out.toStdString();
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"start", "TarnwickVpnTunnel"}, &out), 1056 % 256);
  EXPECT_TRUE(out.contains("1056"));
  // Position 1 is right after the opening brace, so "ok" must be the first member.
  EXPECT_EQ(ask(kRegister).find("\"ok\":true"), 1u);
  // ctl ends only after the simulator has replied, so the failure is in place for the next
  // connection.
  EXPECT_EQ(run(DEVSTACK_SIM_EXE, {"ctl", "set", "failure", "close"}), 0);
  EXPECT_EQ(ask(kStatus), kPipeReadFailedReply);
  // Exit code 2 means that the simulator answered with an error; 1 would mean that none answered.
  EXPECT_EQ(run(DEVSTACK_SIM_EXE, {"ctl", "set", "failure", "sideways"}), 2);
  // sc turns this verb down itself, without asking the simulator.
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"stop", "TarnwickVpnTunnel"}), 1);
  // Sends SIGTERM, which the simulator waits for; it then stops in order and returns 0.
  server.terminate();
  EXPECT_TRUE(server.waitForFinished(10000));
  EXPECT_EQ(server.exitCode(), 0);

  // A crash ends the process at once, mid-exchange, and leaves its socket behind.
  QProcess crashing;
  crashing.start(DEVSTACK_SIM_EXE, {"--crash-after", "1"});
  ASSERT_TRUE(crashing.waitForReadyRead(10000));
  EXPECT_EQ(ask(kStatus), kPipeReadFailedReply);
  EXPECT_TRUE(crashing.waitForFinished(10000));
  // The status that the crash handler passes to _Exit, unlike the 0 of an orderly stop.
  EXPECT_EQ(crashing.exitCode(), 137);
  // The socket file is still there but no process listens on it, which the client reports as an
  // unavailable pipe.
  EXPECT_EQ(ask(kStatus), kPipeUnavailableReply);
  // Until it is started again the service is installed and under restart; the per-connection
  // service went with it.
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel"}, &out), 0);
  EXPECT_TRUE(out.contains("2  START_PENDING")) << out.toStdString();
  // With no simulator to ask, sc compares the name itself, again without regard to case.
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"start", "tarnwickvpntunnel"}, &out), 1056 % 256);
  EXPECT_TRUE(out.contains("FAILED 1056"));
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel$Active"}, &out), 1060 % 256);
  // Started again over the socket it left behind.
  QProcess restarted;
  // With no options the service starts out running, so no start command is needed.
  restarted.start(DEVSTACK_SIM_EXE, {});
  ASSERT_TRUE(restarted.waitForReadyRead(10000));
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel"}, &out), 0);
  EXPECT_TRUE(out.contains("4  RUNNING")) << out.toStdString();
  // An orderly stop must also remove the control socket: if it stayed, sc would report
  // START_PENDING as it did after the crash.
  restarted.terminate();
  EXPECT_TRUE(restarted.waitForFinished(10000));
  // A clean stop takes the service away again.
  EXPECT_EQ(run(DEVSTACK_SC_EXE, {"query", "TarnwickVpnTunnel"}, &out), 1060 % 256);
}

}  // namespace
