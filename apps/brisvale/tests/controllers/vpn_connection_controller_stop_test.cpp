// Disconnect, cancel, the line-switch stop, reconnect, the picker preparation and the stage
// handler of the connection controller, on virtual time with scripted fakes.
#include "controller_harness.h"

#include <gtest/gtest.h>

#include "platform/async/spawn.h"
#include "platform/core/text.h"
#include "services/api_exception.h"
#include "services/windows/state_error.h"

namespace brisvale::testing {
namespace {

using platform::Json;
using Phase = VpnConnectionPhase;

// Three cases collapse into plain text so that tests can compare with one string. A missing record
// and a missing key both read "<absent>", a string comes back without its JSON quotes, and other
// values are dumped, so a boolean true reads "true" and so does the string "true".
std::string recordText(const std::optional<Json>& record, const char* key) {
  if (!record || !record->contains(key)) return "<absent>";
  const Json& v = (*record)[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// --- disconnect ---------------------------------------------------------------------------

TEST(Disconnect, FromConnectedStopsAndKeepsOnlyTheLastErrorAndConnectedTime) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  // Taken before the stop because the time and error that must survive are compared with the
  // connected state's own values, not with constants.
  const VpnUiState before = h.state();
  h.run(h.controller().disconnect());
  const VpnUiState s = h.state();
  EXPECT_EQ(h.phases(), QStringList({"disconnecting", "idle"}));
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"user_action"});
  EXPECT_FALSE(s.message.has_value());
  EXPECT_EQ(s.lastConnectedAt, before.lastConnectedAt);
  EXPECT_EQ(s.lastError, before.lastError);
  // A plain disconnect ends on generation 0. The cancel tests below expect the number to grow by
  // one instead, so the two ways back to idle are not interchangeable for code that compares
  // generations.
  EXPECT_EQ(s.connectGeneration, 0);
  EXPECT_EQ(s.lastResultSummary, QString());
  EXPECT_FALSE(s.lastSelfCheck.has_value());
  EXPECT_FALSE(h.stablePrefsMarked());
  EXPECT_EQ(recordText(h.nodeSwitch.snapshotFields(), "active_service_delete_result"), "ok");
}

TEST(Disconnect, WhileConnectingRunsOnceTheConnectHasEnded) {
  ControllerHarness h(1ms);
  // The slow profile keeps the connect in flight for two virtual seconds, which gives runUntil a
  // point inside requestingProfile at which the disconnect can be started.
  h.profileApi->latency = 2s;
  h.start(h.controller().connect(node("hk-01")));
  ASSERT_TRUE(h.scheduler.runUntil([&] { return h.state().phase == Phase::requestingProfile; }));
  h.start(h.controller().disconnect());
  h.finish();
  // The list proves the order: the running connect is not cut short but passes through all six of
  // its phases up to connected, and only then does the queued disconnect publish its two.
  EXPECT_EQ(h.phases(), QStringList({"preparing", "requestingProfile", "profileReady", "connecting", "verifying",
                                     "connected", "disconnecting", "idle"}));
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"user_action"});
  EXPECT_FALSE(h.tunnel.isRunning());
}

// Idle in the controller does not prove that the system has no tunnel, so the stop request goes
// out whatever the phase says.
TEST(Disconnect, FromIdleStillSendsAStop) {
  ControllerHarness h;
  h.run(h.controller().disconnect());
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"user_action"});
  EXPECT_EQ(h.state().phase, Phase::idle);
}

TEST(Disconnect, ATunnelStillRunningAfterEightSecondsEndsFailed) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  // Set after connectTo so that the connect itself is undisturbed and just the stop under test has
  // no effect.
  h.tunnel.stopNeverWorks = true;
  h.run(h.controller().disconnect());
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  // The two texts differ on purpose in this outcome: the message warns that the system VPN may
  // still be running, while lastError carries the shorter "still cleaning up" text. The next test
  // expects that shorter text as the message, because there the tunnel is down.
  EXPECT_EQ(s.message, QStringLiteral("断开未完成，系统 VPN 可能仍在运行，请切换节点自动清理或到系统设置关闭 VPN。"));
  EXPECT_EQ(s.lastError, QStringLiteral("正在清理上一次连接，请稍候重试。"));
  EXPECT_TRUE(s.failedButTunnelRunning);
  EXPECT_EQ(s.nativeTunnelRunning, true);
  EXPECT_EQ(s.systemVpnActive, true);
  // Bounds on virtual time. The disconnect has to wait the full 8,000 ms before it gives up, and
  // it must not start another long wait afterwards.
  EXPECT_GE(h.elapsedMs(), 8'000);
  EXPECT_LT(h.elapsedMs(), 9'000);
}

TEST(Disconnect, APerConnectionServiceStuckInDeletePendingIsRecordedAndReported) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  // Separates the two conditions of a finished stop: the tunnel goes down as asked, but its
  // service stays in delete-pending. That alone is enough to end in failed, with
  // failedButTunnelRunning left false.
  h.tunnel.activeServiceDeletePending = true;
  h.run(h.controller().disconnect());
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.message, QStringLiteral("正在清理上一次连接，请稍候重试。")) << "the tunnel itself is down";
  EXPECT_FALSE(s.failedButTunnelRunning);
  const auto record = h.nodeSwitch.snapshotFields();
  EXPECT_EQ(recordText(record, "active_service_delete_result"), "timeout");
  EXPECT_EQ(recordText(record, "active_service_delete_pending"), "true");
  EXPECT_EQ(recordText(record, "switch_failure_stage"), "active_service_delete_timeout");
}

