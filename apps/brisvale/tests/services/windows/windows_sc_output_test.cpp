// The `sc` output markers, on outputs as Windows prints them.

#include "services/windows/windows_sc_output.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <random>

namespace brisvale {
namespace {

using platform::Json;

// The service name, state code and state word fill %1 to %3; `extra` fills %4 straight after the
// WAIT_HINT line, so it must bring its own "\r\n". The last two go into one arg() call, so a
// percent sign in the word would not be taken for a marker.
QString statusText(const char* name, int code, const char* word, const char* extra = "") {
  return QStringLiteral(
             "\r\nSERVICE_NAME: %1\r\n"
             "        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
             "        STATE              : %2  %3\r\n"
             "                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n"
             "        WIN32_EXIT_CODE    : 0  (0x0)\r\n"
             "        SERVICE_EXIT_CODE  : 0  (0x0)\r\n"
             "        CHECKPOINT         : 0x0\r\n"
             "        WAIT_HINT          : 0x0\r\n%4\n")  // the runner adds "\n" and standard error
      .arg(QString::fromLatin1(name))
      .arg(code)
      .arg(QString::fromLatin1(word), QString::fromLatin1(extra));
}

// One output with the answers expected from the three readers of it. `state` is the exact
// lower-case text, and the rows that expect "not_installed" also expect `absent`.
struct QueryCase {
  const char* name;
  QString output;
  const char* state;
  bool absent;
  bool deletePending;
};

// GoogleTest finds this through the argument's namespace; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

std::vector<QueryCase> queryCases() {
  const QString missing = QStringLiteral(
      "[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\n"
      "The specified service does not exist as an installed service.\r\n\r\n\n");
  // The rows fix an order of precedence: a not-installed marker first, then the state line, then
  // "error", which takes both FAILED and ERROR. One of those two words alone gives "unknown", as
  // access_denied and usage_text show.
  return {
      {"running", statusText("TarnwickVpnTunnel", 4, "RUNNING"), "running", false, false},
      {"stopped", statusText("TarnwickVpnTunnel", 1, "STOPPED"), "stopped", false, false},
      {"start_pending", statusText("TarnwickVpnTunnel", 2, "START_PENDING"), "start_pending", false, false},
      {"stop_pending_delete",
       statusText("TarnwickVpnTunnel$Active", 3, "STOP_PENDING", "        FLAGS              : DELETE_PENDING\r\n"),
       "stop_pending", false, true},
      {"lower_case_state_line", QStringLiteral("state : 4 running\n"), "running", false, false},
      {"not_installed", missing, "not_installed", true, false},
      {"openfailed", QStringLiteral("[SC] OpenService OpenFailed\n"), "not_installed", true, false},
      // A localised 1060 answer: only the number is relied on.
      {"localised_1060", QStringLiteral("[SC] OpenService 失败 1060:\r\n\r\n指定的服务未安装。\r\n\n"), "not_installed",
       true, false},
      // The not-installed markers win over a state line.
      {"marker_beats_state", statusText("TarnwickVpnTunnel", 4, "RUNNING") + missing, "not_installed", true, false},
      // Access denied has FAILED but no ERROR and no state line.
      {"access_denied", QStringLiteral("[SC] OpenService FAILED 5:\r\n\r\nAccess is denied.\r\n\r\n\n"), "unknown",
       false, false},
      {"failed_and_error", QStringLiteral("[SC] QueryServiceStatus FAILED 1717:\r\nERROR: interface unknown\r\n\n"),
       "error", false, false},
      {"empty", QStringLiteral("\n"), "unknown", false, false},
      {"usage_text", QStringLiteral("ERROR:  Unrecognized command\r\n\r\nDESCRIPTION:\r\n\n"), "unknown", false, false},
  };
}

class ScQueryTest : public ::testing::TestWithParam<QueryCase> {};

// The three readers get the same text, so a change to one that makes it disagree with the others
// shows up under the case's name.
TEST_P(ScQueryTest, StateAbsentAndDeletePending) {
  const QueryCase& c = GetParam();
  EXPECT_EQ(parseWindowsScQueryState(c.output), QString::fromLatin1(c.state));
  EXPECT_EQ(isWindowsScServiceAbsent(c.output), c.absent);
  EXPECT_EQ(isWindowsScServiceDeletePending(c.output), c.deletePending);
}

// The case name becomes part of the test name, so it must be unique and hold only ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Outputs, ScQueryTest, ::testing::ValuesIn(queryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScQueryState, ReadsTheStateLineOfAnyText) {
  // Half of a surrogate pair, which is not valid UTF-16 on its own.
  const QChar lone(char16_t(0xD800));
  // A lone surrogate anywhere in the output leaves the state line readable.
  EXPECT_EQ(parseWindowsScQueryState(QString(lone) + statusText("TarnwickVpnTunnel", 4, "RUNNING")), "running");
  EXPECT_EQ(parseWindowsScQueryState(statusText("TarnwickVpnTunnel", 1, "STOPPED") + lone), "stopped");
  // Here the surrogate touches the state word: it must end the word without becoming part of it.
  EXPECT_EQ(parseWindowsScQueryState(QStringLiteral("STATE : 4 RUNNING") + lone), "running");
  // With the surrogate where the word should start there is no word to read, although label, colon
  // and number are in place.
  EXPECT_EQ(parseWindowsScQueryState(QStringLiteral("STATE : 4 ") + lone), "unknown");
}

// The reading as the regular expression STATE\s+:\s+\d+\s+(\w+), letter case ignored, gives it on
// valid text.
TEST(ScQueryState, MatchesTheRegularExpressionOnValidText) {
  const QRegularExpression state(QStringLiteral(R"(STATE\s+:\s+\d+\s+(\w+))"),
                                 QRegularExpression::CaseInsensitiveOption);
  // The pieces include near misses: "St" and "ATE" can join into the label, U+017F is the long s
  // that matches S when case is ignored, and U+3000 and "é" probe what counts as a blank or a word
  // character.
  const QStringList pieces = {"STATE", "state",   "St",      "ATE",      QString(QChar(0x17F)) + "TATE",
                              " ",     "\t",      "\r\n",    "\u3000",   ":",
                              "4",     "12",      "RUNNING", "run_ning", "é",
                              "x",     "STATE :", "  : 1 "};
  // The fixed seed repeats the same inputs on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20260628);
  // Both bounds are inclusive, hence the minus one: 18 pieces give indexes 0 to 17.
  std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
  std::uniform_int_distribution<int> count(1, 14);
  for (int round = 0; round < 20000; ++round) {
    QString input;
    // For example "STATE", "  : 1 " and "RUNNING" join to "STATE  : 1 RUNNING", for which both
    // sides must give "running".
    for (int p = count(random); p > 0; --p) input += pieces[pick(random)];
    const QRegularExpressionMatch match = state.match(input);
    const QString expected = match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("unknown");
    // The fatal assertion stops at the first mismatch and prints its input, rather than reporting
    // thousands of rounds.
    ASSERT_EQ(parseWindowsScQueryState(input).toStdString(), expected.toStdString()) << input.toStdString();
  }
}

TEST(ScStartVerdict, ExitZeroOrAlreadyRunning) {
  struct Row {
    int exitCode;
    const char* output;
    bool accepted;
  };
  // 1056 % 256 is 32 and 1060 % 256 is 36, so these exit codes no longer hold the full number.
  // Both are non-zero, and the text decides: 1056 or "already running" in any tested letter case
  // is accepted, 1060 is not.
  const Row rows[] = {
      {0, "\r\nSERVICE_NAME: TarnwickVpnTunnel\r\n        STATE              : 2  START_PENDING\r\n\n", true},
      {1056 % 256, "[SC] StartService FAILED 1056:\r\n\r\nAn instance of the service is already running.\r\n\n", true},
      {1, "\nthe service is Already Running", true},
      {5, "[SC] StartService FAILED 5:\r\n\r\nAccess is denied.\r\n\n", false},
      {1060 % 256, "[SC] StartService OpenService FAILED 1060:\r\n\n", false},
      {-1, "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(isWindowsScStartAccepted(row.exitCode, QString::fromUtf8(row.output)), row.accepted) << row.output;
  }
}

TEST(IpcPipeAvailable, OnlyThePluginsBooleanTrue) {
  EXPECT_TRUE(isWindowsIpcPipeAvailable(Json::object({{"raw", "{\"ok\":true}"}, {"ok", true}})));
  // The plug-in's flag is false for `"ok": true` written with a blank, whatever the text says.
  EXPECT_FALSE(isWindowsIpcPipeAvailable(Json::object({{"raw", "{\"ok\": true}"}, {"ok", false}})));
  // The text "true" is not the boolean, and a missing flag or a missing reply also counts as
  // unavailable.
  EXPECT_FALSE(isWindowsIpcPipeAvailable(Json::object({{"ok", "true"}})));
  EXPECT_FALSE(isWindowsIpcPipeAvailable(Json::object()));
  EXPECT_FALSE(isWindowsIpcPipeAvailable(std::nullopt));
}

}  // namespace
}  // namespace brisvale
