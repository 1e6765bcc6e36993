/*
 * Checks a grid whose columns and cell proportions come from a callback on its width. The same
 * cells are laid out at 310 and at 299, on either side of the callback's limit of 300.
 */
#include "widgets/aspect_grid_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace brisvale {
namespace {

TEST(AspectGridLayoutTest, ColumnsAndCellShapeFollowItsOwnWidth) {
  QWidget host;
  auto* grid = new AspectGridLayout(
      [](int width) {
        // A shape is the number of columns and the cell's width divided by its height.
        return width >= 300 ? AspectGridLayout::Shape{2, 2.0} : AspectGridLayout::Shape{1, 4.0};
      },
      &host, 10);
  std::vector<QWidget*> cells;
  for (int i = 0; i < 3; ++i) {
    cells.push_back(new QWidget);
    grid->addWidget(cells.back());
  }
  auto* hidden = new QWidget;
  grid->addWidget(hidden);
  hidden->hide();  // takes no cell

  const struct {
    // A cell for the hidden widget would show at 299, where four rows need 330; at 310 it would
    // fill the second row and leave 160.
    int width;
    QRect first, second, third;
    int height;
  } cases[] = {
      // 2 columns of (310 - 10) / 2 = 150 x 75: rows of 75 with 10 between.
      {310, {0, 0, 150, 75}, {160, 0, 150, 75}, {0, 85, 150, 75}, 160},
      // 1 column of 299 x 75 (299 / 4 = 74.75).
      {299, {0, 0, 299, 75}, {0, 85, 299, 75}, {0, 170, 299, 75}, 245},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(grid->heightForWidth(c.width), c.height);
    grid->setGeometry(QRect(0, 0, c.width, c.height));
    EXPECT_EQ(cells[0]->geometry(), c.first);
    EXPECT_EQ(cells[1]->geometry(), c.second);
    EXPECT_EQ(cells[2]->geometry(), c.third);
  }
  EXPECT_EQ(grid->heightForWidth(0) >= 0, true);
}

}  // namespace
}  // namespace brisvale
