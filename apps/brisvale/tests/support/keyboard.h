#pragma once

#include <QString>
#include <QStringList>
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

// What the keyboard misses under `root`, one line each: a shown, enabled pointer action (a
// tappable with an action, a button, an editable field, a list) that Tab does not stop at; a
// Tab stop without size; a Tab stop that comes after one below it or to its right (the round
// Tab goes, read from the stop nearest the top left, is not the reading order). No faults when sound.
QStringList keyboardFaults(QWidget& root);

}  // namespace brisvale::testing