// Both sources of knowledge fail here: the stop throws, and the status that would tell whether the
// tunnel survived cannot be read. The unknown is treated as still running, so the flag is true and
// the message is the warning one. The state has to be settled before the error reaches the caller,
// or the phase would stay at disconnecting.
TEST(Disconnect, AStatusQueryFailingAfterAFailedStopLeavesFailedAndReachesTheCaller) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.tunnel.stopFailure = [] { throw StateError(QStringLiteral("channel gone")); };
  h.tunnel.failingStatusQueries = -1;
  EXPECT_THROW(h.run(h.controller().disconnect()), StateError);
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed) << "never left disconnecting";
  EXPECT_TRUE(s.failedButTunnelRunning);
  EXPECT_EQ(s.message, QStringLiteral("断开未完成，系统 VPN 可能仍在运行，请切换节点自动清理或到系统设置关闭 VPN。"));
}

TEST(Disconnect, AFailingStablePreferenceRemovalKeepsTheCleanStop) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  // Writes start failing after the connect, so the error meets the disconnect alone. Removing the
  // stable preference is secondary: its failure must not turn a stopped tunnel into a failed
  // state.
  h.stablePreferences.setFailWrites(true);
  h.run(h.controller().disconnect());
  EXPECT_EQ(h.state().phase, Phase::idle);
}

// --- cancel -------------------------------------------------------------------------------

TEST(Cancel, NotBusyDoesNothing) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.run(h.controller().cancelConnect());
  EXPECT_TRUE(h.published().empty());
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty());
}

TEST(Cancel, AFailureThatSuggestsSwitchingCountsAsBusyAndIsCancelled) {
  ControllerHarness h;
  // The scripted tunnel reports connecting and nothing further, so the connect can only end by
  // giving up, with the text asserted below.
  h.tunnel.stagesAfterStart = {TunnelStage::connecting};
  h.run(h.controller().connect(node("hk-01")));
  // An assertion that ends the test, since the cancel acts on this failure only because its text
  // suggests switching lines.
  ASSERT_EQ(h.state().message, QStringLiteral("VPN 启动失败，请重试或切换线路"));
  const int generation = h.state().connectGeneration;
  h.clearPublished();
  h.run(h.controller().cancelConnect());
  const VpnUiState s = h.state();
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"user_cancel"});
  EXPECT_EQ(s.phase, Phase::idle);
  EXPECT_EQ(s.message, QStringLiteral("已取消连接"));
  // A cancel moves the generation on by one rather than resetting it, so the number held by the
  // cancelled attempt no longer matches.
  EXPECT_EQ(s.connectGeneration, generation + 1);
  EXPECT_FALSE(s.sessionId.has_value());
  EXPECT_FALSE(h.tunnel.isRunning());
}

TEST(Cancel, AStopErrorWithNothingUpIsStillACleanCancel) {
  ControllerHarness h;
  h.tunnel.stagesAfterStart = {TunnelStage::connecting};
  h.run(h.controller().connect(node("hk-01")));
  // The tunnel is gone before the cancel, and the stop request then throws. The result follows
  // from whether a tunnel is up, not from whether the stop call succeeded, so this still ends in
  // idle with the cancelled text.
  h.tunnel.loseTunnel();
  h.tunnel.stopFailure = [] { throw StateError(QStringLiteral("channel gone")); };
  h.run(h.controller().cancelConnect());
  EXPECT_EQ(h.state().phase, Phase::idle);
  EXPECT_EQ(h.state().message, QStringLiteral("已取消连接"));
}

