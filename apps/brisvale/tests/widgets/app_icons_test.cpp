#include "widgets/app_icons.h"

#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>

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

// Opaque pixels of a pixmap.
int inkOf(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
  }
  return ink;
}

TEST(AppIconsTest, AGlyphIconPaintsAtEveryRatioAndDimsWhenDisabled) {
  const QIcon icon = AppIcons::icon(AppIcons::swapHoriz, Qt::white);
  const QPixmap one = icon.pixmap(QSize(18, 18), 1.0);
  const QPixmap two = icon.pixmap(QSize(18, 18), 2.0);
  EXPECT_EQ(two.size(), QSize(36, 36));
  EXPECT_GT(inkOf(one), 10);
  EXPECT_GT(inkOf(two), 3 * inkOf(one));
  const QImage disabled = icon.pixmap(QSize(18, 18), 1.0, QIcon::Disabled).toImage();
  int strongest = 0;
  for (int y = 0; y < disabled.height(); ++y) {
    for (int x = 0; x < disabled.width(); ++x) strongest = std::max(strongest, qAlpha(disabled.pixel(x, y)));
  }
  EXPECT_LT(strongest, 110);
}

}  // namespace
}  // namespace brisvale
