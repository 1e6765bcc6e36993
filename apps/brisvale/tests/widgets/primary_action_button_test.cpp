/*
 * Clicks a button before and after it is given an action, and takes its icon away again. A missing
 * action leaves the button disabled until setAction supplies one.
 */
#include "widgets/primary_action_button.h"

#include <QTest>

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/app_icons.h"

namespace brisvale {
namespace {

TEST(PrimaryActionButtonTest, WithoutAnActionItIsDisabledAndAGivenActionEnablesIt) {
  PrimaryActionButton button(QStringLiteral("连接"));
  button.resize(300, button.height());
  button.show();
  EXPECT_FALSE(button.isEnabled());
  int runs = 0;
  testing::click(&button);
  EXPECT_EQ(runs, 0);

  button.setAction([&] { ++runs; });
  EXPECT_TRUE(button.isEnabled());
  testing::click(&button);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(testing::visibleTexts(button), QStringList{QStringLiteral("连接")});
}

TEST(PrimaryActionButtonTest, TheIconIsShownOnlyWhenGiven) {
  PrimaryActionButton button(
      QStringLiteral("Sign in"), [] {}, AppIcons::login);
  button.show();
  auto* icon = button.findChild<IconLabel*>();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->glyph(), AppIcons::login);
  // The icon pointer is used again after this call, so clearing the icon must hide the label and
  // not delete it.
  button.setIcon(std::nullopt);
  EXPECT_FALSE(icon->isVisible());
}

}  // namespace
}  // namespace brisvale
