#include "widgets/indeterminate_progress_bar.h"

#include <QPainter>
#include <QPainterPath>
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
  const QRectF track = QRectF(rect());
  const qreal radius = track.height() / 2;
  QPainterPath clip;
  clip.addRoundedRect(track, radius, radius);
  painter.setClipPath(clip);
  painter.fillRect(track, AppThemeTokens::withOpacity(colour_, 18));
  // A segment a third of the width wide, entering at the left and leaving at the right.
  const qreal segment = track.width() / 3;
  const qreal left = -segment + phase_ * (track.width() + segment);
  const QRectF bar(std::max(track.left(), left), track.top(),
                   std::min(track.right(), left + segment) - std::max(track.left(), left), track.height());
  if (bar.width() > 0) {
    QPainterPath path;
    path.addRoundedRect(bar, radius, radius);
    painter.fillPath(path, colour_);
  }
}

}  // namespace brisvale
