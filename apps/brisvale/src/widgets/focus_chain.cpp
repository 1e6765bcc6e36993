/*
 * Both functions walk Qt's circular focus chain once, from a widget round to itself, and pick out
 * its descendants: one relinks those that take the focus behind an anchor, the other reports the
 * last one met.
 */
#include "widgets/focus_chain.h"

#include <QList>
#include <QWidget>

namespace brisvale {

QWidget* followInFocusChain(QWidget& after, QWidget& part) {
  const auto takesFocus = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
  // Collected before any relinking, because setTabOrder changes the chain that this loop follows.
  QList<QWidget*> moving;
  if (takesFocus(&part)) moving.append(&part);
  for (QWidget* at = part.nextInFocusChain(); at != nullptr && at != &part; at = at->nextInFocusChain()) {
    if (part.isAncestorOf(at) && takesFocus(at)) moving.append(at);
  }
  if (moving.isEmpty()) return &after;
  // Qt orders only widgets that take the focus: the anchor takes it while it is ordered.
  const Qt::FocusPolicy policy = after.focusPolicy();
  if (policy == Qt::NoFocus) after.setFocusPolicy(Qt::TabFocus);
  QWidget* previous = &after;
  // With a and b to move, the calls are (after, a), then (a, b), which keeps their order.
  for (QWidget* widget : moving) {
    QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  if (policy == Qt::NoFocus) after.setFocusPolicy(Qt::NoFocus);
  return previous;
}

QWidget& lastInFocusChain(QWidget& root) {
  QWidget* last = &root;
  for (QWidget* at = root.nextInFocusChain(); at != nullptr && at != &root; at = at->nextInFocusChain()) {
    if (root.isAncestorOf(at)) last = at;
  }
  return *last;
}

}  // namespace brisvale
