/*
 * Checks grouped account entries: which dividers appear for the flags given, and how a row behaves
 * before and after it gets an action. The first test searches a whole group for dividers, while
 * the second shows one entry by itself and reaches its inner row.
 */
#include "widgets/account_grouped_entries.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/divider.h"

namespace brisvale {
namespace {

TEST(AccountGroupedEntriesTest, EntriesDrawOnlyTheDividersTheirFlagsAsk) {
  auto* first = new AccountGroupedEntry(
      AppIcons::info, QStringLiteral("设备管理"), QStringLiteral("2 台"), [] {}, true);
  auto* last = new AccountGroupedEntry(
      AppIcons::info, QStringLiteral("关于"), QString(), [] {}, true);
  AccountGroupedEntries entries({first, last});
  const QList<Divider*> dividers = entries.findChildren<Divider*>();
  // The flag on the last entry draws one at the card's bottom edge too.
  ASSERT_EQ(dividers.size(), 2);
  for (const Divider* divider : dividers) EXPECT_EQ(divider->indent(), 44);
  EXPECT_TRUE(last->hasDivider());
}

TEST(AccountGroupedEntriesTest, AnEntryWithoutAnActionLooksTheSameButDoesNotReact) {
  int taps = 0;
  AccountGroupedEntry entry(AppIcons::info, QStringLiteral("邀请好友"), QStringLiteral("加载中"), {}, false);
  entry.resize(300, entry.sizeHint().height());
  entry.show();
  EXPECT_FALSE(entry.row().hasAction());
  EXPECT_TRUE(entry.row().isEnabled());
  EXPECT_EQ(entry.row().focusPolicy(), Qt::NoFocus);
  // The same row had no action and took no focus until now; from here one click has to count
  // exactly once.
  entry.setAction([&] { ++taps; });
  testing::click(&entry.row());
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace brisvale
