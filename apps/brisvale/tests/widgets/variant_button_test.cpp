#include "widgets/variant_button.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "widget_finder.h"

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
    throw std::runtime_error("an action that fails");
  });
  EXPECT_TRUE(button.isEnabled());
  testing::click(&button);
  button.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&button, Qt::Key_Return);
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_EQ(runs, 3);
  button.setIconGlyph(std::nullopt);
  EXPECT_TRUE(button.icon().isNull());
  button.setAction({});
  testing::click(&button);
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace brisvale
