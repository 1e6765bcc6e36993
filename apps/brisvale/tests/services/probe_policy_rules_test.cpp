/*
 * Runs ProbePolicyRules::evaluate over tables of probe results and compares the whole verdict:
 * failure kind, ok flag and message. A table row writes its input as a short string, which flags()
 * turns into the flag struct. The rules are tried in order and the first match decides, so many
 * rows set flags that would also suit a later rule. The number at the start of a row's text is the
 * rule expected to match. Outbound and testing have their own tables, while the three China
 * purposes share one.
 */
#include "services/probe_policy_rules.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace brisvale {

using platform::nameOf;

namespace {

using Kind = ConnectivityProbeFailureKind;
using P = RoutePurpose;

// Flags by their short names: A all timed out, B backend ok, BT backend timed out, D DNS ok,
// DO domestic ok, DT domestic timed out, E exit ok, ET exit timed out.
ProbePolicyFlags flags(const char* set) {
  // A flag that is not named keeps the struct's default. Nothing is derived: "A" does not set BT
  // or ET, so a row has to name every flag it relies on.
  ProbePolicyFlags f;
  // Empty parts are skipped, so "" gives no flags at all. Names are compared whole, which keeps
  // "BT" from being read as "B".
  for (const QString& name : QString::fromLatin1(set).split(u' ', Qt::SkipEmptyParts)) {
    if (name == u"A")
      f.allTimedOut = true;
    else if (name == u"B")
      f.backendOk = true;
    else if (name == u"BT")
      f.backendTimedOut = true;
    else if (name == u"D")
      f.dnsOk = true;
    else if (name == u"DO")
      f.domesticOk = true;
    else if (name == u"DT")
      f.domesticTimedOut = true;
    else if (name == u"E")
      f.exitOk = true;
    else if (name == u"ET")
      f.exitTimedOut = true;
    else
      ADD_FAILURE() << "unknown flag " << name.toStdString();
  }
  return f;
}

// Holds plain pointers to string literals, so copies of a row stay valid for the whole run.
struct Row {
  const char* what;
  P purpose;
  const char* set;
  Kind kind;
  // Not the same as kind being none: with the backend down a route can still count as connected,
  // with kind backendTimeout and ok true.
  bool ok;
  QString message;
};

const QString kNoHandshake = "线路未就绪，可能未完成握手，请切换线路";
const QString kDns = "DNS 解析异常，可尝试切换线路";

// Test names in CTest: the row and its flags, without blanks (a blank ends a discovered name).
void PrintTo(const Row& row, std::ostream* os) {
  // GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
  // of Row. The text "4 backend without DNS" becomes "4_backend_without_DNS" in the name.
  std::string name = nameOf(row.purpose).toStdString() + ":" + row.what + ":" + row.set;
  std::replace(name.begin(), name.end(), ' ', '_');
  *os << name;
}

class ProbePolicyRulesTest : public ::testing::TestWithParam<Row> {};

TEST_P(ProbePolicyRulesTest, FirstMatchingRow) {
  const Row& row = GetParam();
  // All three parts are compared at once, because some verdicts share a kind and differ only in
  // the message.
  EXPECT_EQ(ProbePolicyRules::evaluate(flags(row.set), row.purpose),
            (ProbePolicyVerdict{row.kind, row.ok, row.message}))
      << row.what << " [" << row.set << "]";
}

// Rows for the same rule vary the flags that must not matter. "E" alone passes rule 2 because the
// exit answered, and then stops at rule 3 for want of DNS. "B" alone also passes rule 2, is no
// case for rule 3 and ends at rule 4.
const std::vector<Row> kOutbound = {
    {"1 all timed out, whatever DNS says", P::outbound, "A D BT ET", Kind::noHandshakeSuspected, false, kNoHandshake},
    {"2 nothing passed", P::outbound, "", Kind::noHandshakeSuspected, false, kNoHandshake},
    {"3 exit without DNS, backend down (not row 2)", P::outbound, "E", Kind::dnsTimeout, false, kDns},
    {"3 exit without DNS, backend up", P::outbound, "B E", Kind::dnsTimeout, false, kDns},
    {"4 backend without DNS", P::outbound, "B", Kind::noHandshakeSuspected, false, kNoHandshake},
    {"5 everything", P::outbound, "B D E", Kind::none, true, "已连接 · 国际线路可用"},
    {"5 backend down", P::outbound, "D E BT", Kind::backendTimeout, true, "已连接 · 国际线路可用"},
    {"6 no exit", P::outbound, "B D", Kind::partialConnectivity, false, "国际线路出口不可用，请切换线路"},
    {"6 only DNS", P::outbound, "D ET", Kind::partialConnectivity, false, "国际线路出口不可用，请切换线路"},
};

// Builds the same seven cases for each of the three China purposes, 21 rows in all, so a rule that
// treats one of them differently fails under that purpose's name.
std::vector<Row> chinaRows() {
  std::vector<Row> rows;
  for (P purpose : {P::unknownCn, P::returnCn, P::domesticCn}) {
    // The exit flags never change the result here. "D DO ET" gives backendTimeout although BT is
    // not set: a backend that is merely not ok is enough. With all timed out, DNS decides the
    // message: rule 3 names the handshake, rule 5 the China route, both with the same kind.
    const std::vector<Row> table = {
        {"1 DNS and site", purpose, "B D DO", Kind::none, true, "已连接 · 中国线路可用"},
        {"1 exit plays no part", purpose, "D DO ET", Kind::backendTimeout, true, "已连接 · 中国线路可用"},
        {"2 site without DNS", purpose, "B DO E", Kind::dnsTimeout, false, kDns},
        {"3 DNS and all timed out", purpose, "A D BT DT ET", Kind::noHandshakeSuspected, false, kNoHandshake},
        {"4 DNS, site failing", purpose, "B D E", Kind::partialConnectivity, false, "中国线路访问异常，请切换线路"},
        {"5 nothing", purpose, "B E", Kind::noHandshakeSuspected, false, "中国线路访问异常，请切换线路"},
        {"5 all timed out without DNS", purpose, "A", Kind::noHandshakeSuspected, false,
         "中国线路访问异常，请切换线路"},
    };
    rows.insert(rows.end(), table.begin(), table.end());
  }
  return rows;
}

// DNS alone counts as nothing passed here, while outbound calls it partial connectivity. Rule 8
// needs the backend: "B D DT E" is a domestic timeout, but "D DT E" without B falls through to
// rule 10. The row for rule 9 sets E and ET together.
const std::vector<Row> kTesting = {
    {"1 all timed out", P::testing, "A D", Kind::noHandshakeSuspected, false, kNoHandshake},
    {"2 nothing passed", P::testing, "D", Kind::noHandshakeSuspected, false, kNoHandshake},
    {"3 site without DNS", P::testing, "DO", Kind::dnsTimeout, false, kDns},
    {"3 exit without DNS", P::testing, "E", Kind::dnsTimeout, false, kDns},
    {"4 backend without DNS", P::testing, "B", Kind::noHandshakeSuspected, false, kNoHandshake},
    {"5 everything", P::testing, "B D DO E", Kind::none, true, "已连接 · 线路可用"},
    {"5 backend down", P::testing, "D DO E", Kind::backendTimeout, true, "已连接 · 线路可用"},
    {"6 no exit, site ok", P::testing, "D DO", Kind::partialConnectivity, false, "线路出口不可用，请切换线路"},
    {"6 no exit, backend ok", P::testing, "B D ET", Kind::partialConnectivity, false, "线路出口不可用，请切换线路"},
    {"7 backend timed out alone", P::testing, "BT D E", Kind::backendTimeout, false, "服务检测异常，请稍后重试。"},
    {"8 site timed out, backend ok", P::testing, "B D DT E", Kind::domesticTimeout, false,
     "线路验证超时，请重试或切换线路"},
    {"9 only by a direct call", P::testing, "B D E ET", Kind::partialConnectivity, false, "线路出口不可用，请切换线路"},
    {"10 exit and backend ok, site failing without time-out", P::testing, "B D E", Kind::noHandshakeSuspected, false,
     kNoHandshake},
    {"10 exit only, site timed out", P::testing, "D DT E", Kind::noHandshakeSuspected, false, kNoHandshake},
};

// The first argument becomes part of the test names and keeps the three tables apart. ValuesIn
// copies the rows, so the temporary from chinaRows() may be passed directly.
INSTANTIATE_TEST_SUITE_P(Outbound, ProbePolicyRulesTest, ::testing::ValuesIn(kOutbound));
INSTANTIATE_TEST_SUITE_P(China, ProbePolicyRulesTest, ::testing::ValuesIn(chinaRows()));
INSTANTIATE_TEST_SUITE_P(Testing, ProbePolicyRulesTest, ::testing::ValuesIn(kTesting));

}  // namespace
}  // namespace brisvale
