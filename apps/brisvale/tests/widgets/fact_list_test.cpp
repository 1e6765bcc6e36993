/*
 * Checks how the list shares its width between labels and values, and how it reuses its rows when
 * the facts change. The label column is as wide as its longest label, up to a share of the width
 * that a long word can raise.
 */
#include "widgets/fact_list.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/elided_label.h"

namespace brisvale {
namespace {

using Fact = FactList::Fact;

TEST(FactListTest, TheLabelColumnFitsItsLabelsWithinItsShare) {
  FactList list;
  list.setFacts({{"渠道", "windows_full_tunnel_internal"}, {"IPC", "可用"}});
  const int natural = list.labelColumnWidth(2000);
  EXPECT_GT(natural, 0);
  EXPECT_LT(natural, 100) << "as wide as the longest label where there is room";
  list.setFacts({{"a label long enough to need more than a third of the width", "v"}});
  // 0.36 x 400 = 144: the words are short enough to wrap inside the share.
  EXPECT_EQ(list.labelColumnWidth(400), 144) << "36 % of the width";
  list.setFacts({{"父服务 TarnwickVpnTunnelWithAVeryLongName", "v"}});
  EXPECT_GT(list.labelColumnWidth(400), 144) << "a long word widens it";
  // 0.45 x 400 = 180: a word that cannot wrap may widen the column only this far, so the values
  // keep their room.
  EXPECT_LE(list.labelColumnWidth(400), 180) << "to 45 % at most";
}

TEST(FactListTest, RowsAreUpdatedInPlaceAndExtrasHidden) {
  FactList list;
  list.resize(400, 300);
  list.show();
  list.setFacts({{"安装模式", "安装器模式"}, {"服务文件", "存在"}, {"环境", "远程桌面 (RDP)"}});
  const QList<ElidedLabel*> before = list.findChildren<ElidedLabel*>();
  // Two labels for each of the three facts.
  ASSERT_EQ(before.size(), 6);
  const int threeRows = list.heightForWidth(400);
  list.setFacts({{"安装模式", "便携 zip 模式"}});
  // Two rows are now spare. They are hidden, not deleted, so the pointers stay the same.
  EXPECT_EQ(list.findChildren<ElidedLabel*>(), before) << "the same labels";
  EXPECT_EQ(testing::visibleTexts(list), (QStringList{"安装模式", "便携 zip 模式"}));
  EXPECT_LT(list.heightForWidth(400), threeRows);
  EXPECT_EQ(testing::labelsNotInPlainText(list), QStringList());
}

TEST(FactListTest, ANarrowerWidthWrapsTheValuesAndGrowsTheHeight) {
  FactList list;
  list.setFacts({{"App 版本", "windows-poc-full-20260626 (2026062601)"}});
  EXPECT_GT(list.heightForWidth(200), list.heightForWidth(800));
}

}  // namespace
}  // namespace brisvale
