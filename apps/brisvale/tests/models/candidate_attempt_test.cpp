/*
 * Checks how a node candidate is read from loosely typed JSON and how a connection attempt is
 * planned from it. The reading tests pass JSON text through parseJson and fromJson and look at
 * single fields. The plan tests fill a candidate by hand, give it to fromV2 with a line id, and
 * compare the host, port and priority taken from its label. The last test changes one attempt step
 * by step, so its expectations rest on the assignments before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "models/candidate_attempt.h"
#include "models/endpoint_label.h"
#include "platform/core/json.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

TEST(NodeCandidateV2Test, ReadsLeniently) {
  const auto c = NodeCandidateV2::fromJson(parseJson(R"({
    "candidate_id": null, "candidateId": "c1", "node_id": 7, "health": "", "warning": "",
    "health_reason": "  ", "selectable": "0", "recommended": "yes", "latency_ms_recent": "12.5",
    "success_rate_recent": 3, "last_checked_at": "2026-06-26T08:00:00Z"})"));
  EXPECT_EQ(c.candidateId, "c1");  // null snake key falls back to the camelCase key
  EXPECT_EQ(c.nodeId, "7");
  // Empty text has no single meaning: health turns it into "unknown", while warning becomes
  // absent.
  EXPECT_EQ(c.health, "unknown");
  EXPECT_FALSE(c.warning.has_value());
  EXPECT_EQ(c.healthReason, QStringLiteral("  "));
  EXPECT_FALSE(c.selectable);
  // "yes" does not switch this flag on, yet the same text counts as true for selectable in the
  // table below.
  EXPECT_FALSE(c.recommended);
  EXPECT_EQ(c.latencyMsRecent, 12.5);
  EXPECT_EQ(c.successRateRecent, 3.0);
  EXPECT_EQ(c.lastCheckedAt, QStringLiteral("2026-06-26T08:00:00Z"));
}

struct TruthCase {
  // A raw JSON fragment: quotes inside it make text, so 0 and "0" are different cases.
  const char* value;
  bool selectable;
};

// Test names in CTest: the value read (a blank would end a discovered name).
void PrintTo(const TruthCase& c, std::ostream* os) {
  std::string value = c.value;
  std::replace(value.begin(), value.end(), ' ', '_');
  *os << value;
}

class CandidateTruthTest : public ::testing::TestWithParam<TruthCase> {};

TEST_P(CandidateTruthTest, Selectable) {
  const auto json = parseJson(std::string(R"({"selectable": )") + GetParam().value + "}");
  EXPECT_EQ(NodeCandidateV2::fromJson(json).selectable, GetParam().selectable) << GetParam().value;
}

// Selectable holds unless the value says no: false, the number 0, or the text 0 or FALSE. Text is
// not trimmed, so " 0 " is true, and null counts as true too.
INSTANTIATE_TEST_SUITE_P(Values, CandidateTruthTest,
                         ::testing::Values(TruthCase{"false", false}, TruthCase{"\"0\"", false},
                                           TruthCase{"\"FALSE\"", false}, TruthCase{"\" 0 \"", true},
                                           TruthCase{"\"yes\"", true}, TruthCase{"1", true}, TruthCase{"0", false},
                                           TruthCase{"1.0", true}, TruthCase{"null", true}));

TEST(NodeCandidateV2Test, UnparsableRealIsAbsent) {
  EXPECT_FALSE(NodeCandidateV2::fromJson(parseJson(R"({"latency_ms_recent": "fast"})")).latencyMsRecent);
}

struct PlanCase {
  const char* label;
  const char* lineId;
  std::optional<QString> host;
  std::optional<int> port;
  int priority;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
  std::string name = std::string(c.label) + "@" + c.lineId;
  std::replace(name.begin(), name.end(), ' ', '_');
  *os << name;
}

class CandidatePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(CandidatePlanTest, HostPortPriority) {
  const PlanCase& p = GetParam();
  NodeCandidateV2 c;
  c.nodeId = "n";
  c.endpointLabel = QString::fromUtf8(p.label);
  c.lastCheckedAt = "x";
  const auto a = CandidateAttempt::fromV2(c, QString::fromUtf8(p.lineId));
  EXPECT_EQ(a.host, p.host) << p.label;
  EXPECT_EQ(a.port, p.port) << p.label;
  EXPECT_EQ(a.priority, p.priority) << p.label << " " << p.lineId;
}

INSTANTIATE_TEST_SUITE_P(Labels, CandidatePlanTest,
                         ::testing::Values(PlanCase{"203.0.113.7:443", "cn-shenzhen", "203.0.113.7", 443, 10},
                                           PlanCase{"203.0.113.7:51820", "cn-shenzhen", "203.0.113.7", 51820, 20},
                                           PlanCase{"203.0.113.7:443", "cn-shanghai", "203.0.113.7", 443, 20},
                                           PlanCase{"203.0.113.7:51820", "hk", "203.0.113.7", 51820, 10},
                                           PlanCase{"edge 203.0.113.7", "cn-shenzhen", "203.0.113.7", std::nullopt, 50},
                                           PlanCase{"x1234.5.6.7:99999", "hk", "234.5.6.7", 99999, 20},
                                           PlanCase{"host:1 then :123456", "hk", std::nullopt, 12345, 20},
                                           PlanCase{"1.2.3", "hk", std::nullopt, std::nullopt, 50},
                                           PlanCase{"", "hk", std::nullopt, std::nullopt, 50}));

TEST(CandidateAttemptTest, Getters) {
  CandidateAttempt a;
  a.nodeId = "n1";
  EXPECT_EQ(a.endpointDisplay(), "n1");
  a.endpointLabel = "label";
  EXPECT_EQ(a.endpointDisplay(), "label");
  // A host without a port is not enough; host:port is shown once both are set.
  a.host = "1.2.3.4";
  EXPECT_EQ(a.endpointDisplay(), "label");
  a.port = 443;
  EXPECT_EQ(a.endpointDisplay(), "1.2.3.4:443");

  EXPECT_FALSE(a.isTestingTab());
  a.label = "测试";
  EXPECT_TRUE(a.isTestingTab());
  a.label = "连接异常";
  EXPECT_TRUE(a.isTestingTab());
  // Cleared so that the status alone decides the next result.
  a.label = "";
  a.status = "testing";
  EXPECT_TRUE(a.isTestingTab());

  for (const char* status : {"maintenance", "deprecated", "failed"}) {
    a.status = status;
    EXPECT_TRUE(a.isMaintenanceTab()) << status;
  }
  a.status = "public";
  EXPECT_FALSE(a.isMaintenanceTab());
  // The status is still public here, so the flag alone moves the attempt to this tab.
  a.selectable = false;
  EXPECT_TRUE(a.isMaintenanceTab());

  a.warning = "busy";
  EXPECT_FALSE(a.needsConfirm());  // not selectable
  a.selectable = true;
  EXPECT_TRUE(a.needsConfirm());
  // A warning made of blanks counts as none.
  a.warning = "   ";
  EXPECT_FALSE(a.needsConfirm());
}

}  // namespace
}  // namespace brisvale
