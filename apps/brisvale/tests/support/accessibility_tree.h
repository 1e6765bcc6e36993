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
  QString path;                     // the roles and names from the window down, for messages
  int depth = 0;                    // 0: the window; the nodes under a node follow it with a greater depth
  const QObject* object = nullptr;  // none for a node without an object of its own (a list's row)
  bool actionable = false;          // it offers an action besides taking the focus
};

// The nodes a reader reaches from `window` down (the window included), visible ones only.
QList<AccessibleNode> accessibleNodes(QWidget& window);

// The texts `window` draws when it paints (through a device that records each text item; icon
// glyphs of the icon font and password masks left out), trimmed, empty ones left out.
QStringList drawnTexts(QWidget& window);

// What a reader of `window` misses or hears wrong, one line each: a drawn text no visible
// node's name, description or value holds (an elided text by the part before its "…"), a
// button without a name, a focusable node without a name; a control (button, tab, choice)
// that is neither actionable, focusable nor unavailable; a control whose name joins two or more
// texts shown inside it; a toolkit label a control reads (its changes reach no reader); a text
// a control reads (its name or description) read again by a node under it; a static text named
// by its automation key or object name; a child whose parent or index is not the node that
// lists it, or that is counted but missing; a child heard after an earlier one it stands
// wholly above (in the same column). No faults when sound.
struct TreeReport {
  QStringList faults;
  int drawnTexts = 0;
  int nodes = 0;
};
TreeReport checkAccessibilityTree(QWidget& window);

}  // namespace brisvale::testing
