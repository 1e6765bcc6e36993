/*
 * Places items from left to right and starts a new row when the next one does not fit. arrange
 * holds all of the row logic: setGeometry runs it to move the items, while heightForWidth and
 * rowCountForWidth run it only to measure, so both follow the same breaks. Items that report
 * themselves empty, such as hidden widgets, take neither room nor spacing.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace brisvale {

FlowLayout::FlowLayout(QWidget* parent, Alignment alignment, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), alignment_(alignment), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  // The layout owns its items until takeAt hands them out, so it must delete those left. Deleting
  // a widget's item does not delete the widget.
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

void FlowLayout::setRowAlignment(Alignment alignment) {
  alignment_ = alignment;
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  // Qt walks a layout by raising the index until it gets null, so an index past the end must be
  // answered, not asserted.
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) {
    return nullptr;
  }
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

// The height of 0 does no harm, as arrange reads only the position and width of the rectangle.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

int FlowLayout::rowCountForWidth(int width) const {
  int rows = 0;
  arrange(QRect(0, 0, width, 0), false, &rows);
  return rows;
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) {
    if (!item->isEmpty()) {
      // The largest single item is enough, because items can wrap to one per row.
      size = size.expandedTo(item->minimumSize());
    }
  }
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row of everything.
  int width = 0;
  int height = 0;
  int visible = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) {
      continue;
    }
    const QSize hint = item->sizeHint();
    width += hint.width() + (visible > 0 ? horizontalSpacing_ : 0);
    height = std::max(height, hint.height());
    ++visible;
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply, int* rowCount) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  const int available = std::max(0, area.width());

  struct Placed {
    QLayoutItem* item;
    QSize size;
  };
  QList<Placed> row;
  int rowWidth = 0;
  int rowHeight = 0;
  int y = area.y();
  int rows = 0;

  // Items wait in row until it is complete, since centring needs the final row height and end
  // alignment the final row width.
  const auto flush = [&] {
    if (row.isEmpty()) {
      return;
    }
    if (apply) {
      // With 300 available and a row of 220, end alignment starts at 80.
      int x = alignment_ == Alignment::end ? area.x() + available - rowWidth : area.x();
      for (const Placed& placed : row) {
        // Vertically centred in the row.
        const int top = y + (rowHeight - placed.size.height()) / 2;
        placed.item->setGeometry(QRect(QPoint(x, top), placed.size));
        x += placed.size.width() + horizontalSpacing_;
      }
    }
    y += rowHeight + verticalSpacing_;
    ++rows;
    row.clear();
    rowWidth = 0;
    rowHeight = 0;
  };

  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) {
      continue;
    }
    // The minimum is applied last and so wins over a smaller maximum.
    QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
    // May go below the item's minimum, so an item that is too wide is narrowed to the row instead
    // of sticking out. The height is asked for afterwards because it depends on this final width.
    size.setWidth(std::min(size.width(), available));
    if (item->hasHeightForWidth()) {
      size.setHeight(item->heightForWidth(size.width()));
    }
    const int needed = rowWidth + (row.isEmpty() ? 0 : horizontalSpacing_) + size.width();
    // With 200 available and a spacing of 8, items of 90 and 90 need 188 and share a row; a third
    // of 60 would need 256 and starts the next. The first item of a row is accepted without this
    // test.
    if (!row.isEmpty() && needed > available) {
      flush();
    }
    rowWidth += (row.isEmpty() ? 0 : horizontalSpacing_) + size.width();
    rowHeight = std::max(rowHeight, size.height());
    row.append(Placed{item, size});
  }
  flush();
  if (rowCount != nullptr) {
    *rowCount = rows;
  }
  // flush adds spacing after the last row too, so it is taken off here: two rows of 30 with a
  // spacing of 8 leave y at 76 and use 68. Without rows nothing was added.
  const int used = rows == 0 ? 0 : y - verticalSpacing_ - area.y();
  return used + m.top() + m.bottom();
}

}  // namespace brisvale
