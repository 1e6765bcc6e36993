#include "widgets/app_icons.h"

#include <gtest/gtest.h>

namespace brisvale {
namespace {

TEST(AppIconsTest, TheEmbeddedFontHasEveryGlyphTheScreensName) {
  ASSERT_TRUE(AppIcons::isAvailable());
  const QRawFont font = AppIcons::rawFont(24);
  ASSERT_TRUE(font.isValid());
  for (const char16_t glyph : AppIcons::kAll) {
    EXPECT_TRUE(font.supportsCharacter(QChar(glyph))) << std::hex << int(glyph);
  }
}

}  // namespace
}  // namespace brisvale
