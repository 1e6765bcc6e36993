// The ipc channel of the loaded plug-in library, over the real POSIX pipe to the tunnel-service
// simulator: the request bytes, the reply map, every argument error and every failed exchange.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pipe_client.h"
#include "platform/testing/wait_until.h"
#include "plugin_test_support.h"
#include "test_pipe_server.h"

namespace {

using namespace std::chrono_literals;
using platform::ChannelError;
using platform::ChannelOutcome;
using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using tarnwick_windows_vpn::testing::kIpc;
using tarnwick_windows_vpn::testing::PluginHarness;
using tarnwick_windows_vpn::testing::ServerStep;
using tarnwick_windows_vpn::testing::TestPipeServer;

// Spelled out here and not taken from the constants in pipe_client.h, so a change to those bytes
// shows up as a failing test.
constexpr const char* kUnavailable = "{\"ok\":false,\"error\":\"pipe_unavailable\"}";
constexpr const char* kReadFailed = "{\"ok\":false,\"error\":\"pipe_read_failed\"}";

// Builds the expected map in the order ParsePipeResponse uses. A null phase means that the key
// must be absent, which differs from an empty phase.
EncodableMap replyMap(const std::string& raw, bool ok, const char* phase = nullptr) {
  EncodableMap map;
  map.append("raw", raw);
  map.append("ok", ok);
  if (phase) map.append("phase", phase);
  return map;
}

// Test names show a case's name instead of its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
// The constraint limits this printer to case types with a name member; gtest finds it through the
// argument's type.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Loads the plug-in in a new harness for each test. Derived fixtures may pass another pipe bound
// to the constructor.
class IpcChannelTest : public ::testing::Test {
 protected:
  explicit IpcChannelTest(unsigned ioBoundMs = PluginHarness::kAnsweredIoBoundMs) : harness_(ioBoundMs) {}
  // A fatal failure here keeps the test body from running against a library that did not load.
  void SetUp() override { ASSERT_TRUE(harness_.loaded()) << harness_.loadError().toStdString(); }

  // The call succeeds with a reply map; answers it.
  EncodableMap call(const char* method, EncodableValue arguments = {}) {
    const ChannelOutcome outcome = harness_.ipc(method, std::move(arguments));
    // An outcome with neither value nor error is reported as a timeout.
    EXPECT_TRUE(outcome.ok()) << method << (outcome.error ? outcome.error->text().toStdString() : " timed out");
    const EncodableMap* map = outcome.value ? outcome.value->map() : nullptr;
    // After a failed expectation an empty map is returned, so the caller's comparison fails
    // without a null pointer being followed.
    return map ? *map : EncodableMap();
  }

