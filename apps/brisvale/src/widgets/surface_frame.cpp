/*
 * Paints one panel shape with a fill and a thin border; the static makers only choose colours,
 * radius and corners for it. Everything is read at paint time, and only the border can change
 * after construction.
 */
#include "widgets/surface_frame.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/app_theme_tokens.h"

namespace brisvale {

SurfaceFrame::SurfaceFrame(QColor fill, QColor border, int radius, Corners corners, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius), corners_(corners) {}

SurfaceFrame* SurfaceFrame::card(QWidget* parent) {
  return new SurfaceFrame(AppThemeTokens::card(), AppThemeTokens::hairline(), AppThemeTokens::kCardRadius, Corners::all,
                          parent);
}

// Belongs at the bottom edge of its area: with `Corners::top` no border is drawn along the lower
// side.
SurfaceFrame* SurfaceFrame::sheet(QWidget* parent) {
  return new SurfaceFrame(AppThemeTokens::surface(), AppThemeTokens::hairline(), 24, Corners::top, parent);
}

SurfaceFrame* SurfaceFrame::dialog(QWidget* parent) {
  return new SurfaceFrame(AppThemeTokens::surface(), AppThemeTokens::hairline(), 24, Corners::all, parent);
}

SurfaceFrame* SurfaceFrame::snackBar(QWidget* parent) {
  return new SurfaceFrame(QColor::fromRgba(AppThemeTokens::kSnackBarBackground), AppThemeTokens::hairline(), 10,
                          Corners::all, parent);
}

void SurfaceFrame::setBorder(const QColor& border) {
  border_ = border;
  update();
}

void SurfaceFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The border's centre line lies half a pixel inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  if (corners_ == Corners::all) {
    path.addRoundedRect(box, radius_, radius_);
  } else {
    const qreal r = radius_;
    // The path starts and ends 1 px below the box and is left open. At a height of 100 the box
    // ends at 99.5 and the sides at 100.5, so the fill reaches the last row and no bottom line is
    // stroked.
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + r);
    // From 180 degrees (left) by -90, which is clockwise, to the top of the corner circle; the
    // other arc goes on from 90 to the right side.
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() + 1);
  }
  painter.fillPath(path, fill_);
  painter.setPen(QPen(border_, 1));
  painter.drawPath(path);
}

}  // namespace brisvale
