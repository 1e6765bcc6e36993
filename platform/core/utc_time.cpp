/*
 * Converts instants to ISO 8601 text and back, and to and from Qt's date type. Parsing passes one
 * IsoReader through the date, the clock and the zone in that order, each reader starting where the
 * last one stopped. Text with a zone is worked out by plain arithmetic, while text without one
 * goes through localToUtc and depends on the system's time zone. Instants count microseconds, but
 * QDateTime holds milliseconds, so the finer part is added separately or lost.
 */
#include "platform/core/utc_time.h"

#include <QDate>
#include <QTime>

namespace platform {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Cursor over the text being parsed.
class IsoReader final {
 public:
  // Keeps only a view, so the text must outlive the reader.
  explicit IsoReader(QStringView text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  // The zero returned at the end matches no character the parser asks for, so take() simply fails
  // there.
  char16_t peek() const { return atEnd() ? u'\0' : text_[pos_].unicode(); }
  // A "+" (false) or "-" (true), when one stands here.
  std::optional<bool> takeSign() {
    if (take(u'+')) {
      return false;
    }
    if (take(u'-')) {
      return true;
    }
    return std::nullopt;
  }
  bool take(char16_t c) {
    if (peek() != c) {
      return false;
    }
    ++pos_;
    return true;
  }
  // Exactly `count` ASCII digits.
  std::optional<int> digits(int count) {
    // The length is checked before any unit is read, and the position moves only after all digits
    // have passed, so a failed call consumes nothing.
    if (pos_ + count > text_.size()) {
      return std::nullopt;
    }
    int value = 0;
    for (int i = 0; i < count; ++i) {
      const char16_t c = text_[pos_ + i].unicode();
      if (c < u'0' || c > u'9') {
        return std::nullopt;
      }
      value = value * 10 + (c - u'0');
    }
    pos_ += count;
    return value;
  }
  // A run of ASCII digits: how many and the value of the first `keep` of them, right-padded
  // with zeros to `keep` digits.
  int fraction(int keep, int& value) {
    int count = 0;
    value = 0;
    while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
      // Digits past `keep` are counted but not added, so a long run cannot overflow `value`. With
      // `keep` = 6, "25" gives 250000 and "1234569" gives 123456 with a count of 7.
      if (count < keep) {
        value = value * 10 + (peek() - u'0');
      }
      ++count;
      ++pos_;
    }
    for (int i = count; i < keep; ++i) {
      value *= 10;
    }
    return count;
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

std::optional<UtcTime> localToUtc(const std::chrono::year_month_day& ymd, int hour, int minute, int second,
                                  int micros) {
  const QDate date(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())));
  // Holds whole seconds; the microseconds are added to the result, as QTime could not carry them.
  const QTime wallTime(hour, minute, second);
  const QDateTime local(date, wallTime, Qt::LocalTime);
  if (local.isValid()) {
    return fromMillis(local.toMSecsSinceEpoch()) + microseconds(micros);
  }
  // A wall time skipped by a daylight-saving change: read it with the offset in force before
  // the change, which moves it forward by the length of the gap.
  const QDateTime asUtc(date, wallTime, Qt::UTC);
  if (!asUtc.isValid()) {
    return std::nullopt;
  }
  const qint64 wallMillis = asUtc.toMSecsSinceEpoch();
  constexpr qint64 kDayMillis = 24LL * 3600 * 1000;
  // The offset is taken one day earlier, ahead of the change. For 02:30 skipped in a zone going
  // from UTC+1 to UTC+2 it is one hour, giving 01:30 UTC, which local clocks show as 03:30.
  const int offsetBefore = QDateTime::fromMSecsSinceEpoch(wallMillis - kDayMillis, Qt::LocalTime).offsetFromUtc();
  return fromMillis(wallMillis - offsetBefore * 1000LL) + microseconds(micros);
}

// Date: YYYY-MM-DD, or a sign and six year digits.
std::optional<std::chrono::year_month_day> readIsoDate(IsoReader& in) {
  const std::optional<bool> yearSign = in.takeSign();
  // The sign decides the width: a signed year needs six digits, so "+2026-" fails on the "-"
  // within them.
  std::optional<int> year = in.digits(yearSign ? 6 : 4);
  if (!year || !in.take(u'-')) {
    return std::nullopt;
  }
  const std::optional<int> month = in.digits(2);
  if (!month || !in.take(u'-')) {
    return std::nullopt;
  }
  const std::optional<int> day = in.digits(2);
  if (!day) {
    return std::nullopt;
  }
  const std::chrono::year_month_day ymd{std::chrono::year(yearSign.value_or(false) ? -*year : *year),
                                        std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
  // Two digits allow month 13 or 31 April; this check turns such dates down.
  if (!ymd.ok()) {
    return std::nullopt;
  }
  return ymd;
}

struct IsoClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int micros = 0;
};

// Time after the date: a separator, hh:mm, optional :ss with an optional fraction.
std::optional<IsoClock> readIsoClock(IsoReader& in) {
  if (!in.take(u'T') && !in.take(u't') && !in.take(u' ')) {
    return std::nullopt;
  }
  const std::optional<int> hour = in.digits(2);
  if (!hour || !in.take(u':')) {
    return std::nullopt;
  }
  const std::optional<int> minute = in.digits(2);
  // Seconds default to 0, so "08:00" is complete, but a second colon must be followed by two
  // digits.
  std::optional<int> second = 0;
  int micros = 0;
  if (minute && in.take(u':')) {
    second = in.digits(2);
    // A fraction is read only after seconds. In "08:00.5Z" the point is left standing, and the
    // zone reader then refuses it.
    if (second && (in.take(u'.') || in.take(u','))) {
      const int count = in.fraction(6, micros);
      // One to nine digits are accepted, though only the first six count towards the value.
      if (count < 1 || count > 9) {
        return std::nullopt;
      }
    }
  }
  if (!minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  return IsoClock{*hour, *minute, *second, micros};
}

// Zone: Z, or +hh[[:]mm]; the offset east of UTC.
std::optional<minutes> readIsoZone(IsoReader& in) {
  minutes offset{0};
  if (!in.take(u'Z') && !in.take(u'z')) {
    const std::optional<bool> negative = in.takeSign();
    const std::optional<int> offHours = negative ? in.digits(2) : std::nullopt;
    if (!offHours) {
      return std::nullopt;
    }
    std::optional<int> offMinutes = 0;
    // Whatever follows the hours must be two minute digits, with or without a colon, so "+08:"
    // fails while "+08" passes.
    if (!in.atEnd()) {
      in.take(u':');
      offMinutes = in.digits(2);
    }
    if (!offMinutes || *offHours > 23 || *offMinutes > 59) {
      return std::nullopt;
    }
    offset = hours(*offHours) + minutes(*offMinutes);
    // The sign covers hours and minutes together: -05:30 is -330 minutes, not -5 hours plus 30
    // minutes.
    if (*negative) {
      offset = -offset;
    }
  }
  return offset;
}

}  // namespace

UtcTime utcNow() { return std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now()); }

