#include "widgets/app_icons.h"

#include <algorithm>

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QResource>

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

// A glyph of the icon font drawn at whatever size Qt asks for.
class GlyphIconEngine final : public QIconEngine {
 public:
  GlyphIconEngine(char16_t glyph, QColor colour) : glyph_(glyph), colour_(std::move(colour)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override {
    QColor colour = colour_;
    if (mode == QIcon::Disabled) colour.setAlphaF(colour.alphaF() * 0.38);
    AppIcons::paintGlyph(*painter, leadingSquare(QRectF(rect)), glyph_, colour);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` in device pixels (QIcon::pixmap scales it already).
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, colour_); }

 private:
  // The glyph's square at the leading edge of a box wider than high: the rest is the gap before
  // a button's label.
  static QRectF leadingSquare(const QRectF& box) {
    const qreal side = std::min(box.width(), box.height());
    return QRectF(box.left(), box.top() + (box.height() - side) / 2, side, side);
  }

  char16_t glyph_;
  QColor colour_;
};

}  // namespace

QIcon AppIcons::icon(char16_t glyph, const QColor& colour) { return QIcon(new GlyphIconEngine(glyph, colour)); }

void AppIcons::paintGlyph(QPainter& painter, const QRectF& box, char16_t glyph, const QColor& colour) {
  const int pixelSize = qMax(1, qRound(box.height()));
  const QRawFont font = rawFont(pixelSize);
  if (!font.isValid()) return;
  const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(glyph)));
  if (indexes.isEmpty() || indexes.first() == 0) return;
  const QRectF bounds = font.boundingRect(indexes.first());
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(indexes);
  run.setPositions({QPointF(0, 0)});
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour);
  painter.drawGlyphRun(QPointF(box.x() + (box.width() - bounds.width()) / 2 - bounds.left(),
                               box.y() + (box.height() - bounds.height()) / 2 - bounds.top()),
                       run);
  painter.restore();
}

QRawFont AppIcons::rawFont(int pixelSize) {
  // One face per size, made on first use (GUI thread only).
  static QHash<int, QRawFont> faces;
  if (const auto found = faces.constFind(pixelSize); found != faces.constEnd()) {
    return *found;
  }
  // The font data is read once; other sizes are clones of that face (no second parse).
  static const QRawFont base = [] {
    const QByteArray& data = fontData();
    return data.isEmpty() ? QRawFont() : QRawFont(data, 24, QFont::PreferNoHinting);
  }();
  QRawFont face = base;
  if (face.isValid() && pixelSize != 24) face.setPixelSize(pixelSize);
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
  // The glyph's box centred in the widget.
  const QRectF box((width() - pixelSize_) / 2.0, (height() - pixelSize_) / 2.0, pixelSize_, pixelSize_);
  AppIcons::paintGlyph(painter, box, glyph_, colour_);
}

}  // namespace brisvale
