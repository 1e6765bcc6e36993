/*
 * Pins how a plug-in reply map is enriched from its raw text, and how the route guard and bypass
 * objects inside it reach a ring log and the report fields. Enrichment is a static call without
 * state and has a parameterised suite of its own. The fixture's diagnostics object does hold
 * state: the guard of the last connect reply, which decides the safe mode and takes precedence in
 * the snapshot. The order of calls therefore matters within a test, since a connect reply replaces
 * that guard while a disconnect reply only writes log lines.
 */
#include "services/windows/windows_admin_bypass_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/json.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

// 2026-06-26T08:00:00Z
constexpr qint64 kBaseMicros = 1782460800LL * 1000000;

// The plug-in's reply map for a reply text.
Json pluginMap(const std::string& raw, bool ok = false) {
  // "ok" is false by default even where the raw text says true, so a true after enrichment must
  // have come from the decoded text.
  Json map = Json::object();
  map["raw"] = raw;
  map["ok"] = ok;
  return map;
}

// The keys come in the object's own order, so comparing them with a list checks the order as well
// as the set.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// ---- enrichment ----

struct EnrichCase {
  const char* name;
  Json reply;
  Json expected;  // null: the reply unchanged
};

std::vector<EnrichCase> enrichCases() {
  Json withPhase = pluginMap(R"({"ok": true, "phase": "connected", "tunnel_running": true, "extra": [1]})");
  withPhase["phase"] = "connected";
  withPhase["plugin_stage"] = "connected";
  // Copying first keeps the order raw, ok, phase, plugin_stage. Assigning to "ok" changes the
  // value in its place, while tunnel_running and extra are appended in the order of the decoded
  // text.
  Json enriched = withPhase;
  enriched["ok"] = true;  // decoded members win, in the plug-in key's place
  enriched["tunnel_running"] = true;
  enriched["extra"] = Json::array({1});

  // A tab, a newline and a blank before the brace must not stop the text from being decoded.
  Json ownRaw = pluginMap("\t\n {\"raw\":\"other\",\"ok\":true}");
  Json ownRawEnriched = ownRaw;
  ownRawEnriched["ok"] = true;  // "raw" stays the text the plug-in read

  Json notText = Json::object({{"raw", 5}, {"ok", false}});
  return {
      {"decoded_members_win", withPhase, enriched},
      {"leading_blanks_and_own_raw", ownRaw, ownRawEnriched},
      {"not_json", pluginMap("service says no"), nullptr},
      {"json_array", pluginMap(R"([{"ok":true}])"), nullptr},
      {"broken_object", pluginMap(R"({"ok":true)"), nullptr},
      {"raw_not_text", notText, nullptr},
      {"no_raw", Json::object({{"ok", true}}), nullptr},
      {"not_an_object", Json::array({1, 2}), nullptr},
      {"invalid_utf8", pluginMap(std::string("{\"ok\":true,\"m\":\"\xff\"}")), nullptr},
  };
}

// GoogleTest finds this by argument lookup and prints the name in its messages instead of the
// bytes of the struct.
void PrintTo(const EnrichCase& c, std::ostream* os) { *os << c.name; }

class EnrichTest : public ::testing::TestWithParam<EnrichCase> {};

TEST_P(EnrichTest, LaysTheDecodedReplyOverThePluginMap) {
  const EnrichCase& c = GetParam();
  const Json expected = c.expected.is_null() ? c.reply : c.expected;
  const Json once = WindowsAdminBypassDiagnostics::enrichIpcResponse(c.reply);
  EXPECT_EQ(platform::dumpJson(once), platform::dumpJson(expected));  // the text compares the order too
  // Enriching a second time must change nothing, so a caller may pass on a map that has already
  // been through it.
  EXPECT_EQ(platform::dumpJson(WindowsAdminBypassDiagnostics::enrichIpcResponse(once)), platform::dumpJson(once));
}

