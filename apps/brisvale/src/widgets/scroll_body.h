#pragma once

#include <QScrollArea>

class QVBoxLayout;

class QScrollBar;

namespace brisvale {

// The scrolling body of a page: a frameless, transparent vertical scroll area whose content is
// a column (contentLayout) as wide as the viewport. Content added to the column keeps its place
// and scroll position when the page updates it in place.
class ScrollBody final : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollBody(QWidget* parent = nullptr, int spacing = 12);
  Q_DISABLE_COPY_MOVE(ScrollBody)

  QWidget& content() const { return *content_; }
  // The column; a stretch at its end keeps short content at the top.
  QVBoxLayout& contentLayout() const { return *column_; }
  // Adds `widget` before the closing stretch.
  void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});

 private:
  QWidget* content_;
  QVBoxLayout* column_;
};

// The thin translucent scroll bar of the screens (ScrollBody's, and any other scrolling view),
// in its own orientation.
void styleThinScrollBar(QScrollBar& bar);

}  // namespace brisvale
