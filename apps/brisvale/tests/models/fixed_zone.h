#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace brisvale::testing {

// Runs a test in a fixed local zone, given as POSIX TZ rules (no zone database needed), and
// restores the zone afterwards. ctest runs each case in its own process.
class FixedZone final {
 public:
  explicit FixedZone(const char* zone) {
    qputenv("TZ", zone);
    tzset();
  }
  ~FixedZone() {
    if (saved_.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", saved_);
    }
    tzset();
  }
  FixedZone(const FixedZone&) = delete;
  FixedZone& operator=(const FixedZone&) = delete;

 private:
  QByteArray saved_ = qgetenv("TZ");
};

}  // namespace brisvale::testing
