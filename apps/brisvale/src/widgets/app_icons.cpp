#include "widgets/app_icons.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QResource>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcIcons, "brisvale.widgets.icons", QtWarningMsg)

namespace brisvale {

namespace {

// The embedded font file, without a copy (resource data stays mapped for the process).
const QByteArray& fontData() {
  static const QByteArray data = [] {
    const QResource resource(QStringLiteral(":/brisvale/fonts/MaterialIcons-Regular.ttf"));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
      QFile file(resource.fileName());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
  }();
  if (data.isEmpty()) {
    qCWarning(lcIcons) << "the embedded icon font is missing";
  }
  return data;
}

}  // namespace

QRawFont AppIcons::rawFont(int pixelSize) {
  // One face per size, made on first use (GUI thread only).
  static QHash<int, QRawFont> faces;
  if (const auto found = faces.constFind(pixelSize); found != faces.constEnd()) {
    return *found;
  }
  const QByteArray& data = fontData();
  QRawFont face = data.isEmpty() ? QRawFont() : QRawFont(data, pixelSize, QFont::PreferNoHinting);
  faces.insert(pixelSize, face);
  return face;
}

bool AppIcons::isAvailable() { return !fontData().isEmpty(); }

namespace {

// Paints `glyph` centred in `size` square (device pixels through the painter's scale).
void paintGlyph(QPainter& painter, char16_t glyph, int pixelSize, QSizeF size) {
  const QRawFont font = AppIcons::rawFont(pixelSize);
  if (!font.isValid()) return;
  const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(glyph)));
  if (indexes.isEmpty() || indexes.first() == 0) return;
  const QRectF box = font.boundingRect(indexes.first());
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(indexes);
  run.setPositions({QPointF(0, 0)});
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawGlyphRun(
      QPointF((size.width() - box.width()) / 2 - box.left(), (size.height() - box.height()) / 2 - box.top()), run);
}

}  // namespace

QIcon AppIcons::icon(char16_t glyph, int pixelSize, const QColor& colour) {
  QIcon icon;
  for (const int ratio : {1, 2}) {
    QPixmap pixmap(pixelSize * ratio, pixelSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    // The font at the device size, laid out in device pixels.
    painter.resetTransform();
    paintGlyph(painter, glyph, pixelSize * ratio, QSizeF(pixelSize * ratio, pixelSize * ratio));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

IconLabel::IconLabel(char16_t glyph, int pixelSize, const QColor& colour, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colour_(colour), pixelSize_(pixelSize) {
  setFixedSize(pixelSize, pixelSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconLabel::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void IconLabel::setGlyph(char16_t glyph) {
  glyph_ = glyph;
  update();
}

void IconLabel::paintEvent(QPaintEvent* /*event*/) {
  const QRawFont font = AppIcons::rawFont(pixelSize_);
  if (!font.isValid()) {
    return;
  }
  const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(glyph_)));
  if (indexes.isEmpty() || indexes.first() == 0) {
    return;
  }
  // The glyph's box centred in the widget.
  const QRectF box = font.boundingRect(indexes.first());
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(indexes);
  run.setPositions({QPointF(0, 0)});
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour_);
  painter.drawGlyphRun(QPointF((width() - box.width()) / 2 - box.left(), (height() - box.height()) / 2 - box.top()),
                       run);
}

}  // namespace brisvale
