// The readiness, line-switch and single-instance records of the diagnostic report.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>
#include <vector>

#include "services/windows/windows_node_switch_diagnostics.h"
#include "services/windows/windows_single_instance_diagnostics.h"
#include "services/windows/windows_vpn_connect_diagnostics.h"

namespace brisvale {
namespace {

using platform::Json;

// 2026-06-26T08:00:00Z
constexpr qint64 kBaseMicros = 1782460800LL * 1000000;

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

class NodeSwitchTest : public ::testing::Test {
 protected:
  // The clock reads micros each time it is called, so a test moves time on by assigning the field.
  // micros is declared first and so has its value before the diagnostics are built.
  NodeSwitchTest() : diagnostics([this] { return platform::fromMicros(kBaseMicros + micros); }) {}

  qint64 micros = 0;
  WindowsNodeSwitchDiagnostics diagnostics;
};

TEST_F(NodeSwitchTest, BeginAttemptRecordsItsKeysInOrder) {
  EXPECT_FALSE(diagnostics.snapshotFields().has_value());
  // As round 3 and sequence 7 differ, a swap of these neighbouring integers would show. The absent
  // from-node is expected as null, not left out, and the target node appears under three keys.
  diagnostics.beginAttempt("a1", QStringLiteral("203.0.113.9"), "connected", std::nullopt, 3, 7, "node-b");
  const Json fields = diagnostics.snapshotFields().value();
  const Json expected = Json::parse(R"({"switch_attempt_id":"a1","switch_sequence":7,"switch_round_index":3,
    "switch_requested":true,"switch_started_at":"2026-06-26T08:00:00.000Z","switch_from_node_id":null,
    "switch_to_node_id":"node-b","user_selected_node_id":"node-b","target_node_id":"node-b",
    "phase_before_switch":"connected","exit_ip_before_switch":"203.0.113.9","exit_ip_stale":true})");
  // Comparing the dumped text checks the key order too.
  EXPECT_EQ(fields.dump(), expected.dump());
}

TEST_F(NodeSwitchTest, KeysAccumulateAcrossAttemptsAndGivenKeysWin) {
  diagnostics.beginAttempt("a1", std::nullopt, "connected", QStringLiteral("node-a"), 1, 1, "node-b");
  // 1500 µs past the base: the stamp then has six digits, .001500, where a whole millisecond such
  // as .000 is written with three.
  micros = 1500;
  diagnostics.recordSuperseded("a1");
  const Json beforeSecond = diagnostics.snapshotFields().value();
  diagnostics.beginAttempt("a2", std::nullopt, "connecting", QStringLiteral("node-b"), 2, 2, "node-c");
  // Merges the given keys into the record, including a name such as controller_key that
  // beginAttempt never writes.
  diagnostics.record(Json::object({{"switch_failure_stage", "delete_wait"}, {"controller_key", 1}}));
  // The duration is the caller's number and isn't derived from the clock, which stands still here
  // between the second begin and the completion.
  diagnostics.recordCompleted(420);

  const Json fields = diagnostics.snapshotFields().value();
  EXPECT_EQ(fields["switch_attempt_id"], "a2");
  EXPECT_EQ(fields["switch_abort_reason"], "user_cancelled_or_superseded");  // left by the first attempt
  EXPECT_EQ(fields["switch_failure_stage"], "delete_wait");
  EXPECT_EQ(fields["switch_duration_ms"], 420);
  EXPECT_EQ(fields["switch_completed_at"], "2026-06-26T08:00:00.001500Z");
  // Keys keep the place of their first record; new keys follow.
  const std::vector<std::string> keys = keysOf(fields);
  EXPECT_EQ(keys.front(), "switch_attempt_id");
  EXPECT_EQ(keys.back(), "switch_duration_ms");
  // A copy handed out earlier does not change.
  EXPECT_EQ(beforeSecond["switch_attempt_id"], "a1");
  EXPECT_FALSE(beforeSecond.contains("controller_key"));
}

// The pattern fixes the version digit 4 and a variant digit of 8, 9, a or b, and allows only lower
// case without braces.
TEST(NodeSwitchIds, AttemptIdsAreVersionFourUuids) {
  const QString a = WindowsNodeSwitchDiagnostics::newAttemptId();
  EXPECT_TRUE(
      QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(a).hasMatch())
      << a.toStdString();
  EXPECT_NE(a, WindowsNodeSwitchDiagnostics::newAttemptId());
}

TEST(SingleInstanceDiagnostics, FactsAndTheSecondInstanceFlag) {
  WindowsSingleInstanceDiagnostics diagnostics;
  // An empty map and a value that isn't a map are both ignored, so neither makes the record exist.
  diagnostics.mergeNativeFields(Json::object());
  diagnostics.mergeNativeFields(Json("not a map"));
  EXPECT_FALSE(diagnostics.snapshotFields().has_value());

  diagnostics.markSecondInstanceDetected();
  EXPECT_EQ(diagnostics.snapshotFields().value().dump(), R"({"second_instance_detected":true})");

  diagnostics.mergeNativeFields(
      Json::object({{"single_instance_enabled", true}, {"single_instance_is_primary", true}}));
  // Merging goes key by key: single_instance_is_primary changes in its place,
  // single_instance_enabled stays from the call before. The flag comes last in the output although
  // it was set before the facts.
  diagnostics.mergeNativeFields(Json::object({{"single_instance_is_primary", false}, {"single_instance_error", "x"}}));
  EXPECT_EQ(diagnostics.snapshotFields().value().dump(),
            R"({"single_instance_enabled":true,"single_instance_is_primary":false,"single_instance_error":"x",)"
            R"("second_instance_detected":true})");
}

TEST(SingleInstanceDiagnostics, NativeFactsAloneCarryTheFlagFalse) {
  WindowsSingleInstanceDiagnostics diagnostics;
  // Once a native fact is there, the flag is written out as false instead of being omitted.
  diagnostics.mergeNativeFields(Json::object({{"single_instance_enabled", true}}));
  EXPECT_EQ(diagnostics.snapshotFields().value().dump(),
            R"({"single_instance_enabled":true,"second_instance_detected":false})");
}

TEST(ConnectDiagnostics, KeepsTheLastReadinessMap) {
  WindowsVpnConnectDiagnostics diagnostics;
  EXPECT_FALSE(diagnostics.snapshotFields().has_value());
  diagnostics.record(Json::object({{"is_installer_mode", true}, {"service_installed", false}}));
  // Replaces the earlier map as a whole, so is_installer_mode is gone. An empty map makes the
  // snapshot absent again.
  diagnostics.record(Json::object({{"service_installed", true}}));
  EXPECT_EQ(diagnostics.snapshotFields().value().dump(), R"({"service_installed":true})");
  diagnostics.record(Json::object());
  EXPECT_FALSE(diagnostics.snapshotFields().has_value());
}

}  // namespace
}  // namespace brisvale
