/*
 * Lays out boxes of fixed size in a flow layout and checks where they land. Each test builds a
 * Flow, which owns the host, calls layOut for a width and then reads geometry, row count and
 * height.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace brisvale {
namespace {

// A box of a fixed size hint.
class Box final : public QWidget {
 public:
  Box(int width, int height) : hint_(width, height) {}
  QSize sizeHint() const override { return hint_; }

 private:
  QSize hint_;
};

struct Flow {
  explicit Flow(FlowLayout::Alignment alignment, std::vector<int> widths) {
    // Gaps of 8 between items and 6 between rows. The host owns the layout and, once added, the
    // boxes.
    layout = new FlowLayout(&host, alignment, 8, 6);
    for (const int w : widths) {
      auto* box = new Box(w, 20);
      boxes.push_back(box);
      layout->addWidget(box);
    }
  }
  // Sets the geometry directly, so no event loop is needed before the boxes can be read.
  void layOut(int width) {
    host.resize(width, layout->heightForWidth(width));
    layout->setGeometry(QRect(0, 0, width, host.height()));
  }
  QWidget host;
  FlowLayout* layout;
  std::vector<Box*> boxes;
};

TEST(FlowLayoutTest, WrapsRowsInOrderAndGrowsWithThem) {
  Flow flow(FlowLayout::Alignment::start, {100, 100, 100});
  // 100 + 8 + 100 = 208 fits 250; the third wraps.
  flow.layOut(250);
  EXPECT_EQ(flow.layout->rowCountForWidth(250), 2);
  EXPECT_EQ(flow.layout->heightForWidth(250), 20 + 6 + 20);
  EXPECT_EQ(flow.boxes[0]->geometry(), QRect(0, 0, 100, 20));
  EXPECT_EQ(flow.boxes[1]->geometry(), QRect(108, 0, 100, 20));
  EXPECT_EQ(flow.boxes[2]->geometry(), QRect(0, 26, 100, 20));
  // Wide enough for one row.
  EXPECT_EQ(flow.layout->rowCountForWidth(316), 1);
  // 3 x 100 + 2 x 8 = 316, an exact fit: no gap is counted after the last item.
  EXPECT_EQ(flow.layout->heightForWidth(316), 20);
}

TEST(FlowLayoutTest, EndAlignedRowsEndAtTheRightEdgeAndHiddenItemsTakeNoPlace) {
  Flow flow(FlowLayout::Alignment::end, {60, 80, 100});
  flow.boxes[1]->hide();
  flow.layOut(400);
  EXPECT_EQ(flow.layout->rowCountForWidth(400), 1);
  EXPECT_EQ(flow.boxes[2]->geometry().right(), 399);
  // QRect::right() is left + width - 1, hence the + 1. The boxes lie at 232 to 291 and 300 to 399:
  // one gap, although a hidden box stands between them.
  EXPECT_EQ(flow.boxes[0]->geometry().right() + 1 + 8, flow.boxes[2]->geometry().left());
}

TEST(FlowLayoutTest, AnItemWiderThanTheRowGetsTheWholeWidth) {
  Flow flow(FlowLayout::Alignment::start, {500, 50});
  flow.layOut(300);
  // The hint of 500 is cut to the row's 300, and the box of 50 goes to the next row.
  EXPECT_EQ(flow.boxes[0]->geometry().width(), 300);
  EXPECT_EQ(flow.layout->rowCountForWidth(300), 2);
}

}  // namespace
}  // namespace brisvale
