#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

namespace brisvale::screenshots {

// The sizes every screen is looked at in: the window's 1100 x 760 and a narrow 420 x 760.
QList<QSize> standardSizes();
// Device pixel ratios: 1 and 2.
QList<qreal> standardRatios();

// `widget` as it is laid out now (its current size), drawn into an image at `dpr` (the image
// is dpr times as large and says so in its devicePixelRatio). Children, overlays included, are
// drawn as on screen.
QImage render(QWidget& widget, qreal dpr);

// "<name>-<language>-<width>x<height>@<dpr>x.png".
QString fileName(const QString& name, const QString& language, QSize size, qreal dpr);

// The folder screenshots are written to: the environment's BRISVALE_SCREENSHOT_DIR, or empty
// (then nothing is written).
QString outputFolder();

// Writes `image` as PNG to `folder`/`file`, making the folder; false on failure.
bool writePng(const QImage& image, const QString& folder, const QString& file);

}  // namespace brisvale::screenshots
