/*
 * Checks that the button is enabled only while it has an action, and that its glyph's colour
 * follows.
 */
#include "widgets/icon_button.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

TEST(IconButtonTest, WithoutAnActionTheGlyphIsFaint) {
  IconButton button(AppIcons::refresh, QStringLiteral("重新检测"));
  button.show();
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.icon().colour(), AppThemeTokens::withOpacity(AppThemeTokens::text(), 38));
  int runs = 0;
  button.setAction([&] { ++runs; });
  EXPECT_EQ(button.icon().colour(), AppThemeTokens::text());
  testing::click(&button);
  EXPECT_EQ(runs, 1);
  // An empty action takes the old one away, so the glyph turns faint again without a separate call
  // to disable the button.
  button.setAction({});
  EXPECT_EQ(button.icon().colour(), AppThemeTokens::withOpacity(AppThemeTokens::text(), 38));
}

}  // namespace
}  // namespace brisvale
