/*
 * Checks that instants survive the way to ISO text and back to the microsecond, and that parseIso
 * takes only the accepted spellings. Expected values are built with fromMicros from one base
 * instant plus an offset, so a case shows how far it lies from 08:00 UTC. Cases that depend on
 * local time use a fixture that sets the TZ variable and restores it afterwards.
 */
#include "platform/core/utc_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

using std::chrono::microseconds;

// 2026-06-26T08:00:00Z
constexpr qint64 kBaseMicros = 1782460800LL * 1'000'000;

// The fraction has three digits when the time is a whole number of milliseconds and six otherwise.
// Times before 1970 count down from midnight, so -1 is the last microsecond of 1969. Years beyond
// four digits or below zero carry a sign and six digits.
TEST(CoreUtcTime, FormatsMillisOrMicros) {
  const struct {
    qint64 micros;
    const char* expected;
  } cases[] = {
      {kBaseMicros, "2026-06-26T08:00:00.000Z"},
      {kBaseMicros + 123'000, "2026-06-26T08:00:00.123Z"},
      {kBaseMicros + 123'456, "2026-06-26T08:00:00.123456Z"},
      {kBaseMicros + 1, "2026-06-26T08:00:00.000001Z"},
      {kBaseMicros + 999'999, "2026-06-26T08:00:00.999999Z"},
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999999Z"},
      {-1000, "1969-12-31T23:59:59.999Z"},
      {951'782'400LL * 1'000'000, "2000-02-29T00:00:00.000Z"},
      {253'402'300'799LL * 1'000'000, "9999-12-31T23:59:59.000Z"},
      {253'402'300'800LL * 1'000'000, "+010000-01-01T00:00:00.000Z"},
      {-62'167'219'200LL * 1'000'000 - 1'000'000, "-000001-12-31T23:59:59.000Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(formatIso(fromMicros(c.micros)), QString::fromLatin1(c.expected));
    // The same table is read backwards, so each form that formatIso writes here must also be
    // accepted by parseIso.
    EXPECT_EQ(parseIso(QString::fromLatin1(c.expected)), fromMicros(c.micros));
  }
}

// The offset is subtracted from the wall time: 02:30 at -05:30 is 02:30 + 5:30 = 08:00 UTC, and
// 07:59 on the 27th at +23:59 is 08:00 on the 26th.
TEST(CoreUtcTime, ParsesZonesAndFractions) {
  const struct {
    const char* text;
    qint64 micros;
  } cases[] = {
      {"2026-06-26T08:00:00Z", kBaseMicros},
      {"2026-06-26t08:00:00z", kBaseMicros},
      {"2026-06-26 08:00:00Z", kBaseMicros},
      {"2026-06-26T08:00Z", kBaseMicros},
      {"2026-06-26T16:00:00+08:00", kBaseMicros},
      {"2026-06-26T16:00:00+0800", kBaseMicros},
      {"2026-06-26T16:00:00+08", kBaseMicros},
      {"2026-06-26T02:30:00-05:30", kBaseMicros},
      {"2026-06-26T08:00:00+00:00", kBaseMicros},
      {"2026-06-26T00:00:00.5-08:00", kBaseMicros + 500'000},
      {"2026-06-26T08:00:00,25Z", kBaseMicros + 250'000},
      {"2026-06-26T08:00:00.123Z", kBaseMicros + 123'000},
      {"2026-06-26T08:00:00.123456Z", kBaseMicros + 123'456},
      // digits past the sixth are truncated, never rounded
      {"2026-06-26T08:00:00.1234569Z", kBaseMicros + 123'456},
      {"2026-06-26T08:00:00.999999999Z", kBaseMicros + 999'999},
      {"2026-06-27T07:59:00+23:59", kBaseMicros},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseIso(QString::fromLatin1(c.text)), fromMicros(c.micros));
  }
}

// Parsing is strict: fields have fixed widths, nothing may stand before or after the text, and
// values must exist in the calendar. So 29 February fails in 2026, second 60 fails, and a fraction
// of ten digits is one too long.
TEST(CoreUtcTime, RejectsGarbage) {
  const char* cases[] = {
      "",
      " ",
      "yesterday",
      "2026",
      "2026-06",
      "2026-6-26",
      "26-06-2026",
      "2026/06/26",
      "20260626T080000Z",
      "2026-06-26T",
      "2026-06-26T08",
      "2026-06-26T8:00:00Z",
      "2026-06-26T08:00:00.Z",
      "2026-06-26T08:00:00.1234567890Z",
      "2026-06-26T08:00.5Z",
      "2026-06-26T24:00:00Z",
      "2026-06-26T08:60:00Z",
      "2026-06-26T08:00:60Z",
      "2026-13-01T00:00:00Z",
      "2026-00-01T00:00:00Z",
      "2026-02-29T00:00:00Z",
      "2026-04-31T00:00:00Z",
      "2026-06-26T08:00:00+24:00",
      "2026-06-26T08:00:00+08:60",
      "2026-06-26T08:00:00+8",
      "2026-06-26T08:00:00+08:",
      "2026-06-26T08:00:00ZZ",
      "2026-06-26T08:00:00Z ",
      " 2026-06-26T08:00:00Z",
      "2026-06-26T08:00:00 UTC",
      "2026-06-26T08:00:00GMT",
      "+2026-06-26T08:00:00Z",
      "２０２６-06-26T08:00:00Z",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Decoded as UTF-8 because one case has full-width digits, which must not pass for ASCII ones.
    EXPECT_EQ(parseIso(QString::fromUtf8(text)), std::nullopt);
  }
}

TEST(CoreUtcTime, RoundTripsToTheMicrosecond) {
  // The samples lie on both sides of zero and of a full millisecond, where the length of the
  // fraction changes.
  const qint64 samples[] = {0, 1, 999, 1000, 123'456, kBaseMicros + 7, -123'456'789, kBaseMicros * 2 + 999'999};
  for (const qint64 micros : samples) {
    const UtcTime t = fromMicros(micros);
    SCOPED_TRACE(formatIso(t).toStdString());
    EXPECT_EQ(parseIso(formatIso(t)), t);
    EXPECT_EQ(toMicros(t), micros);
  }
  const UtcTime now = utcNow();
  EXPECT_EQ(parseIso(formatIso(now)), now);
}

TEST(CoreUtcTime, MillisRoundTowardsThePast) {
  // Flooring puts -1 microsecond into millisecond -1 and -1001 into -2; cutting towards zero would
  // give 0 and -1.
  EXPECT_EQ(toMillis(fromMicros(1'999)), 1);
  EXPECT_EQ(toMillis(fromMicros(-1)), -1);
  EXPECT_EQ(toMillis(fromMicros(-1'000)), -1);
  EXPECT_EQ(toMillis(fromMicros(-1'001)), -2);
  EXPECT_EQ(fromMillis(1'782'460'800'123), fromMicros(kBaseMicros + 123'000));
}

TEST(CoreUtcTime, NowIsCurrent) {
  // Two readings of the system clock enclose the tested one, so no tolerance is needed.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const qint64 now = toMillis(utcNow());
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// Local-time cases run in a fixed zone, given as POSIX TZ rules so no zone database is needed.
// Each test case runs in its own process under ctest.
class CoreLocalTimeTest : public ::testing::Test {
 protected:
  void useZone(const char* zone) {
    // tzset makes the C library read TZ again; without it the earlier zone could stay in force.
    // Call this before the first local conversion in a test.
    qputenv("TZ", zone);
    tzset();
  }
  void TearDown() override {
    // A null value means that TZ was not set at all, which differs from being set to an empty
    // text, so the variable is removed.
    if (saved_.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", saved_);
    }
    tzset();
  }

 private:
  // Read while the fixture is constructed, before a test body can call useZone.
  QByteArray saved_ = qgetenv("TZ");
};

TEST_F(CoreLocalTimeTest, ZonelessTextIsLocalTime) {
  useZone("CST-8");  // UTC+8 all year, as Asia/Shanghai
  EXPECT_EQ(parseIso(u"2026-06-26T16:00:00"), fromMicros(kBaseMicros));
  EXPECT_EQ(parseIso(u"2026-06-26T16:00:00.000001"), fromMicros(kBaseMicros + 1));
  EXPECT_EQ(parseIso(u"2026-06-26 16:00"), fromMicros(kBaseMicros));
  // A bare date is local midnight: 00:00 on the 27th at UTC+8 is 16:00 UTC on the 26th, eight
  // hours after the base.
  EXPECT_EQ(parseIso(u"2026-06-27"), fromMicros(kBaseMicros + 8LL * 3600 * 1'000'000));

  const QDateTime local = toLocalDateTime(fromMicros(kBaseMicros + 123'456));
  EXPECT_EQ(local.toString(Qt::ISODateWithMs), u"2026-06-26T16:00:00.123");
  // QDateTime holds milliseconds, so the last 456 microseconds are lost on this way.
  EXPECT_EQ(fromQDateTime(local), fromMicros(kBaseMicros + 123'000));
  EXPECT_EQ(fromQDateTime(QDateTime()), std::nullopt);
}

TEST_F(CoreLocalTimeTest, DaylightSavingShifts) {
  // The rule puts the changes on the last Sunday of March and of October; in 2026 the spring one
  // falls on 29 March.
  useZone("CET-1CEST,M3.5.0,M10.5.0/3");  // as Europe/Berlin
  // Summer: UTC+2, winter: UTC+1.
  EXPECT_EQ(parseIso(u"2026-06-26T10:00:00"), fromMicros(kBaseMicros));
  EXPECT_EQ(parseIso(u"2026-01-15T09:00:00"), parseIso(u"2026-01-15T08:00:00Z"));
  // A wall time that the spring change skips moves forward by the gap: 02:30 is read with the
  // winter offset, as 03:30 summer time.
  EXPECT_EQ(parseIso(u"2026-03-29T02:30:00.25"), parseIso(u"2026-03-29T01:30:00.25Z"));
  // This wall time exists, and at UTC+2 it is the same 01:30 UTC that the skipped 02:30 was moved
  // to.
  EXPECT_EQ(parseIso(u"2026-03-29T03:30:00"), parseIso(u"2026-03-29T01:30:00Z"));
}

}  // namespace
}  // namespace platform
