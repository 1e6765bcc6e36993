/*
 * Taps the tabs of a bar and also sets the index from code, with a signal spy to tell the two
 * apart: a tap that changes the tab is reported once, while setCurrentIndex changes it silently.
 * The second string of each entry is the key by which a tab is found. The other test measures how
 * tabs line up when each is as wide as its label.
 */
#include "widgets/scope_tab_bar.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/tappable.h"

namespace brisvale {
namespace {

using testing::click;
using testing::findByKey;

TEST(ScopeTabBarTest, ATapMovesTheTabAndReportsItOnceCodeDoesNot) {
  ScopeTabBar bar({{QStringLiteral("中国大陆"), QStringLiteral("loc-scope-domestic")},
                   {QStringLiteral("国际线路"), QStringLiteral("loc-scope-international")}},
                  1);
  bar.resize(400, bar.sizeHint().height());
  bar.show();
  QSignalSpy reported(&bar, &ScopeTabBar::currentIndexChanged);
  EXPECT_EQ(bar.currentIndex(), 1);
  EXPECT_EQ(bar.tab(0)->accessibleName(), QStringLiteral("loc-scope-domestic"));

  click(findByKey(bar, u"loc-scope-international"));  // already current
  EXPECT_EQ(reported.count(), 0);
  click(findByKey(bar, u"loc-scope-domestic"));
  EXPECT_EQ(bar.currentIndex(), 0);
  ASSERT_EQ(reported.count(), 1);
  EXPECT_EQ(reported[0][0].toInt(), 0);

  bar.setCurrentIndex(1);
  EXPECT_EQ(bar.currentIndex(), 1);
  bar.setCurrentIndex(7);  // out of range: ignored
  EXPECT_EQ(bar.currentIndex(), 1);
  // Still the single report from the tap: neither the 1 set from code nor the ignored 7 added one.
  EXPECT_EQ(reported.count(), 1);

  bar.setLabels({QStringLiteral("Mainland China"), QStringLiteral("International")});
  EXPECT_EQ(bar.label(1), QStringLiteral("International"));
  // Reads the text from the tab's first child widget, so the new label must have reached what is
  // drawn and not just label().
  EXPECT_EQ(testing::shownText(*bar.tab(0)->findChildren<QWidget*>().value(0)), QStringLiteral("Mainland China"));
}

TEST(ScopeTabBarTest, LabelWidthTabsSitSideBySideFromTheLeadingEdge) {
  ScopeTabBar bar({{QStringLiteral("中国大陆"), QStringLiteral("a")},
                   {QStringLiteral("国际线路"), QStringLiteral("b")},
                   {QStringLiteral("测试线路"), QStringLiteral("c")},
                   {QStringLiteral("维护"), QStringLiteral("d")}});
  bar.useLabelWidths();
  bar.resize(800, bar.sizeHint().height());
  bar.show();
  // QRect::right() is x + width - 1, so adding 1 gives the first free pixel. A tab at 0 that is 80
  // wide has right() 79, and its neighbour must start at 80, with neither gap nor overlap.
  for (int i = 1; i < bar.count(); ++i) EXPECT_EQ(bar.tab(i)->x(), bar.tab(i - 1)->geometry().right() + 1);
  EXPECT_EQ(bar.tab(0)->x(), 0);
  EXPECT_LT(bar.tab(3)->width(), bar.tab(2)->width());  // as wide as its label
  // Longer labels widen their tabs.
  const int before = bar.tab(3)->width();
  bar.setLabels({QStringLiteral("Mainland China"), QStringLiteral("International"), QStringLiteral("Test lines"),
                 QStringLiteral("Maint.")});
  EXPECT_GT(bar.tab(0)->width(), before);
  for (int i = 0; i < bar.count(); ++i) {
    click(bar.tab(i));
    EXPECT_EQ(bar.currentIndex(), i);
  }
}

}  // namespace
}  // namespace brisvale
