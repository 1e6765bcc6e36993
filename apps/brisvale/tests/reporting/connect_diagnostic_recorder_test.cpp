/*
 * Drives a ConnectDiagnosticRecorder through whole connection attempts and checks the events that
 * land in a ConnectDiagnosticStore, along with the store's size limit, the event's JSON and the
 * mapping from errors to failure stages. The fixture joins the recorder to a virtual clock, a
 * fixed environment and scripted network answers, so durations and timestamps come out exact. A
 * test begins an attempt under a session id, adds marks and finishes it. The event reaches the
 * store later, once the network query has ended and settle() has run the pending work. Network
 * answers therefore have to be scripted before settling, and the store read after it.
 */
#include "reporting/connect_diagnostic_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/connect_diagnostic_privacy.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/core/text.h"
#include "platform/embedding/channel_error.h"
#include "platform/state/tests/state_test_support.h"
#include "services/connectivity_source.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::testing::FakeService;
using Privacy = ConnectDiagnosticPrivacy;

// Fixed app and device values, so that an event's fields and hashes can be compared with literals.
// Clearing deviceLoaded makes the device id unavailable.
class FakeEnvironment final : public ConnectDiagnosticEnvironment {
 public:
  QString appVersion() const override { return QStringLiteral("windows-poc-full-20260626"); }
  QString buildNumber() const override { return QStringLiteral("2026062601"); }
  QString deviceId() const override {
    // Thrown rather than returned as an empty id: the recorder has to drop the event on this and
    // still let finishCancelled() return normally.
    if (!deviceLoaded) throw std::logic_error("DeviceIdentityService not initialized");
    return QStringLiteral("prod-windows-1234");
  }
  QString osVersion() const override { return QStringLiteral("Windows 11"); }
  QString deviceModel() const override { return QStringLiteral("DESKTOP-01"); }

  bool deviceLoaded = true;
};

// The network status; each query takes the next scripted answer.
class ScriptedConnectivity final : public ConnectivitySource {
 public:
  QCoro::Task<QStringList> connectionKinds() override { return answers.fetch(); }
  // Tests fill this script, hold or release its answers, and count the calls made to it.
  FakeService<QStringList> answers;
};

// The node that the attempts here connect to. Its region code and regionName differ, so the
// event's region shows which one was taken (the name). The address feeds both the hash and the
// masked form.
NodeInfo hongKong() {
  NodeInfo node;
  node.id = "hk-01";
  node.name = QStringLiteral("香港 01");
  node.country = "HK";
  node.region = "hk";
  node.regionName = QStringLiteral("香港");
  node.endpointIp = "198.51.100.7";
  node.wgPort = 51821;
  return node;
}

// A probe result with its checks set one by one. The domestic check doesn't enter into ok, so
// probe(true, false, true, true) still counts as ok. The message carries a bearer value to show
// that the event masks it.
ConnectivityProbeResult probe(bool backendOk, bool domesticOk, bool exitOk, bool dnsOk) {
  ConnectivityProbeResult result;
  result.nodeId = "hk-01";
  result.ok = backendOk && exitOk && dnsOk;
  result.diagnostics.targetType = "international";
  result.diagnostics.backendApiOk = backendOk;
  result.diagnostics.domesticSiteOk = domesticOk;
  result.diagnostics.exitIpOk = exitOk;
  result.diagnostics.dnsOk = dnsOk;
  // These two are set whatever the flags say, so a test that needs them absent has to reset them.
  // They differ so that probe_latency_ms tells which check it came from.
  result.diagnostics.exitIpLatencyMs = 88;
  result.diagnostics.dnsLatencyMs = 12;
  result.diagnostics.userMessage = QStringLiteral("线路出口不可用 Bearer abc.def");
  return result;
}

// The keys in iteration order, so tests can check the order of an event's fields as well as their
// presence.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

