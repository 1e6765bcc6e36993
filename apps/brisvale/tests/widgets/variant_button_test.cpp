#include "widgets/variant_button.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "widget_finder.h"
#include "widgets/app_icons.h"

namespace brisvale {
namespace {

TEST(VariantButtonTest, AnActionEnablesItAndRunsOncePerClickOrEnter) {
  VariantButton button(QStringLiteral("分享诊断日志"), "outlined");
  button.resize(300, 44);
  button.show();
  EXPECT_FALSE(button.isEnabled()) << "disabled without an action";
  int runs = 0;
  button.setAction([&] { ++runs; });
  EXPECT_TRUE(button.isEnabled());
  testing::click(&button);
  button.setFocus();
  QTest::keyClick(&button, Qt::Key_Return);
  EXPECT_EQ(runs, 2);
}

TEST(VariantButtonTest, AFailingActionStopsAtTheButton) {
  VariantButton button(QStringLiteral("Copy"), "filled", [] { throw std::runtime_error("no clipboard"); });
  button.show();
  testing::click(&button);  // nothing escapes the click
  EXPECT_TRUE(button.isEnabled());
}

TEST(VariantButtonTest, TheIconLeadsTheLabelWithAGap) {
  VariantButton plain(QStringLiteral("查看技术诊断详情"), "text", [] {});
  EXPECT_TRUE(plain.icon().isNull());
  VariantButton withIcon(
      QStringLiteral("Windows 环境自检"), "outlined", [] {}, AppIcons::desktopWindows);
  EXPECT_FALSE(withIcon.icon().isNull());
  EXPECT_EQ(withIcon.iconSize(), QSize(VariantButton::kIconSize + VariantButton::kIconGap, VariantButton::kIconSize));
  EXPECT_EQ(withIcon.glyph(), AppIcons::desktopWindows);
  EXPECT_EQ(withIcon.text(), QStringLiteral("Windows 环境自检"));
}

}  // namespace
}  // namespace brisvale