  PluginHarness harness_;
};

// ---- requests ----

struct RequestCase {
  const char* name;
  const char* method;
  EncodableValue arguments;
  // The exact bytes the service should receive, key order included.
  std::string request;
};

// Holds every field the connect request can carry, in an order unlike that of the request. It also
// has persistent_keepalive, mtu and routing_mode, which the request leaves out.
EncodableMap fullProfile() {
  return EncodableMap{
      {"node_id", "n1"},
      {"device_id", "d1"},
      {"address_cidr", "10.8.0.2/32"},
      {"dns", EncodableList{"192.0.2.1", "192.0.2.2"}},
      {"allowed_ips", EncodableList{"0.0.0.0/0", "::/0"}},
      {"endpoint_host", "vpn.example"},
      {"endpoint_port", 51820},
      {"server_public_key", "SPK="},
      {"client_private_key", "CPK="},
      {"client_public_key", "CPUB="},
      {"persistent_keepalive", 25},
      {"display_name", "东京 \"1\""},
      {"mtu", 1420},
      {"pre_shared_key", "PSK="},
      {"routing_mode", "full"},
  };
}

std::vector<RequestCase> requestCases() {
  // Shared by the three status cases, because the arguments of a status call do not affect its
  // request.
  const std::string status = R"({"v":1,"op":"status"})";
  // In connect_negative_port_and_no_texts, the port -5 is still an int32 and is sent as "-5". The
  // dns list {1, 2} joins to nothing and allowed_ips is a text where a list is needed, so both
  // fields disappear. In connect_odd_values, the nonce 12 is no text and becomes empty but keeps
  // its key, unlike the profile fields, which vanish when they have no text.
  return {
      {"status_without_arguments", "status", {}, status},
      {"status_with_a_map", "status", EncodableMap{{"x", 1}}, status},
      {"status_with_a_text", "status", "anything", status},
      {"register", "registerSession", EncodableMap{{"session_nonce", "3f2a-n"}},
       R"({"v":1,"op":"register_session","session_nonce":"3f2a-n"})"},
      {"register_without_nonce", "registerSession", EncodableMap{},
       R"({"v":1,"op":"register_session","session_nonce":""})"},
      {"register_with_a_number", "registerSession", EncodableMap{{"session_nonce", 7}},
       R"({"v":1,"op":"register_session","session_nonce":""})"},
      {"disconnect_without_arguments", "disconnect", {}, R"({"v":1,"op":"disconnect","reason":"user_action"})"},
      {"disconnect_with_a_text", "disconnect", "user_cancel", R"({"v":1,"op":"disconnect","reason":"user_action"})"},
      {"disconnect_without_reason", "disconnect", EncodableMap{}, R"({"v":1,"op":"disconnect","reason":""})"},
      {"disconnect_reason", "disconnect", EncodableMap{{"reason", "reconnect_node-9:force"}},
       R"({"v":1,"op":"disconnect","reason":"reconnect_node-9:force"})"},
      // Quotes and backslashes get a backslash; control characters their JSON escapes.
      {"disconnect_escaped", "disconnect", EncodableMap{{"reason", std::string("a\"b\\c\nd\te\r\x01\x1f\b\f")}},
       R"({"v":1,"op":"disconnect","reason":"a\"b\\c\nd\te\r\u0001\u001f\b\f"})"},
      {"connect_full_profile", "connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}},
       R"({"v":1,"op":"connect","session_nonce":"N","node_id":"n1","device_id":"d1","address_cidr":"10.8.0.2/32",)"
       R"("endpoint_host":"vpn.example","server_public_key":"SPK=","client_private_key":"CPK=",)"
       R"("client_public_key":"CPUB=","pre_shared_key":"PSK=","display_name":"东京 \"1\"","endpoint_port":"51820",)"
       R"("dns_csv":"192.0.2.1, 192.0.2.2","allowed_ips_csv":"0.0.0.0/0, ::/0"})"},
      {"connect_only_a_port", "connect",
       EncodableMap{{"session_nonce", "N"}, {"profile", EncodableMap{{"endpoint_port", 51820}}}},
       R"({"v":1,"op":"connect","session_nonce":"N","endpoint_port":"51820"})"},
      // Values that are not texts or are empty are left out, as is a port that needs 64 bits (the codec
      // sends smaller integers as int32); a list whose first
      // element is not a text still puts ", " before the second.
      {"connect_odd_values", "connect",
       EncodableMap{{"session_nonce", 12},
                    {"profile", EncodableMap{{"node_id", 7},
                                             {"device_id", ""},
                                             {"address_cidr", nullptr},
                                             {"endpoint_host", std::string("h\nx")},
                                             {"endpoint_port", EncodableValue::int64(5000000000)},
                                             {"dns", EncodableList{5, "a"}},
                                             {"allowed_ips", EncodableList{}},
                                             {"display_name", EncodableList{"x"}}}}},
       R"({"v":1,"op":"connect","session_nonce":"","endpoint_host":"h\nx","dns_csv":", a"})"},
      {"connect_negative_port_and_no_texts", "connect",
       EncodableMap{
           {"session_nonce", "N"},
           {"profile", EncodableMap{{"endpoint_port", -5}, {"dns", EncodableList{1, 2}}, {"allowed_ips", "x"}}}},
       R"({"v":1,"op":"connect","session_nonce":"N","endpoint_port":"-5"})"},
  };
}

class IpcRequestTest : public IpcChannelTest, public ::testing::WithParamInterface<RequestCase> {};

