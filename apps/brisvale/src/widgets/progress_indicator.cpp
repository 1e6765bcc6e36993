/*
 * Draws a faint full circle with a 100 degree arc turning on it. One looping animation, owned by
 * the widget, writes the phase and asks for a repaint; painting only reads that phase. The loop is
 * bound to visibility: showing starts it and hiding stops it, so a hidden indicator causes no
 * repaints.
 */
#include "widgets/progress_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <chrono>

#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

constexpr std::chrono::milliseconds kTurn{1100};
constexpr qreal kStroke = 3.5;

}  // namespace

ProgressIndicator::ProgressIndicator(QWidget* parent, int size)
    : QWidget(parent), spin_(nullptr), colour_(AppThemeTokens::accent()) {
  setFixedSize(size, size);
  // Clicks on the spinner go to the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  spin_ = AppMotion::loop(this, kTurn, [this](qreal phase) {
    phase_ = phase;
    update();
  });
}

void ProgressIndicator::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

bool ProgressIndicator::isSpinning() const { return spin_->state() == QAbstractAnimation::Running; }

void ProgressIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AppMotion::start(spin_);
}

void ProgressIndicator::hideEvent(QHideEvent* event) {
  spin_->stop();
  QWidget::hideEvent(event);
}

void ProgressIndicator::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is centred on the outline, so the inset keeps the whole stroke inside. At size 36 the
  // circle is 29 across.
  const QRectF box = QRectF(rect()).adjusted(kStroke, kStroke, -kStroke, -kStroke);
  QPen track(AppThemeTokens::withOpacity(colour_, 18), kStroke);
  painter.setPen(track);
  painter.drawEllipse(box);
  QPen arc(colour_, kStroke, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(arc);
  // A quarter-and-a-bit arc turning clockwise; Qt counts angles in sixteenths, anticlockwise.
  const int start = static_cast<int>((90.0 - phase_ * 360.0) * 16);
  // Phase 0 starts at 90 degrees (twelve o'clock), phase 0.25 at 0 (three o'clock); the negative
  // span draws clockwise.
  painter.drawArc(box, start, -100 * 16);
}

}  // namespace brisvale
