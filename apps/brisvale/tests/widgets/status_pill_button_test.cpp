/*
 * Clicks a pill with an action and again after the action is taken away, which also removes it
 * from the tab order.
 */
#include "widgets/status_pill_button.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/status_pill.h"

namespace brisvale {
namespace {

TEST(StatusPillButtonTest, APillThatRunsItsActionAndIsInertWithoutOne) {
  int taps = 0;
  StatusPillButton pill(QStringLiteral("VIP会员"), Qt::green, u'\ue7af', [&] { ++taps; });
  pill.show();
  testing::click(&pill);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pill.focusPolicy(), Qt::TabFocus);
  pill.setLabel(QStringLiteral("注册 / 登录"));
  EXPECT_EQ(pill.pill().label(), QStringLiteral("注册 / 登录"));
  // The button adds no margin of its own: its size hint is the inner pill's, also after a new
  // label.
  EXPECT_EQ(pill.sizeHint(), pill.pill().sizeHint());
  pill.setAction({});
  testing::click(&pill);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pill.focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace brisvale