// GoogleTest accepts only letters, digits and underscores in these names, so the case names must
// keep to them and be unique.
INSTANTIATE_TEST_SUITE_P(Replies, EnrichTest, ::testing::ValuesIn(enrichCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the safe test mode of the last connect ----

class AdminBypassTest : public ::testing::Test {
 protected:
  // The clock gives the same instant on each call, so whole log lines can be compared, time stamp
  // included.
  AdminBypassTest() : log([] { return platform::fromMicros(kBaseMicros); }), diagnostics(log) {}

  // The guard is spliced in as JSON text, not as a string value: {} becomes an object, and a JSON
  // string has to bring its own quotes, as "on" does.
  static Json connectReply(const std::string& guard) {
    return pluginMap(R"({"ok":true,"phase":"connecting","poc_route_guard":)" + guard + "}", true);
  }

  // Must stay declared before the diagnostics, which are constructed with it and destroyed before
  // it.
  DiagnosticRingLog log;
  WindowsAdminBypassDiagnostics diagnostics;
};

TEST_F(AdminBypassTest, OnlyTheBooleanTrueIsSafeMode) {
  struct Row {
    const char* guard;
    bool safe;
  };
  // The rows share one diagnostics object, so the second row also shows that a guard which isn't
  // safe replaces the safe one of the first row.
  for (const Row& row :
       {Row{R"({"effective_disable_default_route":true})", true},
        Row{R"({"effective_disable_default_route":"true"})", false},
        Row{R"({"effective_disable_default_route":1})", false},
        Row{R"({"effective_disable_default_route":false})", false}, Row{R"({})", false}, Row{R"("on")", false}}) {
    diagnostics.rememberConnectResponse(connectReply(row.guard));
    EXPECT_EQ(diagnostics.isLastConnectSafeMode(), row.safe) << row.guard;
  }
  EXPECT_FALSE(WindowsAdminBypassDiagnostics::isSafeModeGuard(std::nullopt));
}

TEST_F(AdminBypassTest, DisconnectRepliesNeverChangeTheRememberedGuard) {
  diagnostics.rememberConnectResponse(connectReply(R"({"effective_disable_default_route":true})"));
  // This guard says false where the remembered one says true, so taking it over would show in the
  // check below.
  diagnostics.recordFromResponse(
      pluginMap(R"({"ok":true,"poc_route_guard":{"effective_disable_default_route":false}})"),
      QStringLiteral("disconnect"));
  diagnostics.recordFromResponse(pluginMap(R"({"ok":true})"), QStringLiteral("disconnect"));
  EXPECT_TRUE(diagnostics.isLastConnectSafeMode());

  // A connect reply without a guard (failed ones too) clears it.
  diagnostics.rememberConnectResponse(pluginMap(R"({"ok":false,"error":"x"})"));
  EXPECT_FALSE(diagnostics.isLastConnectSafeMode());
  EXPECT_FALSE(diagnostics.lastConnectRouteGuard().has_value());
}

TEST_F(AdminBypassTest, ReplyObjectsWriteOneRingLineEach) {
  const Json reply =
      pluginMap(R"({"ok":true,"poc_route_guard":{"effective_disable_default_route":true,)"
                R"("generated_allowed_ips_after":["10.0.0.0/8","192.0.2.0/24"]},)"
                R"("admin_bypass":{"enabled":true,"applied":"true","routes_ready_before_tunnel":false}})");
  diagnostics.recordFromResponse(reply, QStringLiteral("disconnect"));
  // Flags are read strictly here too: applied is the text "true" and is written as false. The
  // default routes missing from the guard are written as null, the allowed list as compact JSON.
  const QStringList expected = {
      R"(2026-06-26T08:00:00.000Z [poc_route_guard] event=disconnect effective=true allowed_after=["10.0.0.0/8","192.0.2.0/24"] default_after=null)",
      "2026-06-26T08:00:00.000Z [admin_bypass] event=disconnect enabled=true applied=false ready_before=false",
  };
  EXPECT_EQ(log.snapshotLines(), expected);

  // Without either object no line is written, whether the raw text decodes or not.
  log.clear();
  diagnostics.recordFromResponse(pluginMap(R"({"ok":true,"phase":"disconnected"})"), QStringLiteral("disconnect"));
  diagnostics.rememberConnectResponse(pluginMap("not json"));
  EXPECT_TRUE(log.snapshotLines().isEmpty());

  // A connect reply writes the same lines with the event "connect".
  diagnostics.rememberConnectResponse(pluginMap(R"({"admin_bypass":{"enabled":false}})"));
  // Members missing from the bypass object are written as false, and without a route guard its
  // line is left out.
  EXPECT_EQ(
      log.snapshotLines(),
      QStringList{
          "2026-06-26T08:00:00.000Z [admin_bypass] event=connect enabled=false applied=false ready_before=false"});
}

// ---- report fields ----

const std::vector<std::string> kAdminFields = {"admin_bypass_enabled",
                                               "admin_bypass_attempted",
                                               "admin_bypass_applied",
                                               "admin_bypass_failure_reason",
                                               "admin_bypass_selected_ips",
                                               "admin_bypass_selected_ip_entries",
                                               "admin_bypass_route_add_results_detail",
                                               "admin_bypass_required_enforced",
                                               "admin_bypass_skipped_for_safe_mode"};
// The order of both lists is the key order expected of the snapshot, bypass fields first, so
// entries can't be rearranged freely.
const std::vector<std::string> kPocFields = {"poc_effective_disable_default_route",
                                             "poc_process_env_disable_default_route",
                                             "poc_machine_env_disable_default_route",
                                             "poc_user_env_disable_default_route",
                                             "poc_effective_auto_stop_seconds",
                                             "poc_process_env_auto_stop_seconds",
                                             "poc_machine_env_auto_stop_seconds",
                                             "poc_user_env_auto_stop_seconds",
                                             "poc_env_read_failed",
                                             "poc_generated_allowed_ips_before",
                                             "poc_generated_allowed_ips_after",
                                             "poc_default_routes_before_tunnel",
                                             "poc_default_routes_after_tunnel",
                                             "poc_rdp_routes_before_tunnel",
                                             "poc_rdp_routes_after_tunnel",
                                             "poc_route_guard_failed",
                                             "poc_default_route_detected",
                                             "poc_offending_default_route",
                                             "poc_auto_stop_scheduled",
                                             "poc_auto_stop_seconds",
                                             "poc_auto_stop_deadline_utc",
                                             "poc_route_guard_failure_reason"};

// In the second call admin_bypass is a text, which doesn't count as an object. The result is then
// absent, not a map full of nulls.
TEST_F(AdminBypassTest, SnapshotIsAbsentWithoutEitherObject) {
  EXPECT_FALSE(diagnostics.snapshotFields(std::nullopt).has_value());
  EXPECT_FALSE(diagnostics.snapshotFields(pluginMap(R"({"ok":true,"admin_bypass":"x"})")).has_value());
}

TEST_F(AdminBypassTest, SnapshotTakesTheRememberedGuardOverTheStatusGuard) {
  const Json status = pluginMap(
      R"({"ok":true,"poc_route_guard":{"effective_disable_default_route":false,"failure_reason":"status"},)"
      R"("admin_bypass":{"enabled":true,"attempted":1,"selected_admin_bypass_ips":["192.0.2.7"],"extra":0}})");

  // Without a remembered guard the status reply's guard is used.
  Json fields = diagnostics.snapshotFields(status).value();
  // All 9 + 22 keys are expected although the status reply fills only a few of them: missing
  // members become null, and the unlisted "extra" isn't carried over.
  std::vector<std::string> expectedKeys = kAdminFields;
  expectedKeys.insert(expectedKeys.end(), kPocFields.begin(), kPocFields.end());
  EXPECT_EQ(keysOf(fields), expectedKeys);
  EXPECT_EQ(fields["admin_bypass_enabled"], true);
  EXPECT_EQ(fields["admin_bypass_attempted"], 1);  // passed through as sent
  EXPECT_EQ(fields["admin_bypass_selected_ips"], Json::array({"192.0.2.7"}));
  EXPECT_TRUE(fields["admin_bypass_applied"].is_null());
  EXPECT_EQ(fields["poc_route_guard_failure_reason"], "status");
  EXPECT_TRUE(fields["poc_auto_stop_seconds"].is_null());

  // A remembered safe-mode guard wins and adds the safe-mode fields.
  diagnostics.rememberConnectResponse(connectReply(
      R"({"effective_disable_default_route":true,"generated_allowed_ips_after":["10.0.0.0/8"],"auto_stop_seconds":600})"));
  // The bypass fields still come from the status reply, as the remembered connect reply replaces
  // only its guard.
  fields = diagnostics.snapshotFields(status).value();
  expectedKeys.insert(expectedKeys.end(), {"poc_safe_mode", "full_tunnel", "expected_public_ip_change"});
  EXPECT_EQ(keysOf(fields), expectedKeys);
  EXPECT_EQ(fields["poc_effective_disable_default_route"], true);
  // The remembered guard is taken whole: the reason "status" in the other guard doesn't fill the
  // gap.
  EXPECT_TRUE(fields["poc_route_guard_failure_reason"].is_null());
  EXPECT_EQ(fields["poc_auto_stop_seconds"], 600);
  EXPECT_EQ(fields["poc_safe_mode"], true);
  EXPECT_EQ(fields["full_tunnel"], false);
  EXPECT_EQ(fields["expected_public_ip_change"], false);
  EXPECT_EQ(fields["poc_generated_allowed_ips_after"], Json::array({"10.0.0.0/8"}));

  // Only the remembered guard, no status reply: the 22 fields and the safe-mode fields.
  fields = diagnostics.snapshotFields(std::nullopt).value();
  // 22 + 3 = 25: without a status reply the bypass keys are left out, not written as null.
  EXPECT_EQ(fields.size(), kPocFields.size() + 3);
  EXPECT_EQ(keysOf(fields).front(), "poc_effective_disable_default_route");
}

}  // namespace
}  // namespace brisvale
