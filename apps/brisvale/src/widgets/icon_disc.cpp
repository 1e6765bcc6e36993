/*
 * Paints a circle and its glyph from stored values; each setter stores its value and asks for a
 * repaint. Gradient stops win over the plain fill whenever there are any.
 */
#include "widgets/icon_disc.h"

#include <QLinearGradient>
#include <QPainter>

#include "widgets/app_icons.h"

namespace brisvale {

IconDisc::IconDisc(int diameter, char16_t glyph, int glyphSize, const QColor& glyphColour, QWidget* parent)
    : QWidget(parent), glyph_(glyph), glyphSize_(glyphSize), glyphColour_(glyphColour) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconDisc::setFill(const QColor& colour) {
  fill_ = colour;
  // Without this an earlier gradient would go on hiding the new fill.
  stops_.clear();
  update();
}

void IconDisc::setGradient(const QGradientStops& stops) {
  // An empty list brings back the last plain fill.
  stops_ = stops;
  update();
}

void IconDisc::setGlyph(char16_t glyph) {
  glyph_ = glyph;
  update();
}

void IconDisc::setGlyphColour(const QColor& colour) {
  glyphColour_ = colour;
  update();
}

void IconDisc::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF disc = QRectF(rect());
  if (stops_.isEmpty()) {
    painter.setBrush(fill_);
  } else {
    QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
    gradient.setStops(stops_);
    painter.setBrush(gradient);
  }
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(disc);
  // A square around the centre: for a diameter of 40 and a glyph size of 24 it runs from 8 to 32
  // both ways.
  const QRectF box(disc.center().x() - glyphSize_ / 2.0, disc.center().y() - glyphSize_ / 2.0, glyphSize_, glyphSize_);
  AppIcons::paintGlyph(painter, box, glyph_, glyphColour_);
}

}  // namespace brisvale