class ConnectDiagnosticRecorderTest : public ::testing::Test {
 protected:
  // Settles the network queries and the event builds.
  void settle() {
    // Work passes between the scheduler and the event loop: the first run starts what is due,
    // draining delivers what was posted, and the second run picks up what that delivery scheduled.
    scheduler.runPending();
    platform::testing::drainEvents();
    scheduler.runPending();
  }
  // Queues the same answer several times, ready at once. A test needs one for each finished
  // attempt that gets as far as the network query.
  void answerNetwork(QStringList kinds = {QStringLiteral("ethernet")}, int times = 1) {
    for (int i = 0; i < times; ++i) connectivity.answers.answer(kinds, FakeService<QStringList>::When::now);
  }
  // Starts an attempt with line, node and user id held constant. The default context gives an
  // event with is_switching_node false and switch_type first_connect.
  void begin(const QString& session, int retry = 0, ConnectDiagnosticContext context = {}) {
    recorder.beginAttempt(session, context, QStringLiteral("line-hk"), hongKong(), retry, QStringLiteral("42"));
  }

  platform::VirtualScheduler scheduler;
  ConnectDiagnosticStore store;
  FakeEnvironment environment;
  ScriptedConnectivity connectivity;
  // Declared last because it is built from the four members above; members are destroyed in
  // reverse order, so it also goes before them.
  ConnectDiagnosticRecorder recorder{store, environment, connectivity, scheduler};
};

// Follows one failed attempt from begin to stored event and pins its whole JSON. The stage
// durations are handed in by the caller, while the total comes from the scheduler's clock: the
// marks add up to 1824 ms, yet total_connect_ms is the 2345 ms that passed between begin and
// finish.
TEST_F(ConnectDiagnosticRecorderTest, AFailedAttemptBecomesOneFlatEvent) {
  // Two kinds at once: the event names wifi, although ethernet comes first in the list.
  answerNetwork({QStringLiteral("ethernet"), QStringLiteral("wifi")});
  const platform::UtcTime start = scheduler.now();
  begin("s1");
  recorder.markProfileDone("s1", 320);
  recorder.markBuildConfigDone("s1", 4);
  recorder.markTunnelStartDone("s1", 1500);
  scheduler.advanceBy(2345ms);
  recorder.finishFailed("s1", std::nullopt, QStringLiteral("等待 connected 超时 token=abc"), "handshake_timeout",
                        QStringLiteral("failed"));
  // The attempt closes within finishFailed(), before its event has been built, so a later call for
  // s1 finds nothing open.
  EXPECT_FALSE(recorder.hasOpenAttempt("s1"));
  settle();

  // An ASSERT, since front() on an empty list is undefined and the test can't go on without an
  // event.
  ASSERT_EQ(store.events().size(), 1);
  const ConnectDiagnosticEvent& event = store.events().front();
  EXPECT_EQ(event.totalConnectMs, 2345);
  EXPECT_EQ(event.connectStartAt, start);
  EXPECT_EQ(event.networkType, "wifi");
  // The event holds hashes in place of the raw user and device ids.
  EXPECT_EQ(event.userIdHash, Privacy::hashId("42"));
  EXPECT_EQ(event.deviceIdHash, Privacy::hashId("prod-windows-1234"));

  const Json json = event.toJson();
  // Comparing the full list fixes the order and also shows what is left out when it was never set:
  // the old node and line, the handshake wait, the error code and the probe keys.
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"connect_session_id",
                                                    "app_version",
                                                    "build_number",
                                                    "platform",
                                                    "os_version",
                                                    "device_model",
                                                    "network_type",
                                                    "user_id_hash",
                                                    "device_id_hash",
                                                    "created_at",
                                                    "node_id",
                                                    "line_id",
                                                    "region",
                                                    "country_or_area",
                                                    "endpoint_host_hash",
                                                    "endpoint_ip_masked",
                                                    "endpoint_port",
                                                    "is_switching_node",
                                                    "switch_type",
                                                    "connect_start_at",
                                                    "fetch_profile_ms",
                                                    "build_config_ms",
                                                    "tunnel_start_ms",
                                                    "total_connect_ms",
                                                    "result",
                                                    "failure_stage",
                                                    "error_message_sanitized",
                                                    "retry_count",
                                                    "first_attempt_result",
                                                    "final_attempt_result",
                                                    "success_after_retry"}));
  EXPECT_EQ(json["connect_session_id"], "s1");
  EXPECT_EQ(json["app_version"], "windows-poc-full-20260626");
  EXPECT_EQ(json["build_number"], "2026062601");
  EXPECT_EQ(json["platform"], "windows");
  EXPECT_EQ(json["os_version"], "Windows 11");
  EXPECT_EQ(json["device_model"], "DESKTOP-01");
  EXPECT_EQ(json["node_id"], "hk-01");
  EXPECT_EQ(json["line_id"], "line-hk");
  EXPECT_EQ(json["region"], "香港");
  EXPECT_EQ(json["country_or_area"], "HK");
  EXPECT_EQ(json["endpoint_host_hash"], platform::toUtf8(Privacy::hashId("198.51.100.7")));
  EXPECT_EQ(json["endpoint_ip_masked"], "198.51.100.x");
  EXPECT_EQ(json["endpoint_port"], 51821);
  EXPECT_EQ(json["is_switching_node"], false);
  EXPECT_EQ(json["switch_type"], "first_connect");
  EXPECT_EQ(json["fetch_profile_ms"], 320);
  EXPECT_EQ(json["build_config_ms"], 4);
  EXPECT_EQ(json["tunnel_start_ms"], 1500);
  EXPECT_EQ(json["total_connect_ms"], 2345);
  EXPECT_EQ(json["result"], "failed");
  EXPECT_EQ(json["failure_stage"], "handshake_timeout");
  // Masking replaces the key together with its value, so token=abc becomes credential=***, and the
  // words around it stay.
  EXPECT_EQ(json["error_message_sanitized"], "等待 connected 超时 credential=***");
  EXPECT_EQ(json["retry_count"], 0);
  // The first result is the value passed to finishFailed(); the final one follows from which
  // finish method was called.
  EXPECT_EQ(json["first_attempt_result"], "failed");
  EXPECT_EQ(json["final_attempt_result"], "failed");
  EXPECT_EQ(json["success_after_retry"], false);
  // The clock hasn't moved since the finish, so the creation time is the start plus 2345 ms.
  EXPECT_EQ(json["created_at"], platform::toUtf8(platform::formatIso(start + 2345ms)));
}

