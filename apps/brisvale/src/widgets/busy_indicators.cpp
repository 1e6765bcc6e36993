#include "widgets/busy_indicators.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <chrono>

#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

using namespace std::chrono_literals;

BusySpinner::BusySpinner(int diameter, QWidget* parent)
    : QWidget(parent),
      colour_(AppThemeTokens::accent()),
      motion_(AppMotion::loop(this, 900ms, [this](qreal phase) {
        phase_ = phase;
        update();
      })) {
  setObjectName(QStringLiteral("busySpinner"));
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusySpinner::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

bool BusySpinner::isSpinning() const { return motion_->state() == QAbstractAnimation::Running; }

void BusySpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AppMotion::start(motion_);
}

void BusySpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  motion_->stop();
}

void BusySpinner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = std::max<qreal>(2.0, width() / 10.0);
  const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  painter.setPen(QPen(AppThemeTokens::withOpacity(colour_, 20), stroke));
  painter.drawEllipse(box);
  QPen arc(colour_, stroke);
  arc.setCapStyle(Qt::RoundCap);
  painter.setPen(arc);
  // Qt angles: sixteenths of a degree, counter-clockwise from three o'clock.
  const int start = static_cast<int>(-phase_ * 360.0 * 16.0) + 90 * 16;
  painter.drawArc(box, start, -100 * 16);
}

LinearBusyBar::LinearBusyBar(QWidget* parent)
    : QWidget(parent), motion_(AppMotion::loop(this, 1400ms, [this](qreal phase) {
        phase_ = phase;
        update();
      })) {
  setObjectName(QStringLiteral("linearBusyBar"));
  setFixedHeight(3);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool LinearBusyBar::isRunning() const { return motion_->state() == QAbstractAnimation::Running; }

void LinearBusyBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AppMotion::start(motion_);
}

void LinearBusyBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  motion_->stop();
}

void LinearBusyBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(rect());
  QPainterPath trackShape;
  trackShape.addRoundedRect(track, track.height() / 2, track.height() / 2);
  painter.fillPath(trackShape, AppThemeTokens::withOpacity(AppThemeTokens::accent(), 18));
  // A segment a third of the width, entering from the left and leaving on the right.
  const qreal segment = track.width() / 3.0;
  const qreal left = -segment + phase_ * (track.width() + segment);
  const QRectF bar = QRectF(left, 0, segment, track.height()).intersected(track);
  if (bar.width() <= 0) return;
  QPainterPath barShape;
  barShape.addRoundedRect(bar, track.height() / 2, track.height() / 2);
  painter.fillPath(barShape, AppThemeTokens::accent());
}

}  // namespace brisvale
