/*
 * Sets up a scroll area around one content widget with a column layout, and styles its vertical
 * scroll bar. The column ends in a stretch from the start, and addWidget inserts in front of it,
 * so added widgets keep their order and short content stays at the top. The scroll bar styling is
 * a free function, usable on other views too.
 */
#include "widgets/scroll_body.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace brisvale {

ScrollBody::ScrollBody(QWidget* parent, int spacing)
    : QScrollArea(parent), content_(new QWidget), column_(new QVBoxLayout(content_)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Makes the content follow the viewport's width; without it the content would keep its own size.
  setWidgetResizable(true);
  setFocusPolicy(Qt::NoFocus);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(spacing);
  column_->addStretch(1);
  setWidget(content_);
  // Transparent all the way down to the page background (setWidget turns the fill on).
  viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  styleThinScrollBar(*verticalScrollBar());
}

void styleThinScrollBar(QScrollBar& bar) {
  // The sheet is the scroll bar's own (nothing else is restyled).
  if (bar.orientation() == Qt::Vertical) {
    // Colours are written alpha first: 0x3D is about 24 % white, 0x66 under the pointer 40 %. The
    // handle is 8 - 2 = 6 wide, so radius 3 rounds its ends fully.
    bar.setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0px 2px 0px; }"
                       "QScrollBar::handle:vertical { background: #3DFFFFFF; border-radius: 3px; min-height: 32px;"
                       " margin: 0px 1px 0px 1px; }"
                       "QScrollBar::handle:vertical:hover { background: #66FFFFFF; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    return;
  }
  bar.setStyleSheet(
      QStringLiteral("QScrollBar:horizontal { background: transparent; height: 6px; margin: 0px 2px 0px 2px; }"
                     "QScrollBar::handle:horizontal { background: #3DFFFFFF; border-radius: 2px; min-width: 32px; }"
                     "QScrollBar::handle:horizontal:hover { background: #66FFFFFF; }"
                     "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
                     "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
}

void ScrollBody::addWidget(QWidget* widget, int stretch, Qt::Alignment alignment) {
  // The stretch is the last item: with two widgets before it the count is 3, and the new one goes
  // in at index 2.
  column_->insertWidget(column_->count() - 1, widget, stretch, alignment);
}

}  // namespace brisvale
