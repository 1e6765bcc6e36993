#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace brisvale::testing {

// Every widget under `root` (itself included) whose objectName is `key`.
QList<QWidget*> findAllByKey(const QWidget& root, QStringView key);

// The one widget under `root` with automation key (objectName) `key`, as a T. Fails the test
// and answers null on none, on several (where two components each hold a widget of that key,
// pass the one meant as `root`) or on a widget of another type.
QWidget* findByKey(const QWidget& root, QStringView key);
template <typename T>
T* findByKey(const QWidget& root, QStringView key) {
  QWidget* widget = findByKey(root, key);
  if (widget == nullptr) return nullptr;
  T* typed = qobject_cast<T*>(widget);
  if (typed == nullptr) {
    ADD_FAILURE() << "the widget with key \"" << key.toString().toStdString() << "\" is a "
                  << widget->metaObject()->className();
  }
  return typed;
}

// The text a widget shows: a QLabel's, an ElidedLabel's, a FitTextLabel's, a button's (its
// text, else its accessible name); empty for others.
QString shownText(const QWidget& widget);
// The texts of the widgets under `root` that are visible (to its window), in tree order;
// empty texts left out.
QStringList visibleTexts(const QWidget& root);
// The one visible widget under `root` showing exactly `text`; fails the test on none or
// several.
QWidget* findByText(const QWidget& root, const QString& text);

// The labels under `root` that would read markup (a QLabel not in Qt::PlainText), by
// "objectName (className): text". Outside text must never reach one.
QStringList labelsNotInPlainText(const QWidget& root);

// The widgets under `root` the Tab key visits, in Tab order, starting from the first of them.
QList<QWidget*> tabChain(const QWidget& root);
// Whether every widget of `chain` starts below, or level with and right of, the one before it
// (in the coordinates of `root`): the reading order.
bool isReadingOrder(const QWidget& root, const QList<QWidget*>& chain);
template <typename W>
bool isReadingOrder(const QWidget& root, const QList<W*>& chain) {
  QList<QWidget*> widgets;
  for (W* w : chain) widgets.append(w);
  return isReadingOrder(root, widgets);
}

// A left click at the centre of `widget`, through its window when it is shown (Qt then finds
// the widget under the point, as for a real mouse: a click on a covered widget does not reach
// it).
void click(QWidget* widget);

}  // namespace brisvale::testing
