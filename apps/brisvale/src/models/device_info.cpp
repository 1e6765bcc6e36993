/*
 * Builds a device's last-seen text by hand from UTC date and time parts, independent of the
 * locale.
 */
#include "models/device_info.h"

#include <QDateTime>
#include <QTimeZone>

namespace brisvale {

QString DeviceInfo::lastSeenLabel() const {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(platform::toMillis(lastSeenAt), QTimeZone::utc());
  // Pads with a zero: 6 gives "06", 23 stays "23".
  const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  const QDate date = utc.date();
  const QTime time = utc.time();
  return QString::number(date.year()) + u'-' + two(date.month()) + u'-' + two(date.day()) + u' ' + two(time.hour()) +
         u':' + two(time.minute());
}

}  // namespace brisvale