// A switch between nodes that succeeds on its retry. The context given at begin, the marks and the
// probe given at the finish all have to meet in one event.
TEST_F(ConnectDiagnosticRecorderTest, ALineSwitchContextAndASuccessfulProbe) {
  // The kind mobile is written as cellular in the event.
  answerNetwork({QStringLiteral("mobile")});
  ConnectDiagnosticContext context;
  context.oldNodeId = "us-01";
  context.oldLineId = "international";
  context.isSwitchingNode = true;
  context.switchType = "overseas_to_overseas";
  context.oldTunnelStopMs = 800;
  context.waitAfterDisconnectMs = 500;
  begin("s2", 1, context);
  recorder.markHandshakeWaitDone("s2", 900);
  recorder.markProbeDone("s2", 2100);
  recorder.finishSuccess("s2", QStringLiteral("failed"), probe(true, false, true, true), true);
  settle();

  ASSERT_EQ(store.events().size(), 1);
  const Json json = store.events().front().toJson();
  EXPECT_EQ(json["network_type"], "cellular");
  EXPECT_EQ(json["old_node_id"], "us-01");
  EXPECT_EQ(json["old_line_id"], "international");
  EXPECT_EQ(json["is_switching_node"], true);
  EXPECT_EQ(json["switch_type"], "overseas_to_overseas");
  EXPECT_EQ(json["old_tunnel_stop_ms"], 800);
  EXPECT_EQ(json["wait_after_disconnect_ms"], 500);
  EXPECT_EQ(json["handshake_wait_ms"], 900);
  EXPECT_EQ(json["network_probe_ms"], 2100);
  EXPECT_EQ(json["result"], "success");
  // A success has no stage or error code, and these keys are dropped, but the message key stays
  // with an empty text.
  EXPECT_FALSE(json.contains("failure_stage"));
  EXPECT_FALSE(json.contains("error_code"));
  EXPECT_EQ(json["error_message_sanitized"], "");
  EXPECT_EQ(json["retry_count"], 1);
  EXPECT_EQ(json["first_attempt_result"], "failed");
  EXPECT_EQ(json["final_attempt_result"], "success");
  EXPECT_EQ(json["success_after_retry"], true);
  EXPECT_EQ(json["probe_type"], "international");
  EXPECT_EQ(json["probe_target_label"], "international");
  EXPECT_EQ(json["probe_dns_result"], "ok");
  // The helper sets no HTTP status: 200 is derived from the checks, and the failed domestic check
  // doesn't prevent it.
  EXPECT_EQ(json["probe_http_status"], 200);
  EXPECT_EQ(json["probe_latency_ms"], 88);  // the exit check's: backend and domestic have none
  // The message is passed on even though the probe succeeded, with the bearer value masked.
  EXPECT_EQ(json["probe_error_sanitized"], "线路出口不可用 auth_credential=***");
  const auto keys = keysOf(json);
  // The six probe keys close the object, in this order.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
            (std::vector<std::string>{"probe_type", "probe_target_label", "probe_dns_result", "probe_http_status",
                                      "probe_latency_ms", "probe_error_sanitized"}));
}

