/*
 * Paints the page background by way of a small cached image. paintAppBackground gets the image
 * from backgroundFor, which has paintAt draw it again when the reduced size changes, and stretches
 * it over the target. The cache is shared by all callers and holds one image, so painting two
 * different sizes in turn redraws it each time.
 */
#include "widgets/gradient_background.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

// A circle that fades from `colour` at its centre to transparent at its edge.
void paintGlow(QPainter& painter, const QPointF& centre, qreal radius, QColor colour) {
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0.0, colour);
  // The colour is this function's own copy, so its alpha can be worked down stop by stop: 70 at
  // the centre, 23 at 45 % of the radius, 0 at the edge.
  colour.setAlpha(colour.alpha() / 3);
  glow.setColorAt(0.45, colour);
  colour.setAlpha(0);
  glow.setColorAt(1.0, colour);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius, radius);
}

void paintAt(QPainter& painter, const QRectF& rect) {
  QLinearGradient diagonal(rect.topLeft(), rect.bottomRight());
  diagonal.setColorAt(0.0, AppThemeTokens::surface());
  diagonal.setColorAt(0.55, AppThemeTokens::background());
  diagonal.setColorAt(1.0, QColor::fromRgba(0xFF0A0F24));
  painter.fillRect(rect, diagonal);

  // The glow follows the shorter side within bounds: 400 x 700 gives 180, a shorter side of 200
  // gives 90 and is raised to 120, and from 800 on it stays at 360.
  const qreal radius = std::clamp(std::min(rect.width(), rect.height()) * 0.45, 120.0, 360.0);
  QColor accent = AppThemeTokens::accent();
  accent.setAlpha(70);
  paintGlow(painter, QPointF(rect.right() - radius * 0.35, rect.top() + radius * 0.3), radius, accent);
  QColor second = AppThemeTokens::secondAccent();
  second.setAlpha(80);
  paintGlow(painter, QPointF(rect.left() + radius * 0.3, rect.bottom() - radius * 0.35), radius, second);
}

// The background holds only soft gradients: painted at a quarter of the size and scaled up
// smoothly it looks the same and costs a sixteenth. The last size is kept (GUI thread only).
constexpr int kScale = 4;

const QImage& backgroundFor(const QSize& size) {
  static QImage cached;
  if (cached.isNull() || cached.size() != (size + QSize(kScale - 1, kScale - 1)) / kScale) {
    // The added 3 keeps the image from falling short of a quarter of the size: a width of 401
    // gives 404 / 4 = 101, enough for the 100.25 that are drawn from it.
    const QSize small = (size + QSize(kScale - 1, kScale - 1)) / kScale;
    cached = QImage(small.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&cached);
    painter.setRenderHint(QPainter::Antialiasing);
    // paintAt keeps working in full-size coordinates, so the glow bounds hold for the page and not
    // for the small image.
    painter.scale(1.0 / kScale, 1.0 / kScale);
    paintAt(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return cached;
}

}  // namespace

void paintAppBackground(QPainter& painter, const QRectF& rect) {
  const QSize size = rect.size().toSize();
  if (size.isEmpty()) {
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage& image = backgroundFor(size);
  // The source is the exact quarter, not the whole image, whose rounded-up edge would otherwise
  // squeeze the picture slightly.
  painter.drawImage(rect, image, QRectF(0, 0, size.width() / double(kScale), size.height() / double(kScale)));
  painter.restore();
}

// Qt does not clear the area before painting, so paintEvent has to cover the whole widget.
GradientBackground::GradientBackground(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void GradientBackground::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintAppBackground(painter, QRectF(rect()));
}

}  // namespace brisvale