TEST(Cancel, AStopThatLeavesTheTunnelUpIsNoCleanCancel) {
  ControllerHarness h;
  h.tunnel.stagesAfterStart = {TunnelStage::connecting};
  h.run(h.controller().connect(node("hk-01")));
  // The counterpart of the previous test: here the stop call does not throw, yet the tunnel stays
  // up, so reporting a cancelled connect would be wrong and the state ends in failed.
  h.tunnel.stopNeverWorks = true;
  h.run(h.controller().cancelConnect());
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.message, QStringLiteral("断开未完成，系统 VPN 可能仍在运行，请切换节点自动清理或到系统设置关闭 VPN。"));
  EXPECT_TRUE(s.failedButTunnelRunning);
  EXPECT_EQ(s.nativeTunnelRunning, true);
  // The sum covers the connect that gives up and the cancel after it: together they take at least
  // 80,000 ms of virtual time.
  EXPECT_GE(h.elapsedMs(), 60'000 + 20'000);
}

// One phase of a connect at which the cancel is started; the name becomes the suffix of the test's
// name.
struct CancelPoint {
  const char* name;
  Phase phase;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CancelPoint& c, std::ostream* os) { *os << c.name; }

class CancelDuringTest : public ::testing::TestWithParam<CancelPoint> {};

// Each phase runs twice, with a connect that succeeds and with one whose probe fails, because the
// cancel waits for the end of the connect and then judges the state it finds. After connected it
// has nothing to do; after the failure it stops and goes to idle.
TEST_P(CancelDuringTest, ActsOnlyOnceTheConnectHasEnded) {
  for (const bool connectSucceeds : {true, false}) {
    SCOPED_TRACE(connectSucceeds);
    ControllerHarness h(1ms);
    // The failure text matters here: it asks the user to switch lines, which is what makes the
    // failed state still count as busy when the waiting cancel gets its turn.
    if (!connectSucceeds) h.probe.result = failedProbe("hk-01", ConnectivityProbeFailureKind::dns, "请切换线路");
    h.start(h.controller().connect(node("hk-01")));
    ASSERT_TRUE(h.scheduler.runUntil([&] { return h.state().phase == GetParam().phase; }));
    h.start(h.controller().cancelConnect());
    h.finish();
    const qsizetype ended =
        h.trace.indexOf(connectSucceeds ? QStringLiteral("state connected") : QStringLiteral("state failed"));
    // indexOf gives -1 when the entry is missing, and with -1 the later check that the stop comes
    // after the end would pass for a stop at any position.
    ASSERT_GE(ended, 0);
    if (connectSucceeds) {
      EXPECT_EQ(h.state().phase, Phase::connected);
      EXPECT_EQ(h.tunnel.stopReasons().count(QStringLiteral("user_cancel")), 0);
    } else {
      // The failure text suggests switching lines, so it counts as busy and the cancel acts.
      EXPECT_EQ(h.state().phase, Phase::idle);
      EXPECT_EQ(h.state().message, QStringLiteral("已取消连接"));
      EXPECT_GT(h.trace.indexOf(QStringLiteral("stop user_cancel")), ended);
    }
  }
}

// The lambda turns the case name into part of the test name, which GoogleTest restricts to
// letters, digits and underscores, so new names must keep to those.
INSTANTIATE_TEST_SUITE_P(Phases, CancelDuringTest,
                         ::testing::Values(CancelPoint{"Preparing", Phase::preparing},
                                           CancelPoint{"RequestingProfile", Phase::requestingProfile},
                                           CancelPoint{"Connecting", Phase::connecting},
                                           CancelPoint{"Verifying", Phase::verifying}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- switch stop --------------------------------------------------------------------------

TEST(SwitchStop, ANormalStopThatTimesOutIsFollowedByAForcedOne) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  // The tunnel obeys forced stops only, so the first request runs into its time limit and the
  // controller has to escalate. The reason passed in is the base for the others: failure_panel,
  // then failure_panel_force, then failure_panel_force_retry.
  h.tunnel.ignoreUnforcedStops = true;
  const bool stopped = h.runBool(h.controller().disconnectForNodeSwitch(QStringLiteral("failure_panel")));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList({"failure_panel", "failure_panel_force", "failure_panel_force_retry"}));
  const qint64 forced = h.trace.timeOf(QStringLiteral("stop failure_panel_force force"));
  EXPECT_GE(forced, 25'000);
  // The second forced request follows the first by exactly 400 ms. If the first one goes out at
  // 25,000 ms, the retry is due at 25,400 ms.
  EXPECT_EQ(h.trace.timeOf(QStringLiteral("stop failure_panel_force_retry force")), forced + 400);
  // The slot holds the latest stop only, with the mode appended to the reason after a colon.
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastStopVpn).value("reason", ""), "failure_panel_force_retry:force");
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::idle);
  EXPECT_FALSE(s.message.has_value());
  // Unlike a plain disconnect, which ends on 0, the stop for a switch keeps the generation above
  // 1, so the count runs on into the connect that may follow.
  EXPECT_GT(s.connectGeneration, 1);
  EXPECT_EQ(h.phases(), QStringList({"disconnecting", "idle"}));
  // The text about changing lines belongs to the disconnecting state alone; by the time idle is
  // published the message is empty again.
  EXPECT_EQ(h.published().front().state.message, QStringLiteral("正在断开旧线路并连接新线路，请稍候。"));
  EXPECT_EQ(recordText(h.nodeSwitch.snapshotFields(), "native_disconnect_result"), "ok");
}