// Sets an attempt without a probe beside one whose checks all failed. The first has none of the
// probe keys; the second keeps its DNS result and error text but has no HTTP status and no
// latency.
TEST_F(ConnectDiagnosticRecorderTest, ProbeKeysFollowTheChecks) {
  // Two attempts get finished, so two answers are needed. An empty list of kinds gives the network
  // type unknown.
  answerNetwork({}, 2);
  begin("no-probe");
  recorder.finishFailed("no-probe", QStringLiteral("err_wg_set"), QStringLiteral("boom"), "api_failed", std::nullopt);
  begin("dead-probe");
  ConnectivityProbeResult dead = probe(false, false, false, false);
  // The helper fills these in even for failed checks. With both gone, no check has a latency left
  // to report.
  dead.diagnostics.exitIpLatencyMs.reset();
  dead.diagnostics.dnsLatencyMs.reset();
  recorder.finishFailed("dead-probe", QStringLiteral("probeDns"), dead.diagnostics.userMessage, "network_probe_failed",
                        std::nullopt, QStringLiteral("failed"), dead);
  settle();

  // Both answers are ready at once, so the events stand in the order in which the attempts were
  // finished.
  ASSERT_EQ(store.events().size(), 2);
  const Json noProbe = store.events()[0].toJson();
  for (const char* key : {"probe_type", "probe_target_label", "probe_dns_result", "probe_http_status",
                          "probe_latency_ms", "probe_error_sanitized"}) {
    EXPECT_FALSE(noProbe.contains(key)) << key;
  }
  EXPECT_EQ(noProbe["error_code"], "err_wg_set");
  EXPECT_FALSE(noProbe.contains("first_attempt_result"));
  EXPECT_EQ(noProbe["network_type"], "unknown");

  const Json deadProbe = store.events()[1].toJson();
  EXPECT_EQ(deadProbe["probe_dns_result"], "fail");
  EXPECT_FALSE(deadProbe.contains("probe_http_status"));
  EXPECT_FALSE(deadProbe.contains("probe_latency_ms"));
  EXPECT_TRUE(deadProbe.contains("probe_error_sanitized"));
}

// finishCancelled() takes just the session id and fills in the rest itself: the stage unknown, the
// error code user_cancelled and the final result cancelled. Marks made before the cancel are kept.
TEST_F(ConnectDiagnosticRecorderTest, ACancelKeepsTheMarksAndNamesTheUser) {
  answerNetwork();
  begin("s3");
  recorder.markProfileDone("s3", 50);
  recorder.finishCancelled("s3");
  settle();
  ASSERT_EQ(store.events().size(), 1);
  const Json json = store.events().front().toJson();
  EXPECT_EQ(json["result"], "cancelled");
  EXPECT_EQ(json["failure_stage"], "unknown");
  EXPECT_EQ(json["error_code"], "user_cancelled");
  EXPECT_EQ(json["final_attempt_result"], "cancelled");
  EXPECT_EQ(json["fetch_profile_ms"], 50);
}

