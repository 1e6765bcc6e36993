#include "widgets/indeterminate_progress_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

constexpr std::chrono::milliseconds kPeriod{1400};
// The segment covers this share of the width; it enters from the left and leaves on the right.
constexpr qreal kSegment = 0.38;

}  // namespace

IndeterminateProgressBar::IndeterminateProgressBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  loop_ = AppMotion::loop(this, kPeriod, [this](qreal phase) {
    phase_ = phase;
    update();
  });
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
  const QRectF track = QRectF(rect());
  const qreal radius = track.height() / 2;
  QPainterPath clip;
  clip.addRoundedRect(track, radius, radius);
  painter.setClipPath(clip);
  painter.fillRect(track, AppThemeTokens::withOpacity(AppThemeTokens::accent(), 18));
  // The segment's left edge runs from -segment to 1 over the period.
  const qreal width = track.width();
  const qreal left = (-kSegment + phase_ * (1 + kSegment)) * width;
  const qreal right = std::min(left + kSegment * width, width);
  const QRectF segment(QPointF(std::max(left, 0.0), track.top()), QPointF(right, track.bottom()));
  if (segment.width() > 0) {
    QPainterPath bar;
    bar.addRoundedRect(segment, radius, radius);
    painter.fillPath(bar, AppThemeTokens::accent());
  }
}

}  // namespace brisvale
