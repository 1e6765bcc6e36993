/*
 * Arranges items in a grid of equal cells, with one routine, arrange(), for both measuring and
 * moving. heightForWidth() runs it without touching the items and setGeometry() runs it for real,
 * so the promised height matches the result. The layout owns its items until takeAt() hands one to
 * the caller.
 */
#include "widgets/aspect_grid_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brisvale {

AspectGridLayout::AspectGridLayout(ShapeRule rule, QWidget* parent, int spacing)
    : QLayout(parent), rule_(std::move(rule)), spacing_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

AspectGridLayout::~AspectGridLayout() {
  // takeAt() returns null once the list is empty, which ends the loop. This deletes the layout
  // items, not the widgets they hold.
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

AspectGridLayout::Shape AspectGridLayout::shapeForWidth(int width) const {
  Shape shape = rule_ ? rule_(width) : Shape{};
  shape.columns = std::max(1, shape.columns);
  // Written as a negation so that NaN is caught as well as zero and negative values; arrange()
  // divides by both numbers.
  if (!(shape.aspect > 0.0)) shape.aspect = 1.0;
  return shape;
}

void AspectGridLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

QLayoutItem* AspectGridLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* AspectGridLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) {
    return nullptr;
  }
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

int AspectGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize AspectGridLayout::minimumSize() const {
  const QMargins m = contentsMargins();
  // At width 0 the cells vanish and only gaps and margins count: three rows with spacing 10 need
  // 20 px plus margins.
  return QSize(m.left() + m.right(), heightForWidth(0));
}

QSize AspectGridLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  const int width = 360 + m.left() + m.right();
  return QSize(width, heightForWidth(width));
}

void AspectGridLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int AspectGridLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  const int available = std::max(0, area.width());
  const Shape shape = shapeForWidth(available);
  // For 360 px, 3 columns and spacing 10 this is 340 / 3 = 113; the pixel left over stays at the
  // right. With aspect 1.5 the height is 75.
  const int cellWidth = std::max(0, (available - spacing_ * (shape.columns - 1)) / shape.columns);
  const int cellHeight = static_cast<int>(std::lround(cellWidth / shape.aspect));

  int placed = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    if (apply) {
      const int row = placed / shape.columns;
      const int column = placed % shape.columns;
      item->setGeometry(QRect(area.x() + column * (cellWidth + spacing_), area.y() + row * (cellHeight + spacing_),
                              cellWidth, cellHeight));
    }
    ++placed;
  }
  // Rounds up: 7 items in 3 columns make 9 / 3 = 3 rows.
  const int rows = (placed + shape.columns - 1) / shape.columns;
  const int used = rows == 0 ? 0 : rows * cellHeight + (rows - 1) * spacing_;
  return used + m.top() + m.bottom();
}

}  // namespace brisvale
