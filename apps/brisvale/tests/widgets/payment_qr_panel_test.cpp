// The QR panel: the symbol libqrencode gives (level L, smallest version), painted so that every
// module is a whole block of device pixels inside a white quiet zone, at pixel ratio 1 and 2.

#include "widgets/payment_qr_panel.h"

#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace brisvale {
namespace {

TEST(PaymentQrPanelTest, EncodesInTheSmallestVersionAndRefusesWhatNoVersionHolds) {
  // Version 1 at level L holds 17 bytes, version 2 holds 32.
  EXPECT_EQ(encodeQrMatrix(QStringLiteral("https://pay.ex/12"))->width, 21);
  EXPECT_EQ(encodeQrMatrix(QStringLiteral("https://pay.example/invoice/7"))->width, 25);
  EXPECT_FALSE(encodeQrMatrix(QString()).has_value());
  EXPECT_FALSE(encodeQrMatrix(QString(3000, QLatin1Char('x'))).has_value());
  // Case and non-ASCII text are kept (8-bit data, UTF-8).
  EXPECT_NE(encodeQrMatrix(QStringLiteral("TXYZ")), encodeQrMatrix(QStringLiteral("txyz")));
  EXPECT_TRUE(encodeQrMatrix(QStringLiteral("付款 TRC20")).has_value());
}

TEST(PaymentQrPanelTest, EveryModuleIsPaintedWholeInsideAWhiteQuietZone) {
  const QString payload = QStringLiteral("TQ5Xk1cK2p8v3LrY7mN9bH4sW6dF8gJ2aE");
  const QrMatrix matrix = *encodeQrMatrix(payload);
  for (const qreal dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    QrCodeView view(180);
    view.setMatrix(matrix);
    QImage image(QSize(180, 180) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    view.render(&image);

    const int side = image.width();
    const int margin = static_cast<int>(std::ceil(QrCodeView::kQuietMargin * dpr));
    const int module = (side - 2 * margin) / matrix.width;
    ASSERT_GE(module, 1);
    const int origin = (side - module * matrix.width) / 2;
    ASSERT_GE(origin, margin);
    const auto isDark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    for (int y = 0; y < matrix.width; ++y) {
      for (int x = 0; x < matrix.width; ++x) {
        // Both corners of the block: a block of its own, not smeared into a neighbour.
        const int left = origin + x * module;
        const int top = origin + y * module;
        ASSERT_EQ(isDark(left, top), matrix.isDark(x, y)) << x << "," << y;
        ASSERT_EQ(isDark(left + module - 1, top + module - 1), matrix.isDark(x, y)) << x << "," << y;
      }
    }
    // The quiet zone: white everywhere between the box's margin and the code.
    const QRect code(origin, origin, module * matrix.width, module * matrix.width);
    for (int y = margin; y < side - margin; ++y) {
      for (int x = margin; x < side - margin; ++x) {
        if (!code.contains(x, y)) {
          ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        }
      }
    }
  }
}

TEST(PaymentQrPanelTest, ABlankPayloadShowsNothingAndTheCaptionIsOptional) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* panel = new PaymentQrPanel(180);
  layout->addWidget(panel);
  host.show();
  panel->setContent(QStringLiteral("   "), QStringLiteral("扫码付款"));
  EXPECT_FALSE(panel->isVisible());
  panel->setContent(QStringLiteral("  https://pay.example/i/1 "), QStringLiteral("扫码付款"));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->payload(), QStringLiteral("https://pay.example/i/1"));
  EXPECT_EQ(panel->code().matrix(), encodeQrMatrix(QStringLiteral("https://pay.example/i/1")));
  EXPECT_EQ(panel->code().size(), QSize(180, 180));
}

}  // namespace
}  // namespace brisvale
