// The technical details text and its masking of secret-looking profile values.

#include "pages/diagnostics/debug_diagnostics_text.h"

#include <gtest/gtest.h>

#include "platform/core/utc_time.h"
#include "qt_printers.h"

namespace brisvale {

using platform::nameOf;

namespace {

using platform::Json;

// One key and value with the text expected for them; shown is UTF-8.
struct RedactCase {
  const char* key;
  Json value;
  const char* shown;
};

// googletest finds this by argument-dependent lookup and prints the key, which tells the cases
// apart in a failure message.
void PrintTo(const RedactCase& c, std::ostream* os) { *os << c.key; }

class RedactedValueTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactedValueTest, MasksBySecretLookingKeysOnly) {
  const RedactCase& c = GetParam();
  // The value goes in by pointer, so a null pointer can stand for a missing entry, as distinct
  // from a JSON null.
  EXPECT_EQ(debugRedactedValue(c.key, &c.value), QString::fromUtf8(c.shown));
}

// The key alone decides on masking, by a part of the name and whatever its case: refreshToken and
// AUTHORIZATION_HEADER are both caught. The value's type plays no part, so the number 7 and even a
// null under client_secret are masked. Other values appear as plain text when they are strings and
// as compact JSON when not, so 1420 has no quotes and a null reads "null".
INSTANTIATE_TEST_SUITE_P(
    Keys, RedactedValueTest,
    ::testing::Values(RedactCase{"client_private_key", "abc", "***"}, RedactCase{"pre_shared_key", "psk", "***"},
                      RedactCase{"access_token", "t", "***"}, RedactCase{"refreshToken", 7, "***"},
                      RedactCase{"Authorization", "Bearer x", "***"}, RedactCase{"AUTHORIZATION_HEADER", "x", "***"},
                      RedactCase{"Password", "p", "***"}, RedactCase{"client_secret", nullptr, "***"},
                      RedactCase{"endpoint", "vpn.example:51820", "vpn.example:51820"},
                      RedactCase{"dns", Json::array({"1.1.1.1", "8.8.8.8"}), R"(["1.1.1.1","8.8.8.8"])"},
                      RedactCase{"mtu", 1420, "1420"}, RedactCase{"expires_at", nullptr, "null"}));

TEST(RedactedValueTest, AMissingValueReadsNull) { EXPECT_EQ(debugRedactedValue("endpoint", nullptr), "null"); }

// Splitting keeps empty parts, so a stray blank line would show up as a difference and shift the
// indexes used below.
QStringList linesOf(const DebugDiagnosticsInputs& inputs) { return debugDiagnosticsText(inputs).split(u'\n'); }

TEST(DebugDiagnosticsTextTest, NothingSelectedNoCheckNeverConnected) {
  DebugDiagnosticsInputs inputs;
  // The thirteen fixed lines are there even without any data. A missing value reads as a dash, so
  // the layout does not move; the phase has an initial value and reads idle.
  EXPECT_EQ(linesOf(inputs), (QStringList{
                                 "device_id: -",
                                 "device_name: -",
                                 "selected node_id: -",
                                 "phase: idle",
                                 "session_id: -",
                                 "last_error: -",
                                 "last_connected_at: -",
                                 "last_summary: -",
                                 "self_check: -",
                                 "self_check_exit_ip: -",
                                 "self_check_detail: -",
                                 "server_public_key (first 8): -",
                                 "--- cached profile ---",
                             }));
}

TEST(DebugDiagnosticsTextTest, TheStateTheSelfCheckAndTheCachedProfileInStoredOrder) {
  // Some fields are left at their defaults on purpose of brevity: the summary line below expects
  // tunnel=true, which comes from the type and not from this test.
  SelfCheckResult check;
  check.reachOk = true;
  check.exitIp = QStringLiteral("203.0.113.7");
  check.severity = SelfCheckSeverity::ok;
  check.detail = QStringLiteral("出口 203.0.113.7");
  DebugDiagnosticsInputs inputs;
  inputs.device = {QStringLiteral("prod-windows-1b2c"), QStringLiteral("Office PC")};
  inputs.selectedNodeId = QStringLiteral("hk-01");
  // A connected state that still has a last error, so the text has to show both without one hiding
  // the other. The time has milliseconds, which must survive into last_connected_at.
  inputs.state = VpnUiState::initial().copyWith({.phase = VpnConnectionPhase::connected,
                                                 .lastError = QStringLiteral("pipe_unavailable"),
                                                 .sessionId = QStringLiteral("s-1"),
                                                 .lastConnectedAt = *platform::parseIso(u"2026-06-26T08:00:00.123Z"),
                                                 .lastSelfCheck = check,
                                                 .lastResultSummary = QStringLiteral("ok")});
  // Keys in the order they were stored, not sorted.
  inputs.cachedProfile = platform::parseJson(
      R"({"node_id":"hk-01","server_public_key":"AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd=","dns":["1.1.1.1"],)"
      R"("client_public_key":"pub","token_hint":"t","endpoint_port":51820,"fetched_at":"2026-06-26T07:59:00Z"})");
  const QStringList lines = linesOf(inputs);
  // Indexes 0 to 12 are the fixed lines, ending with the profile heading. The probe's name is
  // taken from the check itself, so the test does not depend on which failure kind is the default.
  EXPECT_EQ(lines.mid(0, 13), (QStringList{
                                  "device_id: prod-windows-1b2c",
                                  "device_name: Office PC",
                                  "selected node_id: hk-01",
                                  "phase: connected",
                                  "session_id: s-1",
                                  "last_error: pipe_unavailable",
                                  "last_connected_at: 2026-06-26T08:00:00.123Z",
                                  "last_summary: ok",
                                  "self_check: tunnel=true reach=true exit=203.0.113.7 sev=SelfCheckSeverity.ok "
                                  "probe=" +
                                      nameOf(check.probe.failureKind),
                                  "self_check_exit_ip: 203.0.113.7",
                                  "self_check_detail: 出口 203.0.113.7",
                                  "server_public_key (first 8): AbCdEfGh",
                                  "--- cached profile ---",
                              }));
  // mid(13) runs to the end, so an extra line after the profile would fail too. token_hint is
  // masked for the "token" in its name, whereas client_public_key and server_public_key stay
  // readable: "key" alone does not make a value secret.
  EXPECT_EQ(lines.mid(13), (QStringList{
                               "node_id: hk-01",
                               "server_public_key: AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd=",
                               R"(dns: ["1.1.1.1"])",
                               "client_public_key: pub",
                               "token_hint: ***",
                               "endpoint_port: 51820",
                               "fetched_at: 2026-06-26T07:59:00Z",
                           }));
}

TEST(DebugDiagnosticsTextTest, AServerKeyShorterThanEightShowsADash) {
  struct Case {
    Json profile;
    const char* shown;
  };
  // The limit lies between seven and eight characters: "1234567" gives a dash, "12345678" is shown
  // whole, and longer keys are cut to eight. A profile without the key gives a dash as well.
  const Case cases[] = {
      {Json{{"server_public_key", "1234567"}}, "-"},
      {Json{{"server_public_key", "12345678"}}, "12345678"},
      {Json{{"server_public_key", "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd="}}, "AbCdEfGh"},
      {Json{{"server_public_key", 123456789}}, "12345678"},  // the text form of the value
      {Json{{"endpoint", "x"}}, "-"},
  };
  for (const Case& c : cases) {
    DebugDiagnosticsInputs inputs;
    inputs.cachedProfile = c.profile;
    // Index 11 is the server key line, the one just before the profile heading at index 12.
    EXPECT_EQ(linesOf(inputs)[11], QStringLiteral("server_public_key (first 8): ") + QString::fromLatin1(c.shown))
        << platform::dumpJson(c.profile);
  }
}

}  // namespace
}  // namespace brisvale