TEST(SwitchStop, BothStopsFailingWithTheTunnelUpEndFailed) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.tunnel.stopNeverWorks = true;
  EXPECT_FALSE(h.runBool(h.controller().disconnectForNodeSwitch(QStringLiteral("failure_panel"))));
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  // With a tunnel still up, message and lastError carry the same text, asking the user to wait for
  // the cleanup. The next test shows the other branch: no tunnel left, so the message tells the
  // user to choose another line, and the recorded stage is native_disconnect_failed.
  EXPECT_EQ(s.message, QStringLiteral("上一条线路还在清理中，请稍后再试。"));
  EXPECT_EQ(s.lastError, QStringLiteral("上一条线路还在清理中，请稍后再试。"));
  EXPECT_TRUE(s.failedButTunnelRunning);
  EXPECT_EQ(s.nativeTunnelRunning, true);
  EXPECT_EQ(recordText(h.nodeSwitch.snapshotFields(), "switch_failure_stage"), "native_idle_timeout");
  // 25 s normal wait, 400 ms between the forced requests, 30 s forced wait.
  EXPECT_GE(h.elapsedMs(), 55'400);
}

TEST(SwitchStop, AFailedStopWithNothingUpSaysTheLineIsUnavailable) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.tunnel.activeServiceDeletePending = true;  // the tunnel is down, its service never goes
  EXPECT_FALSE(h.runBool(h.controller().disconnectForNodeSwitch(QStringLiteral("user_stale_disconnect"))));
  EXPECT_EQ(h.state().message, QStringLiteral("当前线路暂时不可用，请切换其他线路。"));
  EXPECT_FALSE(h.state().failedButTunnelRunning);
  EXPECT_EQ(recordText(h.nodeSwitch.snapshotFields(), "switch_failure_stage"), "native_disconnect_failed");
}

// --- reconnect ----------------------------------------------------------------------------

TEST(Reconnect, FromConnectedStopsPausesAndConnectsTheTarget) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  const NodeInfo target = node("us-01", "US");
  h.run(h.controller().reconnect(target));
  EXPECT_EQ(h.phases(), QStringList({"disconnecting", "idle", "preparing", "requestingProfile", "profileReady",
                                     "connecting", "verifying", "connected"}));
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"reconnect_us-01"});
  EXPECT_EQ(h.tunnel.startedNodeId(), QStringLiteral("us-01"));
  // The search for preparing starts at the idle entry, so that a preparing entry from the first
  // connect cannot be taken for that of the switch. The gap between the two must be exactly the
  // 500 ms pause.
  const qsizetype idle = h.trace.indexOf(QStringLiteral("state idle"));
  EXPECT_EQ(h.trace.timeOf(QStringLiteral("state preparing"), idle),
            h.trace.timeOf(QStringLiteral("state idle")) + 500);
  const auto record = h.nodeSwitch.snapshotFields();
  EXPECT_EQ(recordText(record, "switch_from_node_id"), "hk-01");
  EXPECT_EQ(recordText(record, "effective_connected_node_id"), "us-01");
  EXPECT_EQ(recordText(record, "service_tunnel_start_result"), "ok");
  EXPECT_EQ(recordText(record, "profile_endpoint_sent_to_native"), "203.0.113.7:51820");
  EXPECT_TRUE(record->contains("switch_duration_ms"));
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastReconnect).value("outcome", ""), "ok");
  // Pending work is run before the store is read, because recording the event need not be finished
  // when reconnect returns.
  h.scheduler.runPending();
  // Two events: one for the connect made by connectTo and one for the switch, which is the last in
  // the list.
  ASSERT_EQ(h.diagnosticStore.events().size(), 2);
  const ConnectDiagnosticEvent& e = h.diagnosticStore.events().back();
  EXPECT_TRUE(e.isSwitchingNode);
  EXPECT_EQ(e.switchType, QStringLiteral("overseas_to_overseas"));
  EXPECT_EQ(e.waitAfterDisconnectMs, 500);
  EXPECT_EQ(e.oldNodeId, QStringLiteral("hk-01"));
  EXPECT_EQ(e.oldLineId, QStringLiteral("international"));
}

