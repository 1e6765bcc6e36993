#pragma once

#include <QByteArray>
#include <QEasingCurve>
#include <QVariant>

#include <chrono>
#include <functional>

class QAbstractAnimation;
class QObject;
class QPropertyAnimation;
class QVariantAnimation;

namespace brisvale {

// Every animation of the client is made and started here, so one switch makes them all still:
// in static mode (screenshots) a finite animation jumps to its end when started (finished is
// emitted at once) and a loop (spinner, indeterminate bar) shows one fixed frame. Tests drive
// live animations in virtual time with tests/support's VirtualAnimationDriver.
namespace AppMotion {

enum class Mode { live, still };

Mode mode();
void setMode(Mode mode);

// Static mode for a scope (the screenshot tool); the mode before comes back after it.
class ScopedStillMotion final {
 public:
  ScopedStillMotion();
  ~ScopedStillMotion();
  ScopedStillMotion(const ScopedStillMotion&) = delete;
  ScopedStillMotion& operator=(const ScopedStillMotion&) = delete;

 private:
  Mode before_;
};

// Values from `from` to `to` over `duration`, each handed to `onValue`; owned by `owner`. Not
// started: call start().
QVariantAnimation* tween(QObject* owner, const QVariant& from, const QVariant& to, std::chrono::milliseconds duration,
                         const QEasingCurve& easing, std::function<void(const QVariant&)> onValue);
// The property `name` of `target` from its current value to `to`; owned by `target`.
QPropertyAnimation* property(QObject* target, const QByteArray& name, const QVariant& to,
                             std::chrono::milliseconds duration, const QEasingCurve& easing = QEasingCurve::OutCubic);
// A phase from 0 to 1 over each `period`, for ever (spinners, indeterminate bars); in static
// mode the phase stays at `stillPhase`. Owned by `owner`. Not started: call start().
QVariantAnimation* loop(QObject* owner, std::chrono::milliseconds period, std::function<void(qreal)> onPhase,
                        qreal stillPhase = 0.3);

// Starts `animation` from its beginning, or shows its end (a loop: its still frame) at once in
// static mode.
void start(QAbstractAnimation* animation);

}  // namespace AppMotion

}  // namespace brisvale