// Calls for a session that isn't open are ignored without an error, whether it never began, was
// abandoned or has already finished.
TEST_F(ConnectDiagnosticRecorderTest, ClosedAbandonedAndUnknownSessionsGiveNothing) {
  // One answer is enough, as a single attempt here becomes an event; scriptDone() at the end
  // checks that it was taken.
  answerNetwork();
  recorder.markProfileDone("nobody", 1);
  recorder.finishSuccess("nobody", std::nullopt, probe(true, true, true, true), false);
  recorder.finishFailed("nobody", std::nullopt, std::nullopt, "unknown", std::nullopt);
  recorder.finishCancelled("nobody");

  begin("abandoned");
  recorder.abandonAttempt("abandoned");
  recorder.finishCancelled("abandoned");

  begin("closed");
  recorder.finishFailed("closed", std::nullopt, std::nullopt, "unknown", std::nullopt);
  // Too late to count: the first finish decides, so the event has no profile time and its result
  // stays failed.
  recorder.markProfileDone("closed", 99);
  recorder.finishCancelled("closed");
  settle();

  ASSERT_EQ(store.events().size(), 1);
  EXPECT_EQ(store.events().front().connectSessionId, "closed");
  EXPECT_EQ(store.events().front().fetchProfileMs, std::nullopt);
  EXPECT_EQ(store.events().front().result, "failed");
  EXPECT_TRUE(connectivity.answers.scriptDone());
}

// Beginning again under an open session id starts afresh and gives no event for the replaced
// attempt. The 10 ms mark is lost, the retry count is the new 2, and the total runs from the
// second begin, so it is 0 rather than 1000.
TEST_F(ConnectDiagnosticRecorderTest, ASecondBeginReplacesTheOpenAttempt) {
  answerNetwork();
  begin("s4", 0);
  recorder.markProfileDone("s4", 10);
  scheduler.advanceBy(1s);
  begin("s4", 2);
  recorder.finishCancelled("s4");
  settle();
  ASSERT_EQ(store.events().size(), 1);
  EXPECT_EQ(store.events().front().retryCount, 2);
  EXPECT_EQ(store.events().front().fetchProfileMs, std::nullopt);
  EXPECT_EQ(store.events().front().totalConnectMs, 0);
}

// Contrasts two failures during the building of an event: a missing device id drops the event,
// while a failed network query costs it just the network type.
TEST_F(ConnectDiagnosticRecorderTest, NoEventWithoutADeviceIdentityAndUnknownNetworkOnFailure) {
  environment.deviceLoaded = false;
  begin("s5");
  recorder.finishCancelled("s5");
  settle();
  EXPECT_TRUE(store.events().isEmpty());
  // The device id is read before the network is asked, so no query was made and no answer had to
  // be scripted.
  EXPECT_EQ(connectivity.answers.calls(), 0);

  environment.deviceLoaded = true;
  connectivity.answers.failWith(QStringLiteral("no network information backend"));
  begin("s6");
  recorder.finishCancelled("s6");
  settle();
  ASSERT_EQ(store.events().size(), 1);
  EXPECT_EQ(store.events().front().networkType, "unknown");
}

// The order of the store follows the network answers, not the finishes. Here the second attempt's
// answer comes first, and each event must still get the answer to its own query.
TEST_F(ConnectDiagnosticRecorderTest, EventsEnterTheStoreWhenTheirNetworkCheckEnds) {
  connectivity.answers.answer({QStringLiteral("wifi")}, FakeService<QStringList>::When::held);
  connectivity.answers.answer({QStringLiteral("mobile")}, FakeService<QStringList>::When::held);
  begin("first");
  begin("second");
  recorder.finishCancelled("first");
  recorder.finishCancelled("second");
  // Settling lets both queries start and wait: the first attempt's for wifi, the second's for
  // mobile.
  settle();
  EXPECT_TRUE(store.events().isEmpty());
  // Frees the second attempt's answer; the plain release() below then frees the one that remains.
  connectivity.answers.release(/*newest=*/true);
  settle();
  connectivity.answers.release();
  settle();
  ASSERT_EQ(store.events().size(), 2);
  EXPECT_EQ(store.events()[0].connectSessionId, "second");
  EXPECT_EQ(store.events()[0].networkType, "cellular");
  EXPECT_EQ(store.events()[1].connectSessionId, "first");
}

