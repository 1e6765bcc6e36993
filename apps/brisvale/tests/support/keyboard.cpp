#include "keyboard.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

namespace brisvale::testing {

void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = window.focusWidget();
  QTest::keyClick(target != nullptr ? target : &window, key, modifiers);
}

QString focusedKey(QWidget& window) {
  const QWidget* focused = window.focusWidget();
  return focused != nullptr ? focused->objectName() : QString();
}

::testing::AssertionResult tabTo(QWidget& window, QStringView key, bool backwards, int limit) {
  QStringList visited;
  for (int i = 0; i < limit; ++i) {
    if (focusedKey(window) == key && window.focusWidget()->isVisible()) return ::testing::AssertionSuccess();
    pressKey(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    const QWidget* focused = window.focusWidget();
    visited.append(focused == nullptr ? QStringLiteral("(none)")
                                      : focused->objectName().isEmpty()
                                          ? QString::fromLatin1(focused->metaObject()->className())
                                          : focused->objectName());
  }
  if (focusedKey(window) == key) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (backwards ? "Shift+Tab" : "Tab") << " never reached \""
                                       << key.toString().toStdString() << "\"; visited "
                                       << visited.join(QStringLiteral(", ")).toStdString();
}

}  // namespace brisvale::testing
