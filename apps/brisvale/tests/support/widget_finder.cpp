/*
 * Finds widgets by key or shown text, reads their texts, follows the Tab order and clicks as a
 * user would. The lookups share one list, the root followed by its descendants in tree order, and
 * differ in how they filter it. A lookup for a single widget records a test failure and answers
 * null unless exactly one matches, and click accepts that null with a failure of its own, so a
 * test can chain the two.
 */
#include "widget_finder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "widgets/elided_label.h"
#include "widgets/fit_text_button.h"
#include "widgets/fit_text_label.h"

namespace brisvale::testing {

namespace {

QList<QWidget*> selfAndDescendants(const QWidget& root) {
  // findChildren leaves out the widget it is called on, so the root is put in front; the cast lets
  // it share a list with its non-const children.
  QList<QWidget*> all{const_cast<QWidget*>(&root)};
  all += root.findChildren<QWidget*>();
  return all;
}

// isVisibleTo asks whether the widget would show if `root` did, so texts can be read in a root
// that was never shown. The root itself counts as visible even while hidden.
bool visibleIn(const QWidget& widget, const QWidget& root) { return &widget == &root || widget.isVisibleTo(&root); }

}  // namespace

QList<QWidget*> findAllByKey(const QWidget& root, QStringView key) {
  QList<QWidget*> found;
  for (QWidget* widget : selfAndDescendants(root)) {
    if (widget->objectName() == key) found.append(widget);
  }
  return found;
}

QWidget* findByKey(const QWidget& root, QStringView key) {
  const QList<QWidget*> found = findAllByKey(root, key);
  if (found.size() != 1) {
    ADD_FAILURE() << "expected one widget with key \"" << key.toString().toStdString() << "\", found " << found.size();
    return nullptr;
  }
  return found.first();
}

QString shownText(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* elided = qobject_cast<const ElidedLabel*>(&widget)) return elided->text();
  if (const auto* fit = qobject_cast<const FitTextLabel*>(&widget)) return fit->text();
  // Reads the button's label() before the general button case below can ask for text().
  if (const auto* fitButton = qobject_cast<const FitTextButton*>(&widget)) return fitButton->label();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->text().isEmpty() ? QString() : button->text();
  }
  return {};
}

QStringList visibleTexts(const QWidget& root) {
  QStringList texts;
  for (QWidget* widget : selfAndDescendants(root)) {
    if (!visibleIn(*widget, root)) continue;
    const QString text = shownText(*widget);
    if (!text.isEmpty()) texts.append(text);
  }
  return texts;
}

QWidget* findByText(const QWidget& root, const QString& text) {
  QList<QWidget*> found;
  for (QWidget* widget : selfAndDescendants(root)) {
    if (visibleIn(*widget, root) && shownText(*widget) == text) found.append(widget);
  }
  if (found.size() != 1) {
    ADD_FAILURE() << "expected one visible widget showing \"" << text.toStdString() << "\", found " << found.size();
    return nullptr;
  }
  return found.first();
}

QStringList labelsNotInPlainText(const QWidget& root) {
  QStringList found;
  for (QWidget* widget : selfAndDescendants(root)) {
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->textFormat() != Qt::PlainText) {
      found.append(QStringLiteral("%1 (%2): %3")
                       .arg(label->objectName(), QString::fromLatin1(label->metaObject()->className()), label->text()));
    }
  }
  return found;
}

QList<QWidget*> tabChain(const QWidget& root) {
  // The focus chain spans the whole window, so widgets outside `root` are turned away here. A
  // widget with a focus proxy is skipped because the proxy is what receives its focus.
  const auto takesTab = [&root](QWidget* w) {
    return (w == &root || root.isAncestorOf(w)) && w->isVisibleTo(&root) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr;
  };
  QWidget* first = nullptr;
  for (QWidget* widget : selfAndDescendants(root)) {
    if (takesTab(widget)) {
      first = widget;
      break;
    }
  }
  QList<QWidget*> chain;
  if (first == nullptr) return chain;
  // Walk the focus chain round once from the first, keeping the ones Tab stops at.
  QWidget* at = first;
  // The chain is a ring, so coming back to `first` ends the walk; the null check ends it too
  // should the chain break off.
  do {
    if (takesTab(at) && !chain.contains(at)) chain.append(at);
    at = at->nextInFocusChain();
  } while (at != nullptr && at != first);
  return chain;
}

bool isReadingOrder(const QWidget& root, const QList<QWidget*>& chain) {
  for (qsizetype i = 1; i < chain.size(); ++i) {
    const QRect before(chain.at(i - 1)->mapTo(&root, QPoint(0, 0)), chain.at(i - 1)->size());
    const QRect now(chain.at(i)->mapTo(&root, QPoint(0, 0)), chain.at(i)->size());
    // QRect::bottom() is top + height - 1: after a widget at y 0 that is 40 high, a top of 39 or
    // more counts as below. A smaller top passes only if the left edge has reached right(),
    // reckoned the same way.
    const bool below = now.top() >= before.bottom();
    const bool sameRowRight = now.top() < before.bottom() && now.left() >= before.right();
    if (!below && !sameRowRight) return false;
  }
  return true;
}

void click(QWidget* widget) {
  if (widget == nullptr) {
    ADD_FAILURE() << "click on no widget";
    return;
  }
  // Through the window, as the mouse clicks: Qt finds the widget under the point, so a widget
  // covered by another or inside one that passes clicks on is tested as the user meets it.
  QWidget* top = widget->window();
  if (widget->isVisible() && top->windowHandle() != nullptr) {
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
    return;
  }
  // Without a shown native window there is no point to hit, so the click is sent straight to the
  // widget.
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace brisvale::testing
