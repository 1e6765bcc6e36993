/*
 * Checks the embedded icon font and the icons drawn from it. The font is asked for each glyph in
 * the list, and the drawn icons are judged by the alpha of their pixels, so no reference picture
 * is needed.
 */
#include "widgets/app_icons.h"

#include <QImage>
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

// The icon for Qt's buttons: drawn at the pixel ratio asked for, the glyph at the leading edge
// of a box wider than high, fainter when disabled.
TEST(AppIconsTest, AnIconIsDrawnSharpAtEachRatioAndLeadsInAWideBox) {
  const QIcon icon = AppIcons::icon(AppIcons::share, Qt::white);
  for (const qreal ratio : {1.0, 2.0}) {
    const QImage image = icon.pixmap(QSize(28, 20), ratio).toImage();
    EXPECT_EQ(image.size(), QSize(28, 20) * ratio);
    // Both start outside the image, so the first inked pixel replaces them. If nothing is drawn,
    // lastInk stays -1 and the assertion below stops the test.
    int firstInk = image.width();
    int lastInk = -1;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) > 128) {
          firstInk = std::min(firstInk, x);
          lastInk = std::max(lastInk, x);
        }
      }
    }
    ASSERT_GE(lastInk, 0) << "ratio " << ratio;
    // At ratio 2 the image is 56 by 40: ink has to start before column 12 and end before column
    // 40, which leaves the last 16 columns clear.
    EXPECT_LT(lastInk, 20 * ratio) << "the gap after the glyph stays clear";
    EXPECT_LT(firstInk, 6 * ratio);
  }
  const QImage normal = icon.pixmap(QSize(20, 20), 1.0, QIcon::Normal).toImage();
  const QImage disabled = icon.pixmap(QSize(20, 20), 1.0, QIcon::Disabled).toImage();
  int normalMax = 0;
  int disabledMax = 0;
  for (int x = 0; x < 20; ++x) {
    for (int y = 0; y < 20; ++y) {
      normalMax = std::max(normalMax, qAlpha(normal.pixel(x, y)));
      disabledMax = std::max(disabledMax, qAlpha(disabled.pixel(x, y)));
    }
  }
  // The strongest pixel is compared, as soft edges are faint in either state.
  EXPECT_GT(normalMax, 200);
  EXPECT_LT(disabledMax, 120);
}

}  // namespace
}  // namespace brisvale
