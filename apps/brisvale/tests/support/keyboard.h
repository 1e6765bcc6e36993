#pragma once

#include <QString>
#include <QStringView>
#include <Qt>

#include <gtest/gtest.h>

class QWidget;

namespace brisvale::testing {

// Real key events, sent where the window system sends them: to the widget that has the focus
// in `window` (its focus widget, also while the window is not the active one), else to the
// window.
void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The automation key (objectName) of the widget that has the focus in `window`; empty when none has it.
QString focusedKey(QWidget& window);
// Presses Tab (Shift+Tab: `backwards`) until the focus is on the shown widget with `key`;
// fails after `limit` presses, naming the keys the focus visited.
::testing::AssertionResult tabTo(QWidget& window, QStringView key, bool backwards = false, int limit = 60);

}  // namespace brisvale::testing