TEST(Reconnect, AFailingDiagnosticsQueryAfterAVerifiedSwitchKeepsItConnected) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  // Gives the probe a duration, so that there is a moment after it is traced and before it ends in
  // which the next status query can be made to fail.
  h.probe.latency = 1ms;
  h.start(h.controller().reconnect(node("us-01", "US")));
  // The status query right after the probe (diagnostics only) fails.
  h.scheduler.runUntil([&] { return !h.trace.matching(QStringLiteral("probe us-01")).isEmpty(); });
  h.tunnel.failingStatusQueries = 1;
  h.finish();
  // Proves that the scripted failure was really met; without this check the test would also pass
  // if no status query followed the probe.
  EXPECT_EQ(h.trace.matching(QStringLiteral("status failed")).size(), 1);
  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_EQ(recordText(h.nodeSwitch.snapshotFields(), "effective_connected_node_id"), "us-01");
}

TEST(Reconnect, WhileConnectingSwitchesOnceTheConnectHasEnded) {
  ControllerHarness h(1ms);
  h.profileApi->latency = 2s;
  h.start(h.controller().connect(node("hk-01")));
  ASSERT_TRUE(h.scheduler.runUntil([&] { return h.state().phase == Phase::requestingProfile; }));
  h.start(h.controller().reconnect(node("us-01", "US")));
  h.finish();
  // Fourteen phases: six of the connect to hk-01, two of the stop, and six of the connect to
  // us-01. The running connect is left to finish even though its line is about to be replaced.
  EXPECT_EQ(h.phases(), QStringList({"preparing", "requestingProfile", "profileReady", "connecting", "verifying",
                                     "connected", "disconnecting", "idle", "preparing", "requestingProfile",
                                     "profileReady", "connecting", "verifying", "connected"}));
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"reconnect_us-01"});
  EXPECT_EQ(h.tunnel.startedNodeId(), QStringLiteral("us-01"));
  h.scheduler.runPending();
  ASSERT_EQ(h.diagnosticStore.events().size(), 2);
  // Not connected when the switch was asked for: recorded as a first connect.
  EXPECT_EQ(h.diagnosticStore.events().back().switchType, QStringLiteral("first_connect"));
}

TEST(Reconnect, FromIdleIsAFirstConnectWithoutSwitchFields) {
  ControllerHarness h;
  h.run(h.controller().reconnect(node("hk-01")));
  EXPECT_EQ(h.state().phase, Phase::connected);
  const auto record = h.nodeSwitch.snapshotFields();
  // Starting from idle there is no line to switch from, so the fields that describe a switch must
  // be absent altogether, not present with an empty value.
  EXPECT_FALSE(record->contains("profile_endpoint_sent_to_native"));
  EXPECT_FALSE(record->contains("effective_connected_node_id"));
  h.scheduler.runPending();
  ASSERT_EQ(h.diagnosticStore.events().size(), 1);
  EXPECT_EQ(h.diagnosticStore.events().front().switchType, QStringLiteral("first_connect"));
  EXPECT_FALSE(h.diagnosticStore.events().front().isSwitchingNode);
}

struct SwitchKindCase {
  const char* name;
  bool wasConnected;
  std::optional<NodeInfo> previous;
  NodeInfo target;
  const char* kind;
};

void PrintTo(const SwitchKindCase& c, std::ostream* os) { *os << c.name; }

// Sets both the CN region and the domestic tag, so these cases do not show which of the two
// decides. A node without them, such as hk-01, counts as overseas.
NodeInfo domestic(const QString& id) {
  NodeInfo n = node(id, QStringLiteral("CN"));
  n.tags << QStringLiteral("domestic");
  return n;
}

class SwitchKindTest : public ::testing::TestWithParam<SwitchKindCase> {};

