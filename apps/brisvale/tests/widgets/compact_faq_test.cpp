/*
 * Drives the FAQ list through its tiles: builds it from items, opens tiles by header clicks or by
 * setExpanded, then swaps the items. The results are read back as visible texts, tile pointers and
 * divider counts. The list puts dividers between neighbouring tiles, so three items give two and
 * one item gives none.
 */
#include "widgets/compact_faq.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "widget_finder.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"

namespace brisvale {
namespace {

const QList<CompactFaqItem> kItems{
    {QStringLiteral("如何连接？"), QStringLiteral("选择线路后点击连接。")},
    {QStringLiteral("连接失败怎么办？"), QStringLiteral("切换线路或稍后重试。")},
    {QStringLiteral("如何联系客服？"), QStringLiteral("提交工单。")},
};

TEST(CompactFaqTest, TilesStartClosedAndOpenIndependently) {
  CompactFaqList list(kItems);
  list.resize(360, 400);
  list.show();
  // ASSERT rather than EXPECT, because the code below indexes into the tiles and must not run on a
  // shorter list.
  ASSERT_EQ(list.tiles().size(), 3);
  EXPECT_EQ(list.findChildren<Divider*>().size(), 2);
  for (const CompactFaqTile* tile : list.tiles()) EXPECT_FALSE(tile->isExpanded());
  EXPECT_FALSE(testing::visibleTexts(list).contains(QStringLiteral("选择线路后点击连接。")));

  testing::click(&list.tiles().at(0)->header());
  EXPECT_TRUE(list.tiles().at(0)->isExpanded());
  EXPECT_FALSE(list.tiles().at(1)->isExpanded());
  EXPECT_TRUE(testing::visibleTexts(list).contains(QStringLiteral("选择线路后点击连接。")));
  testing::click(&list.tiles().at(0)->header());
  EXPECT_FALSE(list.tiles().at(0)->isExpanded());
}

TEST(CompactFaqTest, AQuestionOfSeveralLinesFillsItsHeaderWithoutPaddingAboveOrBelow) {
  const QString question = QStringLiteral(
      "连接成功后网页打不开、应用没有网络，或者速度明显变慢，应该先检查哪些设置？换了线路也一样时怎么办？重启电脑、重新"
      "安装之后仍然这样，又该如何把诊断信息发给客服？");
  CompactFaqList list({{question, QStringLiteral("先切换线路。")}});
  list.resize(420, 400);
  list.show();
  // Delivers the layout requests that showing the list has posted, so the geometry read below is
  // the settled one.
  QApplication::processEvents();
  QWidget& header = list.tiles().at(0)->header();
  ElidedLabel* label = nullptr;
  for (ElidedLabel* candidate : header.findChildren<ElidedLabel*>()) {
    if (candidate->text() == question) label = candidate;
  }
  ASSERT_NE(label, nullptr);
  // At least three lines, or the height check below would also hold for a short question in a
  // header of some fixed minimum height.
  ASSERT_GT(label->displayedLines().lines.size(), 2);
  EXPECT_EQ(label->geometry().top(), 0);
  EXPECT_EQ(header.height(), label->height());
}

TEST(CompactFaqTest, NewItemsKeepTheTilesOfQuestionsThatStay) {
  CompactFaqList list(kItems);
  CompactFaqTile* second = list.tiles().at(1);
  second->setExpanded(true);
  // The second question moves to index 0 and brings its tile along, still open; the new question
  // gets a fresh, closed tile.
  list.setItems({kItems.at(1), {QStringLiteral("新问题"), QStringLiteral("新答案")}});
  ASSERT_EQ(list.tiles().size(), 2);
  EXPECT_EQ(list.tiles().at(0), second);
  EXPECT_TRUE(second->isExpanded());
  EXPECT_FALSE(list.tiles().at(1)->isExpanded());
  // No event loop runs in the test, so widgets released with deleteLater would still be children,
  // and findChildren would count the old dividers too.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list.findChildren<Divider*>().size(), 1);
  // One item, no divider; none, an empty card.
  list.setItems({kItems.at(0)});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list.findChildren<Divider*>().size(), 0);
  list.setItems({});
  EXPECT_TRUE(list.tiles().isEmpty());
}

}  // namespace
}  // namespace brisvale
