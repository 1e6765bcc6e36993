#include "widgets/compact_faq.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/divider.h"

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

TEST(CompactFaqTest, NewItemsKeepTheTilesOfQuestionsThatStay) {
  CompactFaqList list(kItems);
  CompactFaqTile* second = list.tiles().at(1);
  second->setExpanded(true);
  list.setItems({kItems.at(1), {QStringLiteral("新问题"), QStringLiteral("新答案")}});
  ASSERT_EQ(list.tiles().size(), 2);
  EXPECT_EQ(list.tiles().at(0), second);
  EXPECT_TRUE(second->isExpanded());
  EXPECT_FALSE(list.tiles().at(1)->isExpanded());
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