// The previous connection is judged before the lines. With wasConnected false, hk-01 to us-01
// gives first_connect, although the same pair gives overseas_to_overseas when connected. A
// connected switch with no known previous node falls back to same_region_switch, and otherwise the
// kind is built from the two sides.
TEST_P(SwitchKindTest, ComesFromBothLines) {
  const auto& c = GetParam();
  EXPECT_EQ(VpnConnectionController::switchTypeFor(c.wasConnected, c.previous, c.target), QString(c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SwitchKindTest,
    ::testing::Values(SwitchKindCase{"firstConnect", false, node("hk-01"), node("us-01"), "first_connect"},
                      SwitchKindCase{"unknownPrevious", true, std::nullopt, node("us-01"), "same_region_switch"},
                      SwitchKindCase{"cnToCn", true, domestic("sh-01"), domestic("sz-01"), "cn_to_cn"},
                      SwitchKindCase{"cnToOverseas", true, domestic("sh-01"), node("us-01"), "cn_to_overseas"},
                      SwitchKindCase{"overseasToCn", true, node("hk-01"), domestic("sh-01"), "overseas_to_cn"},
                      SwitchKindCase{"overseasToOverseas", true, node("hk-01"), node("us-01"), "overseas_to_overseas"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the second switch B comes in while the first A runs.
enum class RacePoint { waitingForTheLock, duringTheStop, duringThePause, duringTheProfile };

struct RaceCase {
  const char* name;
  RacePoint point;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class SwitchRaceTest : public ::testing::TestWithParam<RaceCase> {};

// The delays place the race points in time: the stop takes 1 s, the pause 500 ms and the profile 2
// s, so A asks for its profile about 1.5 s after its turn begins. Wherever B arrives, A has to
// notice at its next step that it has been replaced and give up before starting a tunnel.
TEST_P(SwitchRaceTest, OnlyTheLastSwitchConnects) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.tunnel.stopTakes = 1s;
  h.profileApi->latency = 2s;
  const NodeInfo a = node("a-01", "JP");
  const NodeInfo b = node("b-01", "US");

  switch (GetParam().point) {
    case RacePoint::waitingForTheLock:
      h.start(h.controller().disconnect());  // holds the lock
      h.start(h.controller().reconnect(a));
      h.start(h.controller().reconnect(b));
      break;
    case RacePoint::duringTheStop:
      h.start(h.controller().reconnect(a));
      // Half of the one-second stop, so B arrives while A's stop request is still running; the
      // assertion confirms it.
      h.scheduler.advanceBy(500ms);
      ASSERT_EQ(h.state().phase, Phase::disconnecting);
      h.start(h.controller().reconnect(b));
      break;
    case RacePoint::duringThePause:
      h.start(h.controller().reconnect(a));
      // Idle is published when the stop is done and before the pause begins, so B arrives within
      // those 500 ms.
      h.scheduler.runUntil([&] { return h.state().phase == Phase::idle; });
      h.start(h.controller().reconnect(b));
      break;
    case RacePoint::duringTheProfile:
      h.start(h.controller().reconnect(a));
      h.scheduler.runUntil([&] { return h.state().phase == Phase::requestingProfile; });
      h.start(h.controller().reconnect(b));
      break;
  }
  h.finish();

  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_EQ(h.tunnel.startedNodeId(), QStringLiteral("b-01"));
  EXPECT_EQ(h.trace.matching(QStringLiteral("start a-01")).size(), 0) << "A never starts a tunnel";
  const auto record = h.nodeSwitch.snapshotFields();
  // The switch record is shared by both calls, so A giving up late must not leave its own target
  // in it over B's.
  EXPECT_EQ(recordText(record, "switch_to_node_id"), "b-01");
  // The first connected state after the race is B's.
  for (const PublishedState& p : h.published()) {
    if (p.state.phase == Phase::connected) {
      EXPECT_EQ(h.tunnel.startedNodeId(), QStringLiteral("b-01"));
    }
  }
  // A is replaced while still queued, so it sends no stop and asks for no profile. B still sends
  // its own stop although the disconnect before it has already taken the tunnel down.
  if (GetParam().point == RacePoint::waitingForTheLock) {
    EXPECT_EQ(h.tunnel.stopReasons(), QStringList({"user_action", "reconnect_b-01"}));
    EXPECT_EQ(h.trace.matching(QStringLiteral("profile a-01")).size(), 0);
  }
  if (GetParam().point == RacePoint::duringTheProfile) {
    // A's request had already gone out when B arrived, so one is expected; its answer is dropped
    // when it comes back.
    EXPECT_EQ(h.trace.matching(QStringLiteral("profile a-01")).size(), 1);
    h.scheduler.runPending();
    for (const ConnectDiagnosticEvent& e : h.diagnosticStore.events()) {
      EXPECT_NE(e.nodeId, QStringLiteral("a-01")) << "A's attempt is abandoned, not recorded";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Races, SwitchRaceTest,
                         ::testing::Values(RaceCase{"WaitingForTheLock", RacePoint::waitingForTheLock},
                                           RaceCase{"DuringTheStop", RacePoint::duringTheStop},
                                           RaceCase{"DuringThePause", RacePoint::duringThePause},
                                           RaceCase{"DuringTheProfile", RacePoint::duringTheProfile}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reconnect, ASupersededSwitchChangesNoStateAndRecordsItself) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.profileApi->latency = 2s;
  h.start(h.controller().connect(node("hk-01")));  // no-op while connected, but holds the lock a turn
  // The calls take the lock in the order they were started. By the time A's turn comes, B has
  // already been requested, so A ends before its stop, and its reason for giving up can still be
  // read from the record after B has finished.
  h.start(h.controller().disconnect());
  h.start(h.controller().reconnect(node("a-01")));
  h.start(h.controller().reconnect(node("b-01")));
  h.finish();
  EXPECT_EQ(h.trace.matching(QStringLiteral("stop reconnect_a-01")).size(), 0);
  EXPECT_EQ(recordText(h.nodeSwitch.snapshotFields(), "switch_abort_reason"), "user_cancelled_or_superseded");
}

TEST(Reconnect, AFailedSwitchStopDoesNotConnect) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.tunnel.stopNeverWorks = true;
  h.run(h.controller().reconnect(node("us-01")));
  EXPECT_EQ(h.state().phase, Phase::failed);
  // The one start is that of connectTo. A second would mean that the target was connected while
  // the old tunnel was still up.
  EXPECT_EQ(h.tunnel.startCount(), 1);
  const auto record = h.nodeSwitch.snapshotFields();
  EXPECT_EQ(recordText(record, "switch_abort_reason"), "native_disconnect_failed");
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastNodeSwitchFailure).value("reason", ""),
            "disconnect_for_switch_failed");
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastReconnect).value("outcome", ""), "failed");
}

TEST(Reconnect, CurrentNodeUsesTheSelection) {
  ControllerHarness h;
  // With no node selected the call has no target and returns without publishing anything; once one
  // is selected it connects, even from idle.
  h.run(h.controller().reconnectCurrentNode());
  EXPECT_TRUE(h.published().empty());
  h.environment.selected = node("hk-01");
  h.run(h.controller().reconnectCurrentNode());
  EXPECT_EQ(h.state().phase, Phase::connected);
}

// --- picker preparation -------------------------------------------------------------------

TEST(PickerPreparation, ConnectedDoesNothing) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.run(h.controller().prepareForNodeSelectionIfNeeded());
  EXPECT_TRUE(h.published().empty());
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty());
}

