/*
 * Builds Qt animations as children of the object they serve and starts them according to one
 * process-wide mode. The factories only configure: nothing runs until start() is called. start()
 * reads the mode at that moment, so a later setMode() leaves animations already running as they
 * are.
 */
#include "widgets/app_motion.h"

#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <utility>

namespace brisvale {

namespace {

AppMotion::Mode currentMode = AppMotion::Mode::live;  // GUI thread only
constexpr char kStillPhase[] = "appMotionStillPhase";

}  // namespace

AppMotion::Mode AppMotion::mode() { return currentMode; }

void AppMotion::setMode(Mode mode) { currentMode = mode; }

// before_ is set before the body switches the mode, so nested scopes each give back what they
// found, provided they end in reverse order.
AppMotion::ScopedStillMotion::ScopedStillMotion() : before_(currentMode) { currentMode = Mode::still; }

AppMotion::ScopedStillMotion::~ScopedStillMotion() { currentMode = before_; }

QVariantAnimation* AppMotion::tween(QObject* owner, const QVariant& from, const QVariant& to,
                                    std::chrono::milliseconds duration, const QEasingCurve& easing,
                                    std::function<void(const QVariant&)> onValue) {
  auto* animation = new QVariantAnimation(owner);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->setDuration(static_cast<int>(duration.count()));
  animation->setEasingCurve(easing);
  if (onValue) {
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [onValue = std::move(onValue)](const QVariant& value) { onValue(value); });
  }
  return animation;
}

QPropertyAnimation* AppMotion::property(QObject* target, const QByteArray& name, const QVariant& to,
                                        std::chrono::milliseconds duration, const QEasingCurve& easing) {
  auto* animation = new QPropertyAnimation(target, name, target);
  // With no start value set, Qt takes the property's value when the animation starts, so a restart
  // halfway goes on from there without a jump.
  animation->setEndValue(to);
  animation->setDuration(static_cast<int>(duration.count()));
  animation->setEasingCurve(easing);
  return animation;
}

QVariantAnimation* AppMotion::loop(QObject* owner, std::chrono::milliseconds period, std::function<void(qreal)> onPhase,
                                   qreal stillPhase) {
  auto* animation =
      tween(owner, 0.0, 1.0, period, QEasingCurve::Linear, [onPhase = std::move(onPhase)](const QVariant& value) {
        if (onPhase) onPhase(value.toReal());
      });
  animation->setLoopCount(-1);
  // Kept on the animation itself because start() sees only a QAbstractAnimation.
  animation->setProperty(kStillPhase, stillPhase);
  return animation;
}

void AppMotion::start(QAbstractAnimation* animation) {
  if (animation == nullptr) {
    return;
  }
  if (currentMode == Mode::live) {
    // Qt ignores start() on a running animation; stopping first makes it begin again.
    animation->stop();
    animation->start();
    return;
  }
  if (animation->loopCount() < 0) {
    animation->stop();
    const qreal phase = animation->property(kStillPhase).isValid() ? animation->property(kStillPhase).toReal() : 0.0;
    // Moves a stopped loop to one frame: phase 0.3 of a 1000 ms period is 300 ms.
    animation->setCurrentTime(static_cast<int>(phase * animation->duration()));
    return;
  }
  animation->stop();
  // It must be running when moved to its end: arriving there stops it and emits finished.
  animation->start();
  animation->setCurrentTime(animation->totalDuration());
}

}  // namespace brisvale
