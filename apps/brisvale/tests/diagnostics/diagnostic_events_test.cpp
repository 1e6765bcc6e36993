#include "diagnostics/diagnostic_events.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"

namespace brisvale {
namespace {

constexpr qint64 kBaseMicros = 1782460800LL * 1000000;  // 2026-06-26T08:00:00Z

QString marker(qsizetype length) { return QString::fromUtf16(u"\u2026[len=") + QString::number(length) + u']'; }

TEST(ShortErrorTest, KeepsUpTo400AndShortensLonger) {
  const QString exactly400(400, u'e');
  EXPECT_EQ(DiagnosticEvents::shortError(exactly400), exactly400);
  EXPECT_EQ(DiagnosticEvents::shortError(""), "");
  const QString of401(401, u'e');
  EXPECT_EQ(DiagnosticEvents::shortError(of401), QString(380, u'e') + marker(401));
  const QString of1000 = QString(999, u'e') + u'z';
  EXPECT_EQ(DiagnosticEvents::shortError(of1000), QString(380, u'e') + marker(1000));
}

class EventsTest : public ::testing::Test {
 protected:
  EventsTest() : events([this] { return now; }) {
    events.setOnChanged([this] { ++changes; });
  }

  std::string dump() const { return platform::dumpJson(events.toJson(), 2); }

  platform::UtcTime now = platform::fromMicros(kBaseMicros);
  DiagnosticEvents events;
  int changes = 0;
};

TEST_F(EventsTest, NewJournalIsSevenNullSlots) {
  EXPECT_EQ(dump(),
            "{\n"
            "  \"last_connect\": null,\n"
            "  \"last_reconnect\": null,\n"
            "  \"last_node_switch_failure\": null,\n"
            "  \"last_wait_down_timeout\": null,\n"
            "  \"last_start_vpn\": null,\n"
            "  \"last_stop_vpn\": null,\n"
            "  \"last_probe\": null\n"
            "}");
}

TEST_F(EventsTest, RecordsHaveTheirKeysInOrderAndReplaceTheirSlot) {
  events.recordConnect("n0", "failed", "s0", QStringLiteral("first"));
  now = platform::fromMicros(kBaseMicros + 1500);
  events.recordConnect("n1", "connected", "s1");  // replaces the first, no "error" key
  events.recordReconnect("-", "begin", "connected", "n2");
  events.recordNodeSwitchFailure(std::nullopt, "phase_not_idle_after_switch", "n2");
  events.recordStartVpn(3);
  events.recordStopVpn(2, "user:force");
  events.recordProbe("n2", true, "s2", "ok exit=1.2.3.x");
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(dump(),
            "{\n"
            "  \"last_connect\": {\n"
            "    \"at\": \"2026-06-26T08:00:00.001500Z\",\n"
            "    \"session_id\": \"s1\",\n"
            "    \"node_id\": \"n1\",\n"
            "    \"outcome\": \"connected\"\n"
            "  },\n"
            "  \"last_reconnect\": {\n"
            "    \"at\": \"2026-06-26T08:00:00.001500Z\",\n"
            "    \"from_node_id\": \"-\",\n"
            "    \"to_node_id\": \"n2\",\n"
            "    \"phase_when_started\": \"connected\",\n"
            "    \"outcome\": \"begin\"\n"
            "  },\n"
            "  \"last_node_switch_failure\": {\n"
            "    \"at\": \"2026-06-26T08:00:00.001500Z\",\n"
            "    \"target_node_id\": \"n2\",\n"
            "    \"reason\": \"phase_not_idle_after_switch\"\n"
            "  },\n"
            "  \"last_wait_down_timeout\": null,\n"
            "  \"last_start_vpn\": {\n"
            "    \"at\": \"2026-06-26T08:00:00.001500Z\",\n"
            "    \"startWithProfile_invocations\": 3,\n"
            "    \"attempt\": 1\n"
            "  },\n"
            "  \"last_stop_vpn\": {\n"
            "    \"at\": \"2026-06-26T08:00:00.001500Z\",\n"
            "    \"stopVpn_invocations\": 2,\n"
            "    \"reason\": \"user:force\"\n"
            "  },\n"
            "  \"last_probe\": {\n"
            "    \"at\": \"2026-06-26T08:00:00.001500Z\",\n"
            "    \"session_id\": \"s2\",\n"
            "    \"node_id\": \"n2\",\n"
            "    \"ok\": true,\n"
            "    \"summary\": \"ok exit=1.2.3.x\"\n"
            "  }\n"
            "}");
}

TEST_F(EventsTest, ErrorTextsAreRedactedThenShortened) {
  // Redaction shortens "password=<secret>" to "credential=***"; the length mark counts the
  // redacted text.
  const QString filler = QStringLiteral("a-").repeated(500);
  const QString error = "reply password=" + QString(30, u's') + ' ' + filler;
  const QString redacted = "reply credential=*** " + filler;
  events.recordConnect("n1", "failed", "s1", error);
  EXPECT_EQ(platform::fromUtf8(events.slot(DiagnosticEvents::Slot::lastConnect)["error"].get<std::string>()),
            redacted.left(380) + marker(redacted.size()));

  events.recordNodeSwitchFailure(QStringLiteral("Authorization: Bearer abc.def"), "disconnect_for_switch_failed", "n3");
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastNodeSwitchFailure)["last_error"], "auth_header=***");

  events.recordConnect("n1", "failed", "s1", QStringLiteral(""));  // an empty error is still written
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastConnect)["error"], "");
}

struct LoadCase {
  const char* name;
  const char* json;
  bool loads;
  // Expected "last_connect" and "last_probe" afterwards (JSON text).
  const char* lastConnect;
  const char* lastProbe;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class EventsLoadTest : public EventsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(EventsLoadTest, RestoresObjectsAndStopsAtOtherValues) {
  const LoadCase& c = GetParam();
  events.recordProbe("old", false, "s0", "before");  // a slot the load may or may not replace
  const platform::Json before = events.slot(DiagnosticEvents::Slot::lastProbe);
  changes = 0;

  EXPECT_EQ(events.loadFromJson(platform::parseJson(c.json)), c.loads);
  EXPECT_EQ(changes, 0);  // loading never calls the hook
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastConnect), platform::parseJson(c.lastConnect));
  const platform::Json probe = platform::parseJson(c.lastProbe);
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastProbe), probe.is_string() ? before : probe);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventsLoadTest,
                         ::testing::Values(
                             // "kept" in lastProbe: the slot keeps the record made before the load.
                             LoadCase{"array_is_refused", "[1]", false, "null", "\"kept\""},
                             LoadCase{"empty_object_empties_every_slot", "{}", true, "null", "null"},
                             LoadCase{"objects_are_taken_as_they_are",
                                      R"({"last_connect":{"at":"x","n":[1,2.5,{"k":null}]},"last_probe":null})", true,
                                      R"({"at":"x","n":[1,2.5,{"k":null}]})", "null"},
                             LoadCase{"a_string_stops_the_load",
                                      R"({"last_connect":{"a":1},"last_reconnect":"x","last_probe":{"b":2}})", false,
                                      R"({"a":1})", "\"kept\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsTest, ClearEmptiesEverySlotAndCallsTheHook) {
  ASSERT_TRUE(events.loadFromJson(platform::parseJson(R"({"last_wait_down_timeout":{"ms":5000}})")));
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastWaitDownTimeout)["ms"], 5000);
  events.recordStartVpn(1);
  changes = 0;
  events.clear();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(events.toJson(), DiagnosticEvents().toJson());
}

}  // namespace
}  // namespace brisvale