// Destroys a recorder while its event still waits for the network. The answer that arrives
// afterwards must not lead to a stored event.
TEST_F(ConnectDiagnosticRecorderTest, ARecorderGoneBeforeItsEventIsBuiltStoresNothing) {
  connectivity.answers.answer({}, FakeService<QStringList>::When::held);
  {
    // The block ends this recorder's life before release(), while the store and the fakes live on,
    // so a late event would be seen.
    ConnectDiagnosticRecorder shortLived(store, environment, connectivity, scheduler);
    shortLived.beginAttempt("s7", {}, std::nullopt, hongKong(), 0, std::nullopt);
    shortLived.finishCancelled("s7");
  }
  connectivity.answers.release();
  settle();
  EXPECT_TRUE(store.events().isEmpty());
}

// Sessions 1 to 51 go in and 2 to 51 remain, oldest first: an event beyond the fiftieth pushes out
// the one at the front.
TEST(ConnectDiagnosticStoreTest, KeepsTheNewestFifty) {
  ConnectDiagnosticStore store;
  for (int i = 1; i <= 51; ++i) {
    ConnectDiagnosticEvent event;
    event.connectSessionId = QString::number(i);
    store.add(event);
  }
  ASSERT_EQ(store.events().size(), 50);
  EXPECT_EQ(store.events().front().connectSessionId, "2");
  EXPECT_EQ(store.events().back().connectSessionId, "51");
}

// Empty optional fields are treated in two ways: line_id is written as null, while the keys in the
// loop are left out.
TEST(ConnectDiagnosticEventTest, MissingValuesAreLeftOutOrNull) {
  const Json json = ConnectDiagnosticEvent{}.toJson();
  EXPECT_TRUE(json["line_id"].is_null());
  for (const char* key : {"endpoint_host_hash", "endpoint_ip_masked", "old_node_id", "old_line_id", "fetch_profile_ms",
                          "failure_stage", "error_code", "first_attempt_result"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  // The total catches a key that appears or vanishes without being named above.
  EXPECT_EQ(json.size(), 23u);
}

// Typed IPC failures have stages of their own; other errors are matched by their text, without
// regard to case. For a channel error both code and message count: pipe_unavailable is found in
// the first, Access denied in the second.
TEST(ConnectDiagnosticRecorderStageTest, FailureStageForErrorTable) {
  struct Case {
    // An exception_ptr holds any thrown type, so typed failures, plain errors, an int and a null
    // pointer fit in one table.
    std::exception_ptr error;
    const char* stage;
  };
  // An error with nothing but its text to go by. The wording decides: Connected together with
  // timeout is a handshake_timeout, while timeout alone stays unknown.
  auto plain = [](const char* what) { return std::make_exception_ptr(std::runtime_error(what)); };
  const std::vector<Case> cases = {
      {std::make_exception_ptr(WindowsVpnIpcFailure::serviceStartFailed("sc start failed")), "service_start_failed"},
      {std::make_exception_ptr(WindowsVpnIpcFailure::ipcUnavailable(QStringLiteral("pipe_busy"))), "ipc_unavailable"},
      {std::make_exception_ptr(WindowsVpnIpcFailure::serviceMissing()), "service_missing"},
      {plain("pipe_unavailable"), "ipc_unavailable"},
      {std::make_exception_ptr(platform::ChannelError::error(QStringLiteral("pipe_unavailable"))), "ipc_unavailable"},
      {std::make_exception_ptr(
           platform::ChannelError::error(QStringLiteral("connect_failed"), QStringLiteral("Access denied"))),
       "permission_failed"},
      {plain("W-RUNTIME-IPC-UNAVAILABLE: x"), "ipc_unavailable"},
      {plain("VPN Permission refused"), "permission_failed"},
      {plain("access DENIED"), "permission_failed"},
      {plain("Native Tunnel Still Running after stop"), "old_tunnel_stop_failed"},
      {plain("tunnel did not start"), "tunnel_start_failed"},
      {plain("StartVpn returned false"), "tunnel_start_failed"},
      {plain("wait for Connected: timeout"), "handshake_timeout"},
      {plain("timeout"), "unknown"},
      {plain("boom"), "unknown"},
      {std::make_exception_ptr(42), "unknown"},
      {nullptr, "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConnectDiagnosticRecorder::failureStageForError(c.error), c.stage) << c.stage;
  }
}

}  // namespace
}  // namespace brisvale
