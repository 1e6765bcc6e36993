#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace brisvale::testing {

// One node of the accessibility tree, as a reader gets it.
struct AccessibleNode {
  QAccessible::Role role;
  QString name;
  QString description;
  QString value;
  QAccessible::State state;
  QString path;  // the roles and names from the window down, for messages
};

// The nodes a reader reaches from `window` down (the window included), visible ones only.
QList<AccessibleNode> accessibleNodes(QWidget& window);

// The texts `window` draws when it paints (through a device that records each text item; icon
// glyphs of the icon font and password masks left out), trimmed, empty ones left out.
QStringList drawnTexts(QWidget& window);

// What a reader of `window` misses, one line each: a drawn text no node's name, description
// or value holds (an elided text by the part before its "…"), a button without a name, a
// focusable node without a name. No faults when sound.
struct TreeReport {
  QStringList faults;
  int drawnTexts = 0;
  int nodes = 0;
};
TreeReport checkAccessibilityTree(QWidget& window);

}  // namespace brisvale::testing
