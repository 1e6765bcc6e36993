/*
 * Draws a widget into an image at a chosen pixel ratio, builds a file name from its screen,
 * language, size and ratio, and saves it as PNG.
 */
#include "screenshots.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace brisvale::screenshots {

QList<QSize> standardSizes() { return {QSize(1100, 760), QSize(420, 760)}; }

QList<qreal> standardRatios() { return {1.0, 2.0}; }

QImage render(QWidget& widget, qreal dpr) {
  const QSize logical = widget.size();
  // Rounded up so that a fractional size keeps its last pixels: 421 wide at 1.5 is 631.5 and gives
  // 632.
  QImage image(
      QSize(static_cast<int>(std::ceil(logical.width() * dpr)), static_cast<int>(std::ceil(logical.height() * dpr))),
      QImage::Format_ARGB32_Premultiplied);
  // Has to come before drawing: the painter then works in logical coordinates, and a 420 wide
  // widget fills the 840 pixels of a ratio 2 image.
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::black);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

QString fileName(const QString& name, const QString& language, QSize size, qreal dpr) {
  return QStringLiteral("%1-%2-%3x%4@%5x.png")
      .arg(name, language)
      .arg(size.width())
      .arg(size.height())
      .arg(static_cast<int>(dpr));
}

QString outputFolder() { return qEnvironmentVariable("BRISVALE_SCREENSHOT_DIR"); }

bool writePng(const QImage& image, const QString& folder, const QString& file) {
  if (!QDir().mkpath(folder)) return false;
  // Fast compression: these are looked at, not shipped.
  return image.save(QDir(folder).filePath(file), "PNG", 80);
}

}  // namespace brisvale::screenshots
