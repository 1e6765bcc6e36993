#pragma once

class QWidget;

namespace brisvale {

// Moves the widgets of `part` that take the focus, in their own order, to come right after
// `after` in the Tab order, and returns the last one moved (`after` when none takes the focus):
// the next part of a row goes after it. A part built after its page joins the focus chain at
// the end, so without this Tab would reach it after everything else on the page. `after` may
// be a widget that never takes the focus (a slot, a column), standing for its place.
QWidget* followInFocusChain(QWidget& after, QWidget& part);

// The last widget of the focus chain that is `root` or inside it.
QWidget& lastInFocusChain(QWidget& root);

}  // namespace brisvale
