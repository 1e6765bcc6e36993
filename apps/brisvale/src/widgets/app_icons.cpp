#include "widgets/app_icons.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>
#include <QResource>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>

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

// Paints `glyph` of `font` centred in `box`.
void paintGlyph(QPainter& painter, const QRawFont& font, char16_t glyph, const QRectF& box, const QColor& colour) {
  if (!font.isValid()) {
    return;
  }
  const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(glyph)));
  if (indexes.isEmpty() || indexes.first() == 0) {
    return;
  }
  const QRectF bounds = font.boundingRect(indexes.first());
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(indexes);
  run.setPositions({QPointF(0, 0)});
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour);
  painter.drawGlyphRun(QPointF(box.left() + (box.width() - bounds.width()) / 2 - bounds.left(),
                               box.top() + (box.height() - bounds.height()) / 2 - bounds.top()),
                       run);
  painter.restore();
}

// A glyph of the icon font as a QIcon: drawn anew for every size and pixel ratio asked for.
class GlyphIconEngine final : public QIconEngine {
 public:
  GlyphIconEngine(char16_t glyph, QColor colour) : glyph_(glyph), colour_(std::move(colour)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override {
    const int side = std::min(rect.width(), rect.height());
    paintGlyph(*painter, AppIcons::rawFont(side), glyph_, leadingSquare(QRectF(rect)), colourFor(mode));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` comes in device pixels (QIcon::pixmap has multiplied it by `scale` already).
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/, qreal scale) override {
    QPixmap image(size);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      const int side = std::min(size.width(), size.height());
      paintGlyph(painter, AppIcons::rawFont(side), glyph_, leadingSquare(QRectF(QPointF(0, 0), QSizeF(size))),
                 colourFor(mode));
    }
    image.setDevicePixelRatio(scale);
    return image;
  }

  QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, colour_); }

 private:
  // The glyph's square at the leading edge of a box wider than high: the rest is the gap before
  // a button's label.
  static QRectF leadingSquare(const QRectF& box) {
    const qreal side = std::min(box.width(), box.height());
    return QRectF(box.left(), box.top() + (box.height() - side) / 2, side, side);
  }

  QColor colourFor(QIcon::Mode mode) const {
    QColor colour = colour_;
    if (mode == QIcon::Disabled) {
      colour.setAlphaF(colour.alphaF() * 0.38);
    }
    return colour;
  }

  char16_t glyph_;
  QColor colour_;
};

}  // namespace

QIcon AppIcons::icon(char16_t glyph, const QColor& colour) { return QIcon(new GlyphIconEngine(glyph, colour)); }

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
  QPainter painter(this);
  paintGlyph(painter, AppIcons::rawFont(pixelSize_), glyph_, QRectF(rect()), colour_);
}

}  // namespace brisvale