TEST(PickerPreparation, AFailedStateWithATunnelFlagStopsEvenWhenTheStatusIsIdle) {
  ControllerHarness h;
  h.probe.result = failedProbe("hk-01", ConnectivityProbeFailureKind::dns, QStringLiteral("DNS 解析异常"));
  // Builds a failed state that claims a running tunnel: the probe fails and the stop that cleans
  // up after it has no effect. The tunnel is then lost for real, so the flag in the state and the
  // actual status disagree, and the preparation must act on the flag.
  h.tunnel.stopNeverWorks = true;
  h.run(h.controller().connect(node("hk-01")));
  ASSERT_EQ(h.state().nativeTunnelRunning, true);
  h.tunnel.stopNeverWorks = false;
  h.tunnel.loseTunnel();
  h.run(h.controller().prepareForNodeSelectionIfNeeded());
  // Only the last reason is compared, since the failed connect may have sent stops of its own
  // before.
  EXPECT_EQ(h.tunnel.stopReasons().back(), QStringLiteral("open_node_picker"));
  EXPECT_EQ(h.state().phase, Phase::idle);
}

TEST(PickerPreparation, AnIdleStateWithATunnelStillRunningStopsIt) {
  ControllerHarness h;
  // A tunnel the controller did not start in this run, so its state is idle and only a status
  // query can reveal it.
  h.tunnel.leaveRunning();
  h.run(h.controller().prepareForNodeSelectionIfNeeded());
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"open_node_picker"});
  EXPECT_FALSE(h.tunnel.isRunning());
}

TEST(PickerPreparation, AConnectThatSucceedsMeanwhileKeepsItsTunnel) {
  ControllerHarness h;
  h.tunnel.leaveRunning();
  // Makes the status query take time, so that the disconnect and the connect can be started before
  // the preparation has its answer.
  h.tunnel.latency = 1ms;
  h.tunnel.stopTakes = 10ms;
  // The preparation's status query finds the old tunnel; while it runs, a disconnect takes the
  // lock and a connect queues behind it, so the preparation's switch stop comes after a connect
  // that reached connected.
  h.start(h.controller().prepareForNodeSelectionIfNeeded());
  h.start(h.controller().disconnect());
  h.start(h.controller().connect(node("hk-01")));
  h.finish();
  // The answer that a tunnel was running is out of date once the preparation gets the lock. It has
  // to look at the state again there, or it would stop the new connection.
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"user_action"});
  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_EQ(h.tunnel.stopReasons().count(QStringLiteral("open_node_picker")), 0);
}

// --- stage handler and notices ------------------------------------------------------------

TEST(StageHandler, ALostTunnelWhileConnectedGoesIdleWithoutAStop) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  h.tunnel.loseTunnel();
  // The stage change is delivered as pending work, so the state is still the old one until the
  // queue has run.
  h.scheduler.runPending();
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::idle);
  EXPECT_EQ(s.message, QStringLiteral("隧道已断开"));
  EXPECT_FALSE(s.lastSelfCheck.has_value());
  EXPECT_EQ(s.lastResultSummary, QString());
  // The tunnel is already gone when the handler runs, so it only changes the state; a stop request
  // would have nothing to act on.
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty());
}

