/*
 * Draws a segment sliding over a faint track. The loop animation writes the phase and asks for a
 * repaint; showing the bar starts the loop and hiding it stops it, so a hidden bar does not keep
 * animating.
 */
#include "widgets/indeterminate_progress_bar.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

IndeterminateProgressBar::IndeterminateProgressBar(QWidget* parent, const QColor& colour)
    : QWidget(parent), colour_(colour) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  loop_ = AppMotion::loop(
      this, std::chrono::milliseconds(1400),
      [this](qreal phase) {
        phase_ = phase;
        update();
      },
      0.35);
}

bool IndeterminateProgressBar::isRunning() const { return loop_->state() == QAbstractAnimation::Running; }

void IndeterminateProgressBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AppMotion::start(loop_);
}

void IndeterminateProgressBar::hideEvent(QHideEvent* event) {
  loop_->stop();
  QWidget::hideEvent(event);
}

void IndeterminateProgressBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track = QRectF(rect());
  const qreal radius = track.height() / 2;
  painter.setBrush(AppThemeTokens::withOpacity(colour_, 18));
  painter.drawRoundedRect(track, radius, radius);
  // A segment a third of the width wide, entering at the left and leaving at the right.
  const qreal segment = track.width() / 3;
  // At a width of 300 the segment is 100 wide and its left edge runs from -100 at phase 0 through
  // 100 at 0.5 to 300 at 1.
  const qreal left = -segment + phase_ * (track.width() + segment);
  // Cut to the track: with the left edge at -60, the part from 0 to 40 is drawn. At phase 0 and 1
  // nothing is left, and the check below skips it.
  const qreal from = std::max(track.left(), left);
  const qreal to = std::min(track.right(), left + segment);
  if (to > from) {
    painter.setBrush(colour_);
    painter.drawRoundedRect(QRectF(from, track.top(), to - from, track.height()), radius, radius);
  }
}

}  // namespace brisvale
