#pragma once

#include <QWidget>

namespace brisvale {

// Shows or hides `widget` within its parent, calling Qt only when that changes. Showing a
// child whose window is not on screen yet lays it out at once, at the size it has then (a
// new child's is 100 x 30), so a page that sets its parts' visibility before its first frame
// would lay them all out twice; a child that already shows with its parent is left as it is.
inline void setShown(QWidget& widget, bool shown) {
  if (widget.isVisibleTo(widget.parentWidget()) == shown) {
    return;
  }
  widget.setVisible(shown);
}

}  // namespace brisvale
