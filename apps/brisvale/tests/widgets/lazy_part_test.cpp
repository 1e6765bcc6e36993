/*
 * Checks a part that a callback builds on first show and that is afterwards hidden and updated,
 * not rebuilt. The fixture puts the part's slot between two labels and counts builder and updater
 * calls, which tells a part never built from one built and then hidden. A separate test with
 * buttons follows the Tab chain, because widgets created after their neighbours would by default
 * come last in it.
 */
#include "widgets/lazy_part.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "widget_finder.h"

namespace brisvale {
namespace {

class LazyPartTest : public ::testing::Test {
 protected:
  LazyPartTest() {
    layout_ = new QVBoxLayout(&page_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(20);
    above_ = new QLabel(QStringLiteral("above"), &page_);
    layout_->addWidget(above_);
    // The builder runs later, from apply(), and not at this assignment; built_ therefore stays 0
    // until a part first shows.
    part_ = LazyPart<QLabel>(&page_, [this](QWidget& slot) {
      ++built_;
      return new QLabel(&slot);
    });
    layout_->addWidget(part_.slot());
    below_ = new QLabel(QStringLiteral("below"), &page_);
    layout_->addWidget(below_);
    page_.resize(200, 300);
    page_.show();
  }

  void apply(bool shown, const QString& text) {
    part_.apply(shown, [&](QLabel& label) {
      label.setText(text);
      ++updates_;
    });
    // Runs the pending layout now, so that the geometry read next is current without a pass of the
    // event loop.
    layout_->activate();
  }

  // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a label ending at row
  // 19 and the next starting at row 40 are 40 - 19 - 1 = 20 pixels apart.
  int gapBetweenNeighbours() const { return below_->geometry().top() - above_->geometry().bottom() - 1; }

  QWidget page_;
  QVBoxLayout* layout_;
  QLabel* above_;
  QLabel* below_;
  LazyPart<QLabel> part_;
  int built_ = 0;
  int updates_ = 0;
};

TEST_F(LazyPartTest, AHiddenPartIsNeitherBuiltNorGivenRoom) {
  apply(false, QStringLiteral("a"));
  apply(false, QStringLiteral("b"));
  EXPECT_EQ(built_, 0);
  EXPECT_EQ(updates_, 0);
  EXPECT_EQ(part_.part(), nullptr);
  EXPECT_EQ(gapBetweenNeighbours(), 20) << "one spacing, as if the part were not there";
}

TEST_F(LazyPartTest, APartIsBuiltOnceWhenItFirstShowsAndKeptUpToDateWhileHidden) {
  apply(true, QStringLiteral("first"));
  ASSERT_NE(part_.part(), nullptr);
  EXPECT_TRUE(part_.part()->isVisible());
  EXPECT_EQ(part_.part()->text(), QStringLiteral("first"));
  // Two spacings of 20 make 40; the rest is the label's own height.
  EXPECT_GT(gapBetweenNeighbours(), 40) << "room for the part between its neighbours";

  QLabel* built = part_.part();
  // Once built, the part gets updates even while hidden, unlike in the test above.
  apply(false, QStringLiteral("while hidden"));
  EXPECT_FALSE(part_.slot()->isVisible());
  EXPECT_EQ(built->text(), QStringLiteral("while hidden"));
  apply(true, QStringLiteral("again"));
  EXPECT_EQ(part_.part(), built);
  EXPECT_EQ(built_, 1);
  EXPECT_TRUE(built->isVisible());
  EXPECT_EQ(built->text(), QStringLiteral("again"));
}

// A part with buttons, built after the page: Tab reaches them where the part stands.
TEST(LazyPartFocusTest, ABuiltPartTakesItsPlaceInTheTabOrder) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* above = new QPushButton(QStringLiteral("above"), &page);
  layout->addWidget(above);
  LazyPart<QWidget> part(&page, [](QWidget& slot) {
    auto* box = new QWidget(&slot);
    auto* row = new QVBoxLayout(box);
    auto* first = new QPushButton(QStringLiteral("first"), box);
    first->setObjectName(QStringLiteral("first"));
    row->addWidget(first);
    // Created without a parent, it starts in a focus chain of its own and joins the page's chain
    // when it is reparented.
    auto* second = new QPushButton(QStringLiteral("second"));
    second->setObjectName(QStringLiteral("second"));
    row->addWidget(second);  // parented by the layout
    return box;
  });
  layout->addWidget(part.slot());
  auto* below = new QPushButton(QStringLiteral("below"), &page);
  layout->addWidget(below);
  page.show();
  part.apply(true, [](QWidget&) {});

  QStringList order;
  // The two outer buttons have no object name and are listed by their text.
  for (const QWidget* stop : testing::tabChain(page))
    order.append(stop->objectName().isEmpty() ? qobject_cast<const QPushButton*>(stop)->text() : stop->objectName());
  EXPECT_EQ(order, (QStringList{QStringLiteral("above"), QStringLiteral("first"), QStringLiteral("second"),
                                QStringLiteral("below")}));
}

}  // namespace
}  // namespace brisvale
