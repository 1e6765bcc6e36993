#pragma once

#include <QMetaObject>
#include <QStringList>

namespace brisvale {

class OverlayHost;

namespace testing {

// Every snack bar text an overlay host shows from now on, in order, however briefly it stays:
// a bar lives its duration on the scheduler (200 ms of real time at the end-to-end time
// scale), so a wait that polls the bar on show can miss one that came and went between two
// checks.
class SnackBarLog final {
 public:
  explicit SnackBarLog(OverlayHost& overlays);
  ~SnackBarLog();
  SnackBarLog(const SnackBarLog&) = delete;
  SnackBarLog& operator=(const SnackBarLog&) = delete;

  const QStringList& texts() const { return texts_; }
  bool contains(const QString& text) const { return texts_.contains(text); }

 private:
  QStringList texts_;
  QMetaObject::Connection connection_;
};

}  // namespace testing
}  // namespace brisvale