// Runs once per request case and compares what the simulator received, not what the plug-in says
// it sent.
TEST_P(IpcRequestTest, WritesTheRequestByteForByte) {
  const RequestCase& c = GetParam();
  call(c.method, c.arguments);
  const std::vector<std::string> requests = harness_.requests();
  // Exactly one request: a call that sent nothing or sent twice fails here, before the element is
  // read.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], c.request);
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, IpcRequestTest, ::testing::ValuesIn(requestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Registers nonce A and then connects with B, to show that connect takes the nonce from its own
// arguments and not from the one stored by registerSession.
TEST_F(IpcChannelTest, ConnectUsesTheCallsOwnNonceAndEachCallItsOwnConnection) {
  call("registerSession", EncodableMap{{"session_nonce", "A"}});
  // An empty map is a valid profile: it passes the checks and adds no fields to the request.
  const EncodableMap connect = call("connect", EncodableMap{{"session_nonce", "B"}, {"profile", EncodableMap{}}});
  EXPECT_TRUE(harness_.ipc("registerSession", "not a map").error);  // sends nothing, keeps nonce A
  // Compares the whole list, so the order counts and a third request from the refused call would
  // be noticed.
  EXPECT_EQ(harness_.requests(), (std::vector<std::string>{R"({"v":1,"op":"register_session","session_nonce":"A"})",
                                                           R"({"v":1,"op":"connect","session_nonce":"B"})"}));
  // The simulator knows only A, so it refuses B; the plug-in passes that on as a reply map.
  const std::string* raw = connect.find(std::string_view("raw"))->string();
  EXPECT_NE(raw->find("session_not_registered"), std::string::npos);
  EXPECT_EQ(*connect.find(std::string_view("ok")), EncodableValue(false));
}

// Covers the argument checks of HandleIpcMethodCall, which return before SendPipeRequest is
// reached.
TEST_F(IpcChannelTest, ArgumentErrorsSendNothing) {
  struct ErrorCase {
    const char* method;
    EncodableValue arguments;
    const char* code;
  };
  // The last two cases have the profile key with a wrong value, a list or null, and so differ from
  // the missing key. The ones with no map at all stop earlier, before the profile is looked up.
  const std::vector<ErrorCase> cases = {
      {"registerSession", {}, "invalid_args"},
      {"registerSession", "nonce", "invalid_args"},
      {"registerSession", EncodableList{"nonce"}, "invalid_args"},
      {"connect", {}, "invalid_args"},
      {"connect", "profile", "invalid_args"},
      {"connect", EncodableMap{{"session_nonce", "N"}}, "missing_profile"},
      {"connect", EncodableMap{{"session_nonce", "N"}, {"profile", EncodableList{}}}, "invalid_profile"},
      {"connect", EncodableMap{{"session_nonce", "N"}, {"profile", nullptr}}, "invalid_profile"},
  };
  for (const ErrorCase& c : cases) {
    const ChannelOutcome outcome = harness_.ipc(c.method, c.arguments);
    // Fatal, because the lines below read the error object.
    ASSERT_TRUE(outcome.error) << c.method << " " << c.code;
    EXPECT_EQ(outcome.error->kind(), ChannelError::Kind::error);
    EXPECT_EQ(outcome.error->code().toStdString(), c.code);
    // The plug-in passes just a code, so the message must arrive empty and the details null.
    EXPECT_TRUE(outcome.error->message().isEmpty());
    EXPECT_TRUE(outcome.error->details().isNull());
  }
  // Checked once after the loop: a single exchange from any of the cases would be enough to fail.
  EXPECT_TRUE(harness_.sim().exchanges().empty());
}

// Method names are compared exactly. The near misses differ from real names by letter case or a
// trailing blank, and one is empty.
TEST_F(IpcChannelTest, UnknownMethodsAreNotImplementedOnBothChannels) {
  // The same names go to both channels, so a near miss of a window method is also tried on the ipc
  // channel and the other way round.
  for (const QString& channel : {kIpc, tarnwick_windows_vpn::testing::kWindow}) {
    for (const char* method : {"Connect", "connect ", "", "getsingleinstancediagnostics", "Status", "completeclose"}) {
      const ChannelOutcome outcome = harness_.host().invoke(channel, method, EncodableMap{{"session_nonce", "N"}});
      ASSERT_TRUE(outcome.error) << method;
      EXPECT_EQ(outcome.error->kind(), ChannelError::Kind::notImplemented) << method;
    }
  }
  EXPECT_TRUE(harness_.sim().exchanges().empty());
  EXPECT_TRUE(harness_.windowCalls().empty());
}

// ---- replies ----

struct ReplyCase {
  const char* name;
  // The raw bytes the simulator sends, which may hold a NUL or be no JSON at all.
  std::string reply;
  EncodableMap expected;
};

// Pairs raw reply bytes with the map they should become, covering the limits of the text search in
// ScanPipeReply and of the read buffer in PipeExchange.
std::vector<ReplyCase> replyCases() {
  // The text around the padding is 20 bytes long, 18 before it and 2 after, so the whole is 65535
  // bytes. This is the largest reply that fits; the later case adds one blank, making 65536, and
  // the read fails.
  const std::string exact = "{\"ok\":true,\"pad\":\"" + std::string(65535 - 20, 'x') + "\"}";
  return {
      {"compact", R"({"ok":true,"phase":"connected"})",
       replyMap(R"({"ok":true,"phase":"connected"})", true, "connected")},
      {"blank_after_colon", R"({"ok": true, "phase": "connected"})",
       replyMap(R"({"ok": true, "phase": "connected"})", false)},
      {"nested_ok", R"({"ok":false,"inner":{"ok":true}})", replyMap(R"({"ok":false,"inner":{"ok":true}})", true)},
      {"empty_phase", R"({"phase":"","ok":true})", replyMap(R"({"phase":"","ok":true})", true, "")},
      {"phase_key_at_the_end", R"({"ok":true,"phase":")", replyMap(R"({"ok":true,"phase":")", true)},
      {"phase_without_closing_quote", R"({"phase":"connecting)", replyMap(R"({"phase":"connecting)", false)},
      {"phase_with_escaped_quote", R"({"phase":"a\"b"})", replyMap(R"({"phase":"a\"b"})", false, "a\\")},
      {"shorter_than_nine_bytes", "\"ok\":tru", replyMap("\"ok\":tru", false)},
      {"cut_at_nul", std::string("{\"ok\":true}\0{\"phase\":\"x\"}", 25), replyMap("{\"ok\":true}", true)},
      {"not_json", "<html>", replyMap("<html>", false)},
      {"exactly_65535_bytes", exact, replyMap(exact, true)},
      {"65536_bytes", exact + " ", replyMap(kReadFailed, false)},
      // A SEQPACKET socket cannot tell a zero-length message from a closed peer: a failed read here.
      {"zero_length", "", replyMap(kReadFailed, false)},
  };
}

class IpcReplyTest : public IpcChannelTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(IpcReplyTest, AnswersTheReplyMap) {
  const ReplyCase& c = GetParam();
  // Queued before the call, so that the status exchange finds this reply waiting in place of the
  // simulator's own.
  harness_.sim().queueRawReply(c.reply);
  // The whole map is compared, so a phase key that should be absent fails the test as well.
  EXPECT_EQ(call("status"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, IpcReplyTest, ::testing::ValuesIn(replyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  // How the simulator should misbehave during the calls.
  devstack::TransportFailure failure;
  const char* raw;  // nullptr: the simulator's garbage bytes
};

// The short bound where the service never answers.
class IpcFailureTest : public IpcChannelTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  // The parameter is already set when the fixture is constructed, so it can choose the bound. With
  // NeverAnswer the plug-in has to wait its bound out for each of the four calls, hence the short
  // one.
  IpcFailureTest()
      : IpcChannelTest(GetParam().failure == devstack::TransportFailure::NeverAnswer
                           ? PluginHarness::kShortIoBoundMs
                           : PluginHarness::kAnsweredIoBoundMs) {}
};

// Each failure is tried with all four methods, because they share the same path through
// SendPipeRequest and should answer alike.
TEST_P(IpcFailureTest, EveryMethodAnswersTheFailureReply) {
  const FailureCase& c = GetParam();
  // Set once, before the loop, and expected to hold for every call in it.
  harness_.sim().setTransportFailure(c.failure);
  const std::vector<std::pair<const char*, EncodableValue>> calls = {
      {"registerSession", EncodableMap{{"session_nonce", "N"}}},
      {"status", {}},
      {"connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}}},
      {"disconnect", EncodableMap{{"reason", "user_action"}}},
  };
  for (const auto& [method, arguments] : calls) {
    // call() waits 10 s at most: an exchange held past the short bound would fail it (the
    // plug-in's own bound is 30 s).
    const EncodableMap reply = call(method, arguments);
    if (c.raw) {
      EXPECT_EQ(reply, replyMap(c.raw, false)) << method;
    } else {
      // Garbage is still a completed exchange, so its bytes come back in "raw". Exactly two
      // entries means "raw" and "ok" without a phase; the size is asserted before the text is
      // looked up.
      ASSERT_EQ(reply.size(), 2u);
      // rfind with position 0 tests for a prefix, so the bytes after "<html>" may be anything.
      EXPECT_EQ(reply.find(std::string_view("raw"))->string()->rfind("<html>", 0), 0u);
    }
  }
}

// A missing or busy pipe cannot be opened, so the reply is pipe_unavailable. With an oversized
// reply, a closed connection or no answer the request has been written, and the failure belongs to
// the read.
INSTANTIATE_TEST_SUITE_P(Failures, IpcFailureTest,
                         ::testing::Values(FailureCase{"no_pipe", devstack::TransportFailure::NoPipe, kUnavailable},
                                           FailureCase{"busy", devstack::TransportFailure::Busy, kUnavailable},
                                           FailureCase{"garbage", devstack::TransportFailure::Garbage, nullptr},
                                           FailureCase{"oversize", devstack::TransportFailure::Oversize, kReadFailed},
                                           FailureCase{"closes_without_answering",
                                                       devstack::TransportFailure::CloseWithoutAnswer, kReadFailed},
                                           // Bounded by the pipe-bound setting the harness gives the plug-in (400 ms).
                                           FailureCase{"never_answers", devstack::TransportFailure::NeverAnswer,
                                                       kReadFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plug-in's own pipe bound (30 s): no exchange ends by itself while the test looks.
class IpcHangTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness_.loaded()) << harness_.loadError().toStdString(); }
  // The 30 s bound is longer than each 10 s wait in the test, so an exchange that ends within such
  // a wait was ended by something else.
  PluginHarness harness_{tarnwick_windows_vpn::kDefaultIoBoundMs};
};

TEST_F(IpcHangTest, AHangingExchangeDoesNotBlockTheGuiThread) {
  harness_.sim().setTransportFailure(devstack::TransportFailure::NeverAnswer);
  // Shared with the coroutine, which keeps its own copy, so the flag stays valid even if a failed
  // assertion leaves the test early.
  auto done = std::make_shared<bool>(false);
  // The channel and flag are parameters and not captures: parameters are kept in the coroutine's
  // frame, while captures would die with the temporary lambda at the end of this statement. The
  // call suspends at co_await and the test goes on.
  auto status = [](platform::AppMethodChannel& channel, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
    co_await channel.invoke(QStringLiteral("status"));
    *flag = true;
  }(harness_.host().channel(kIpc), done);
  // The request is in: the pipe waits for an answer that never comes.
  ASSERT_TRUE(platform::testing::waitUntil([&] { return !harness_.sim().exchanges().empty(); }, 10s))
      << "the status request never reached the service";

  // The window channel runs on the GUI thread and answers while the pipe waits on the worker.
  const ChannelOutcome diagnostics = harness_.window("getSingleInstanceDiagnostics");
  EXPECT_TRUE(diagnostics.ok());
  // Still false, so the window channel answered during the exchange and not after it had ended.
  EXPECT_FALSE(*done);

  // The service goes: the waiting exchange ends as a failed read.
  harness_.sim().stop();
  EXPECT_TRUE(platform::testing::waitUntil([&] { return *done; }, 10s)) << "the status call did not end";
}

// ---- who serves the pipe ----

TEST_F(IpcChannelTest, AServerOfAnotherUserReceivesNoBytes) {
  std::string why;
  // Needs a server process that the plug-in does not accept; where none can be started, the test
  // is skipped with the reason.
  if (!TestPipeServer::canStartUntrusted(&why)) GTEST_SKIP() << why;
  harness_.sim().setTransportFailure(devstack::TransportFailure::NoPipe);  // frees the pipe's name
  // Both servers would give the same good answer, so the different results below come from who is
  // serving and not from the reply.
  const ServerStep answer{ServerStep::Kind::Reply, "{\"ok\":true}"};
  {
    // The inner block ends this server before the accepted one starts under the same pipe name.
    auto stranger = TestPipeServer::start({answer}, /*trusted=*/false);
    ASSERT_TRUE(stranger);
    // Uses the full profile, since its key fields are what the check must keep from another user's
    // server.
    EXPECT_EQ(call("connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}}),
              replyMap(kUnavailable, false));
    // The server still sees one connection, because VerifyPipeServer needs an open pipe to
    // examine.
    EXPECT_EQ(stranger->finish(), std::vector<std::string>{""});
  }
  // The counter-check: a server run by the same user passes the uid comparison, receives the
  // request and is answered normally.
  auto own = TestPipeServer::start({answer});
  ASSERT_TRUE(own);
  EXPECT_EQ(call("status"), replyMap("{\"ok\":true}", true));
  EXPECT_EQ(own->finish(), std::vector<std::string>{R"({"v":1,"op":"status"})"});
}

}  // namespace
