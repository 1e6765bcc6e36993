#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace platform {

// A moment in UTC with microsecond precision.
using UtcTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

UtcTime utcNow();

// ISO-8601 in UTC: "2026-06-26T08:00:00.123Z", or with six fraction digits
// ("2026-06-26T08:00:00.123456Z") when the microseconds are not zero. Years outside
// 0000-9999 are written with a sign and six digits ("+012345-01-01T00:00:00.000Z").
QString formatIso(UtcTime time);

// Reads an ISO-8601 date or date-time in extended form:
//   date            YYYY-MM-DD (also a sign and six year digits)
//   date-time       date, "T" (or "t" or one blank), hh:mm, optional :ss, optional fraction
//                   of 1-9 digits after "." or "," (digits past the sixth are truncated)
//   zone            "Z"/"z", +hh:mm, +hhmm or +hh (and "-"); without a zone the time is local
// A date alone is local midnight. Fields are range-checked (no 24:00, no leap second); any
// other text, surrounding blanks included, gives absent.
std::optional<UtcTime> parseIso(QStringView text);

// Milliseconds since 1970-01-01T00:00:00Z, rounded towards the past.
qint64 toMillis(UtcTime time);
UtcTime fromMillis(qint64 millis);
qint64 toMicros(UtcTime time);
UtcTime fromMicros(qint64 micros);

// QDateTime for local display (milliseconds; the microseconds are dropped).
QDateTime toLocalDateTime(UtcTime time);
// From any valid QDateTime; an invalid one gives absent.
std::optional<UtcTime> fromQDateTime(const QDateTime& dateTime);

}  // namespace platform
