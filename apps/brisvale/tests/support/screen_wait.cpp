/*
 * Gives screen tests bounded waits that explain themselves when they run out. The window waits
 * hand waitFor a condition; it leaves the looping to platform::testing::waitUntil and turns the
 * yes or no into a gtest result. describeScreen builds a text that a caller can supply through
 * `describe`, so the screen is read only once a wait has failed.
 */
#include "screen_wait.h"

#include <QStringList>
#include <QWidget>
#include <QWindow>

#include "platform/testing/wait_until.h"

namespace brisvale::testing {

QString describeScreen(const QWidget& window, const QWidget* top) {
  QStringList keys;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    const QString key = widget->objectName();
    // Qt gives some internal children names starting with qt_; they are left out, and a repeated
    // key keeps its first place in tree order.
    if (!key.isEmpty() && !key.startsWith(u"qt_") && widget->isVisible() && !keys.contains(key)) {
      keys.append(key);
    }
  }
  constexpr int kMostKeys = 40;
  const qsizetype total = keys.size();
  // With 43 keys the list is cut to 40 and ends in "… 3 more"; the total is taken before the cut,
  // since resize changes the size.
  if (total > kMostKeys) {
    keys.resize(kMostKeys);
    keys.append(QStringLiteral("… %1 more").arg(total - kMostKeys));
  }
  return QStringLiteral("top: %1; shown keys: %2")
      .arg(top != nullptr ? top->objectName() : QStringLiteral("none"), keys.join(QStringLiteral(", ")));
}

::testing::AssertionResult waitFor(const std::function<bool()>& condition, const QString& what,
                                   std::chrono::milliseconds timeout, const std::function<QString()>& describe,
                                   const std::function<void()>& eachTurn) {
  if (platform::testing::waitUntil(condition, timeout, eachTurn)) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failed = ::testing::AssertionFailure();
  failed << "waited " << timeout.count() << " ms for " << what.toStdString();
  if (describe) failed << " (" << describe().toStdString() << ")";
  return failed;
}

namespace {

bool exposed(const QWidget& widget) {
  // windowHandle is null until the native window exists, so a widget not shown yet counts as not
  // exposed and the wait goes on.
  const QWindow* window = widget.window()->windowHandle();
  return window != nullptr && window->isExposed();
}

}  // namespace

::testing::AssertionResult waitForWindowExposed(const QWidget& widget, std::chrono::milliseconds timeout) {
  return waitFor([&widget] { return exposed(widget); }, QStringLiteral("the window to be exposed"), timeout);
}

::testing::AssertionResult waitForWindowActive(const QWidget& widget, std::chrono::milliseconds timeout) {
  return waitFor([&widget] { return exposed(widget) && widget.isActiveWindow(); },
                 QStringLiteral("the window to be active"), timeout);
}

}  // namespace brisvale::testing