QString formatIso(UtcTime time) {
  // Rounding down keeps the time of day from going negative before 1970: -1 microsecond falls on
  // 31 December 1969 at 23:59:59.999999.
  const auto day = floor<days>(time);
  const std::chrono::year_month_day ymd(day);
  const std::chrono::hh_mm_ss<microseconds> tod(time - day);
  const auto micros = tod.subseconds().count();

  // Written into a fixed buffer: this runs for every diagnostic line.
  char16_t buffer[40];
  int n = 0;
  // Fills the field from its last digit backwards, which adds the leading zeros: 7 with width 2
  // becomes "07". The value must not be negative and must fit, as higher digits are dropped.
  auto put = [&](long long value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      buffer[n + i] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    }
    n += width;
  };
  const int year = static_cast<int>(ymd.year());
  // Such years get a sign and six digits, the form that readIsoDate accepts. The longest text then
  // has 30 units, within the buffer's 40.
  if (year < 0 || year > 9999) {
    buffer[n++] = year < 0 ? u'-' : u'+';
    put(year < 0 ? -static_cast<long long>(year) : year, 6);
  } else {
    put(year, 4);
  }
  buffer[n++] = u'-';
  put(static_cast<unsigned>(ymd.month()), 2);
  buffer[n++] = u'-';
  put(static_cast<unsigned>(ymd.day()), 2);
  buffer[n++] = u'T';
  put(tod.hours().count(), 2);
  buffer[n++] = u':';
  put(tod.minutes().count(), 2);
  buffer[n++] = u':';
  put(tod.seconds().count(), 2);
  buffer[n++] = u'.';
  if (micros % 1000 == 0) {
    put(micros / 1000, 3);
  } else {
    put(micros, 6);
  }
  buffer[n++] = u'Z';
  // The length is given, since the buffer has no terminator.
  return QString(reinterpret_cast<const QChar*>(buffer), n);
}

std::optional<UtcTime> parseIso(QStringView text) {
  IsoReader in(text);
  const std::optional<std::chrono::year_month_day> ymd = readIsoDate(in);
  if (!ymd) {
    return std::nullopt;
  }
  // A date alone means midnight in the local zone, not in UTC.
  if (in.atEnd()) {
    return localToUtc(*ymd, 0, 0, 0, 0);
  }
  const std::optional<IsoClock> clock = readIsoClock(in);
  if (!clock) {
    return std::nullopt;
  }
  if (in.atEnd()) {
    return localToUtc(*ymd, clock->hour, clock->minute, clock->second, clock->micros);
  }
  const std::optional<minutes> offset = readIsoZone(in);
  // Text left over after the zone, even a single space, makes the whole input invalid.
  if (!offset || !in.atEnd()) {
    return std::nullopt;
  }
  // The wall time is first treated as if it were UTC and then corrected by the offset: 16:00 at
  // +08:00 becomes 08:00.
  const UtcTime wall = std::chrono::sys_days(*ymd) + hours(clock->hour) + minutes(clock->minute) +
                       seconds(clock->second) + microseconds(clock->micros);
  return wall - *offset;
}

// Rounds down and not towards zero, so times before 1970 fall into the millisecond that contains
// them.
qint64 toMillis(UtcTime time) { return floor<milliseconds>(time.time_since_epoch()).count(); }

UtcTime fromMillis(qint64 millis) { return UtcTime(milliseconds(millis)); }

qint64 toMicros(UtcTime time) { return time.time_since_epoch().count(); }

UtcTime fromMicros(qint64 micros) { return UtcTime(microseconds(micros)); }

// Drops the microseconds below a full millisecond, so going back through fromQDateTime may give a
// slightly earlier time.
QDateTime toLocalDateTime(UtcTime time) { return QDateTime::fromMSecsSinceEpoch(toMillis(time), Qt::LocalTime); }

std::optional<UtcTime> fromQDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) {
    return std::nullopt;
  }
  return fromMillis(dateTime.toMSecsSinceEpoch());
}

}  // namespace platform
