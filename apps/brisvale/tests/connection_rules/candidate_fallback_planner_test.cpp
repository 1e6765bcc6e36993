/*
 * Covers the step from a chosen node to the queue of connection attempts, and the texts shown and
 * traced along the way. A version-2 list is parsed and turned into a node for the planner or a
 * catalogue for the trace lines, while other tests fill a node by hand. In these tests the planner
 * gives one target, with gaps filled from the node or from defaults. Texts are compared exactly,
 * so a changed space or field order fails.
 */
#include "connection_rules/candidate_fallback_planner.h"
#include "connection_rules/node_selection_log.h"

#include <gtest/gtest.h>

#include "platform/core/json.h"

namespace brisvale {
namespace {

// A line with two entry points, as the version-2 list gives it.
NodeLinesResponse twoEntryLine() {
  // The tests pick the first entry by index, so the order matters. The second entry is not
  // selectable and has no region, label or warning.
  return NodeLinesResponse::fromJson(platform::parseJson(R"({
    "api_version": 2, "generated_at": "2026-06-26T08:00:00Z",
    "lines": [{"id": "hk", "name": "香港", "country": "HK", "region": "hk", "candidates": [
      {"candidate_id": "hk-a", "node_id": "hk-01", "name": "香港 A", "country": "HK", "region": "hk",
       "endpoint_label": "198.51.100.7:51821", "status": "public", "health": "healthy", "label": "推荐",
       "selectable": true, "recommended": true, "warning": "busy"},
      {"candidate_id": "hk-b", "node_id": "hk-02", "name": "香港 B", "country": "HK",
       "endpoint_label": "hk-b.example.net:51820", "status": "public", "health": "degraded",
       "selectable": false, "recommended": false}
    ]}]})"));
}

TEST(CandidateFallbackPlannerTest, AVersion2NodeGivesOneTargetFromItsEntryPoint) {
  const NodeLinesResponse response = twoEntryLine();
  const NodeInfo node = NodeInfo::fromV2Candidate(response.lines[0].candidates[0], response.lines[0], "hk");

  const QList<FallbackConnectTarget> queue = CandidateFallbackPlanner::buildQueue(node);
  ASSERT_EQ(queue.size(), 1);  // the line's second entry point is never added
  const FallbackConnectTarget& target = queue[0];
  EXPECT_EQ(target.node, node);
  EXPECT_EQ(target.lineId, "hk");

  // The whole struct is compared, so a field left unset here must also keep its default in the
  // planner's result.
  CandidateAttempt expected;
  expected.candidateId = "hk-a";
  expected.nodeId = "hk-01";
  expected.name = QStringLiteral("香港 A");
  expected.country = "HK";
  // Host and port both come from splitting the endpoint label at its colon; the JSON has no
  // separate fields for them.
  expected.host = QStringLiteral("198.51.100.7");
  expected.port = 51821;
  expected.endpointLabel = "198.51.100.7:51821";
  // The list gives no priority, so 50 is supplied by the code under test.
  expected.priority = 50;
  expected.status = "public";
  expected.health = "healthy";
  expected.label = QStringLiteral("推荐");
  expected.selectable = true;
  expected.recommended = true;
  EXPECT_EQ(target.attempt, expected);  // region, region name and warning stay empty
}

TEST(CandidateFallbackPlannerTest, ALegacyNodeFallsBackToItsIdAndDefaults) {
  NodeInfo node;
  node.id = "us-01";
  node.country = "US";
  node.region = "us-west";
  // The outer spaces must be gone in the host. There is no endpoint label on this node, so host
  // and port come from these two fields.
  node.endpointIp = " 203.0.113.9 ";
  node.wgPort = 443;

  const QList<FallbackConnectTarget> queue = CandidateFallbackPlanner::buildQueue(node);
  ASSERT_EQ(queue.size(), 1);
  const CandidateAttempt& attempt = queue[0].attempt;
  EXPECT_EQ(queue[0].lineId, "us-01");
  EXPECT_EQ(attempt.candidateId, "us-01");
  EXPECT_EQ(attempt.name, "us-01");
  // The node's own region, us-west, is not carried over into the attempt.
  EXPECT_EQ(attempt.region, "");
  EXPECT_EQ(attempt.host, QStringLiteral("203.0.113.9"));
  EXPECT_EQ(attempt.port, 443);
  EXPECT_EQ(attempt.endpointLabel, "");
  EXPECT_EQ(attempt.health, "unknown");
  EXPECT_EQ(attempt.label, "");
  EXPECT_TRUE(attempt.selectable);
  EXPECT_FALSE(attempt.recommended);
}

TEST(CandidateFallbackPlannerTest, RawEntriesAreReadAsTextAndNullCountsAsMissing) {
  NodeInfo node;
  node.id = "jp-01";
  // The number 17 becomes the text "17", and the null line id gives way to the node id.
  node.raw = platform::parseJson(R"({"candidate_id": 17, "line_id": null, "endpoint_label": ""})");
  const FallbackConnectTarget target = CandidateFallbackPlanner::buildQueue(node).front();
  EXPECT_EQ(target.attempt.candidateId, "17");
  EXPECT_EQ(target.lineId, "jp-01");
  EXPECT_EQ(target.attempt.endpointLabel, "");
  // With an empty label and no address the host is absent, not an empty string, and the port falls
  // back to the default.
  EXPECT_EQ(target.attempt.host, std::nullopt);
  EXPECT_EQ(target.attempt.port, NodeInfo::kDefaultWgPort);
}

TEST(CandidateFallbackUiCopyTest, FallbackTextBytes) {
  EXPECT_EQ(CandidateFallbackUiCopy::fallbackInProgress(2, 3),
            QString::fromUtf8("当前入口连接失败，正在尝试备用入口 2/3\u2026"));
  // With these totals of 1, 0 and -1 the counter is dropped and only the sentence remains, whereas
  // 2 of 3 above shows "2/3".
  for (const auto& [attempt, total] : {std::pair{2, 1}, std::pair{1, 0}, std::pair{3, -1}}) {
    EXPECT_EQ(CandidateFallbackUiCopy::fallbackInProgress(attempt, total),
              QString::fromUtf8("当前入口连接失败，正在尝试备用入口\u2026"));
  }
}

TEST(NodeSelectionLogTest, TraceLines) {
  const NodeLinesResponse response = twoEntryLine();
  const NodeCatalogV2 catalog = NodeCatalogV2::fromResponse(response);
  const NodePickerItem& item = catalog.items.at(0);
  EXPECT_EQ(NodeSelectionLog::pickerSelectionLine(item),
            "selected_line_id=hk selected_candidate_id=hk-a selected_node_id=hk-01 "
            "selected_endpoint=198.51.100.7:51821");

  // A node without a line id is traced as its catalogue entry.
  NodeInfo cached;
  // The id equals the node id of the first catalogue entry. That entry's endpoint is then traced,
  // and the address set on the next line is ignored.
  cached.id = "hk-01";
  cached.endpointIp = "192.0.2.1";
  EXPECT_EQ(NodeSelectionLog::nodeInfoLine(cached, catalog), NodeSelectionLog::pickerSelectionLine(item));
  EXPECT_EQ(NodeSelectionLog::nodeInfoLine(cached, std::nullopt),
            "selected_line_id= selected_candidate_id= selected_node_id=hk-01 selected_endpoint=192.0.2.1:51820");
  // Without an address the bare node id stands in as the endpoint, with no port added.
  cached.endpointIp.clear();
  EXPECT_EQ(NodeSelectionLog::nodeInfoLine(cached, std::nullopt),
            "selected_line_id= selected_candidate_id= selected_node_id=hk-01 selected_endpoint=hk-01");

  // Absent values print as "-". The arguments are not in output order: 120 is passed before 900
  // but printed last, as probe_ms.
  EXPECT_EQ(CandidateFallbackLog::attemptEndLine("hk-a", std::nullopt, "success", 120, std::nullopt, 900, "s1"),
            "candidate_attempt_end session_id=s1 candidate_id=hk-a outcome=success failure_kind=- "
            "profile_ms=- wait_connected_ms=900 probe_ms=120");
  EXPECT_EQ(CandidateFallbackLog::exhaustedLine("a:failed", "s1"),
            "candidate_fallback_exhausted session_id=s1 attempts_summary=a:failed");
}

}  // namespace
}  // namespace brisvale
