/*
 * Sends key events to a window's focus widget and checks that Tab goes through a widget tree in
 * layout order. tabTo alternates between reading the focused key and pressing, and keeps the stops
 * it met for its failure text. keyboardFaults takes the round from tabChain, turns it to begin at
 * the top left, then looks for pointer actions missing from it and for neighbours out of order. It
 * presses no key, so the focus stays where it was.
 */
#include "keyboard.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include "widget_finder.h"
#include "widgets/tappable.h"

namespace brisvale::testing {

void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // Looked up at each press, because the key before may have moved the focus.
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
    // Tested before pressing, so a focus already on `key` costs no press.
    if (focusedKey(window) == key && window.focusWidget()->isVisible()) return ::testing::AssertionSuccess();
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
    pressKey(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    const QWidget* focused = window.focusWidget();
    visited.append(focused == nullptr                ? QStringLiteral("(none)")
                   : focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                     : focused->objectName());
  }
  // The loop tests before each press, so the outcome of the last press is still to be read here.
  if (focusedKey(window) == key) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (backwards ? "Shift+Tab" : "Tab") << " never reached \""
                                       << key.toString().toStdString() << "\"; visited "
                                       << visited.join(QStringLiteral(", ")).toStdString();
}

namespace {

QString nameOf(const QWidget& widget) {
  return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
}

// Where `widget` lies in `root` with every scroll area between them at its start: the reading
// order is the layout's, not the scrolled view's.
QPoint laidOutPosition(const QWidget& root, const QWidget& widget) {
  QPoint at;
  // Each pos() is relative to the parent, so the sum up to `root`, itself left out, is a position
  // in root's coordinates.
  for (const QWidget* w = &widget; w != nullptr && w != &root; w = w->parentWidget()) {
    at += w->pos();
    const QWidget* parent = w->parentWidget();
    const auto* area = parent != nullptr ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    if (area != nullptr && area->viewport() == parent) {
      // Scrolling moves the content by minus the bar's value; adding the value back cancels it.
      // Content at y -300 with the bar at 300 counts as y 0.
      at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    }
  }
  return at;
}

// QRect's bottom() and right() are the last pixel inside: for a 100 x 20 box at (0,0) they are 19
// and 99. A box at (50,19) reads after it, one at (99,10) too, one at (50,10) does not. A box to
// the right passes even when it starts higher.
bool readsAfter(const QRect& before, const QRect& now) {
  return now.top() >= before.bottom() || (now.top() < before.bottom() && now.left() >= before.right());
}

// The child of `ancestor` that holds `widget` (or is it).
const QWidget* childHolding(const QWidget& ancestor, const QWidget& widget) {
  // Expects `ancestor` to be above `widget`; otherwise the climb ends at the topmost parent.
  const QWidget* at = &widget;
  while (at->parentWidget() != nullptr && at->parentWidget() != &ancestor) at = at->parentWidget();
  return at;
}

// Whether `now` comes after `before` in reading order: the two parts of their nearest common
// parent that hold them, where those lie apart (a scrolled column and a bar below it read in
// the order of the two, however far the column scrolls); the two widgets themselves, in that
// parent's coordinates, where the parts overlap.
bool laidOutInReadingOrder(const QWidget& before, const QWidget& now) {
  const QWidget* common = before.parentWidget();
  while (common != nullptr && !common->isAncestorOf(&now)) common = common->parentWidget();
  // Widgets without a shared parent have no common coordinates to compare, so they count as in
  // order.
  if (common == nullptr) return true;
  const QRect a = childHolding(*common, before)->geometry();
  const QRect b = childHolding(*common, now)->geometry();
  // Both geometries are relative to `common`, so they compare directly. A column at y 0 to 499 and
  // a bar from y 500 lie apart, and their contents read in that order.
  if (!a.intersects(b)) return readsAfter(a, b);
  return readsAfter(QRect(before.mapTo(common, QPoint(0, 0)), before.size()),
                    QRect(now.mapTo(common, QPoint(0, 0)), now.size()));
}

// The first matching type settles the answer: a Tappable without an action is no pointer action,
// and a read-only field is none either.
bool actsOnPointer(const QWidget& widget) {
  if (const auto* tappable = qobject_cast<const Tappable*>(&widget)) return tappable->hasAction();
  if (qobject_cast<const QAbstractButton*>(&widget) != nullptr) return true;
  if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(&widget)) return !text->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) return !text->isReadOnly();
  return qobject_cast<const QAbstractItemView*>(&widget) != nullptr;
}

}  // namespace

QStringList keyboardFaults(QWidget& root) {
  QStringList faults;
  QList<QWidget*> chain = tabChain(root);
  // Tab goes round: read the round from the stop nearest the top left.
  const auto topLeft = [&root](const QWidget* w) {
    // y comes first in the pair, so the higher stop wins: (200,10) comes before (0,12).
    const QPoint at = laidOutPosition(root, *w);
    return std::pair(at.y(), at.x());
  };
  const auto first = std::min_element(chain.begin(), chain.end(),
                                      [&](const QWidget* a, const QWidget* b) { return topLeft(a) < topLeft(b); });
  // Rotating keeps the cyclic order: C, A, B with A at the top left becomes A, B, C. With an empty
  // chain `first` is the end and nothing moves.
  std::rotate(chain.begin(), first, chain.end());
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root) || !widget->isEnabled() || !actsOnPointer(*widget)) continue;
    // A widget with a focus proxy passes its focus on, so it is not expected in the chain itself.
    if (widget->focusProxy() != nullptr || chain.contains(widget)) continue;
    faults.append(QStringLiteral("a pointer action Tab does not reach: %1").arg(nameOf(*widget)));
  }
  for (qsizetype i = 0; i < chain.size(); ++i) {
    const QWidget* stop = chain.at(i);
    if (stop->width() <= 0 || stop->height() <= 0) {
      faults.append(QStringLiteral("a Tab stop without size: %1").arg(nameOf(*stop)));
    }
    // Starts at the second stop: the step from the last stop round to the first goes back by
    // nature and is not compared.
    if (i > 0 && !laidOutInReadingOrder(*chain.at(i - 1), *stop)) {
      const QWidget& before = *chain.at(i - 1);
      const auto box = [&root](const QWidget& w) {
        // These are the positions as scrolled now, which can differ from the laid-out ones that
        // chose the first stop.
        const QRect r(w.mapTo(&root, QPoint(0, 0)), w.size());
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
      };
      faults.append(QStringLiteral("Tab goes from %1 %2 back to %3 %4")
                        .arg(nameOf(before), box(before), nameOf(*stop), box(*stop)));
    }
  }
  // The round is added only beside a real fault, so an empty list still means sound.
  if (!faults.isEmpty()) {
    QStringList round;
    for (const QWidget* stop : chain) round.append(nameOf(*stop));
    faults.append(QStringLiteral("the Tab round: %1").arg(round.join(QStringLiteral(", "))));
  }
  return faults;
}

}  // namespace brisvale::testing