TEST(StageHandler, StagesInOtherPhasesChangeNothing) {
  ControllerHarness h;
  h.profileApi->latency = 1s;
  h.start(h.controller().connect(node("hk-01")));
  h.scheduler.runUntil([&] { return h.state().phase == Phase::requestingProfile; });
  // Both stages are sent while the profile is being requested. The handler must ignore them, or a
  // late report from an older tunnel would end or falsely complete the connect.
  h.tunnel.stageStream().publish(TunnelStage::disconnected);
  h.tunnel.stageStream().publish(TunnelStage::connected);
  h.scheduler.runPending();
  EXPECT_EQ(h.state().phase, Phase::requestingProfile);
  EXPECT_EQ(h.state().message, QStringLiteral("正在配置线路…"));
  h.finish();
  ASSERT_EQ(h.state().phase, Phase::connected);
  // While disconnecting a disconnected stage changes nothing either.
  h.tunnel.stopTakes = 1s;
  h.start(h.controller().disconnect());
  h.scheduler.runPending();
  ASSERT_EQ(h.state().phase, Phase::disconnecting);
  h.tunnel.stageStream().publish(TunnelStage::disconnected);
  h.scheduler.runPending();
  EXPECT_EQ(h.state().phase, Phase::disconnecting);
  // The text of the connected state stays during disconnecting. The lost-tunnel message here would
  // mean that the handler had mistaken a requested stop for a dropped connection.
  EXPECT_EQ(h.state().message, QStringLiteral("已连接 · 国际线路可用"));
  h.finish();
  EXPECT_EQ(h.state().phase, Phase::idle);
}

TEST(Notices, OnlyNonBlankTextsReplaceTheNoticeAndNeitherTouchesTheSession) {
  ControllerHarness h;
  h.connectTo(node("hk-01"));
  const VpnUiState before = h.state();
  // The text is trimmed before it is stored. One that is blank after trimming is ignored rather
  // than clearing the notice, which takes clearUserNotice.
  h.controller().showNodeNotice(QStringLiteral("  线路维护  "));
  EXPECT_EQ(h.state().userNotice, QStringLiteral("线路维护"));
  h.controller().showNodeNotice(QStringLiteral("   "));
  EXPECT_EQ(h.state().userNotice, QStringLiteral("线路维护"));
  h.controller().clearUserNotice();
  EXPECT_FALSE(h.state().userNotice.has_value());
  EXPECT_EQ(h.state().sessionId, before.sessionId);
  EXPECT_EQ(h.state().connectGeneration, before.connectGeneration);
}

TEST(Notices, AConnectClearsANoticeShownBeforeIt) {
  ControllerHarness h;
  h.controller().showNodeNotice(QStringLiteral("先登录"));
  h.run(h.controller().connect(node("hk-01")));
  EXPECT_FALSE(h.state().userNotice.has_value());
}

// --- lifetime -----------------------------------------------------------------------------

TEST(Lifetime, AControllerDestroyedMidRunLeavesItsTasksToEndQuietly) {
  // Destroyed at every 250 ms of a reconnect with a slow stop and profile, so that the lock
  // wait, the stop, the idle poll, the pause, the profile and the stage poll are all hit.
  for (auto destroyAt = 0ms; destroyAt <= 6s; destroyAt += 250ms) {
    SCOPED_TRACE(destroyAt.count());
    auto h = std::make_unique<ControllerHarness>(1ms);
    h->connectTo(node("hk-01"));
    h->tunnel.stopTakes = 1s;
    h->profileApi->latency = 2s;
    // Spawned without waiting, so that both calls are still suspended when the controller goes
    // away; the disconnect queues behind the reconnect and covers the wait for the lock.
    platform::spawn(h->controller().reconnect(node("us-01")), QStringLiteral("reconnect"));
    platform::spawn(h->controller().disconnect(), QStringLiteral("disconnect"));
    h->scheduler.advanceBy(destroyAt);
    const auto tracedBefore = h->trace.entries().size();
    h->destroyController();
    // Far longer than the delays set above, so that each wait the tasks still hold runs out and
    // they resume with the controller already gone.
    h->scheduler.advanceBy(2min);
    for (qsizetype i = tracedBefore; i < h->trace.entries().size(); ++i) {
      EXPECT_FALSE(h->trace.entries().at(i).contains(QStringLiteral(" state "))) << "no state after destruction";
    }
  }
}

}  // namespace
}  // namespace brisvale::testing
