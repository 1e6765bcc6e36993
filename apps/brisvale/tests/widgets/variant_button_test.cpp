/*
 * Runs a button's action by mouse and keyboard and inspects its icon. Without an action the button
 * is disabled; with one that throws, each press still counts once and the next one works as
 * before.
 */
#include "widgets/variant_button.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "widget_finder.h"
#include "widgets/app_icons.h"

namespace brisvale {
namespace {

TEST(VariantButtonTest, AnActionRunsOncePerPressAndNothingItThrowsEscapes) {
  int runs = 0;
  VariantButton button(QStringLiteral("切换线路"), "outlined", {}, u'\ue8d4');
  button.show();
  EXPECT_FALSE(button.isEnabled());
  EXPECT_FALSE(button.icon().isNull());
  button.setAction([&] {
    ++runs;
    // Thrown after the count, so a failing run is still counted; if it escaped, the test would end
    // at the first click.
    throw std::runtime_error("an action that fails");
  });
  EXPECT_TRUE(button.isEnabled());
  testing::click(&button);
  button.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&button, Qt::Key_Return);
  QTest::keyClick(&button, Qt::Key_Space);
  // The click, Return and Space give one run each.
  EXPECT_EQ(runs, 3);
  button.setIconGlyph(std::nullopt);
  EXPECT_TRUE(button.icon().isNull());
  button.setAction({});
  testing::click(&button);
  EXPECT_EQ(runs, 3);
}

TEST(VariantButtonTest, TheIconLeadsTheLabelWithAGap) {
  VariantButton plain(QStringLiteral("查看技术诊断详情"), "text", [] {});
  EXPECT_TRUE(plain.icon().isNull());
  VariantButton withIcon(
      QStringLiteral("Windows 环境自检"), "outlined", [] {}, AppIcons::desktopWindows);
  EXPECT_FALSE(withIcon.icon().isNull());
  // The gap is part of the icon's width but not of its height, so the space before the label comes
  // from the icon's own box.
  EXPECT_EQ(withIcon.iconSize(), QSize(VariantButton::kIconSize + VariantButton::kIconGap, VariantButton::kIconSize));
  EXPECT_EQ(withIcon.iconGlyph(), AppIcons::desktopWindows);
  EXPECT_EQ(withIcon.text(), QStringLiteral("Windows 环境自检"));
}

}  // namespace
}  // namespace brisvale
