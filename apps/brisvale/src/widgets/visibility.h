#pragma once

#include <QWidget>

namespace brisvale {

// Shows or hides `widget` within its parent. Showing a child whose window is not on screen yet
// lays it out at once, at the size it has then (a new child's is 100 x 30), so a page that sets
// its parts' visibility before its first frame would lay them all out twice: a part that
// already shows with its parent is left as it is. Hiding always goes to Qt (a new part added
// to a shown page would otherwise be shown by its layout a moment later).
inline void setShown(QWidget& widget, bool shown) {
  if (shown && widget.isVisibleTo(widget.parentWidget())) {
    return;
  }
  widget.setVisible(shown);
}

}  // namespace brisvale
