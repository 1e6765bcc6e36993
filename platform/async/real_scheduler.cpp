/*
 * Maps the scheduler's time to real time: waits are multiplied by the scale, while the time
 * elapsed on both clocks since construction is divided by it. Each wait gets its own QTimer, which
 * reaches its entry through a weak pointer, while the entry reaches the timer through a QPointer,
 * so either one may be destroyed first.
 */
#include "platform/async/real_scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcRealScheduler, "brisvale.platform.async.scheduler", QtWarningMsg)

class QtTimerEntry final : public detail::TimerEntry {
 public:
  using TimerEntry::TimerEntry;
  // Turns null when the scheduler's context deletes its child timers, so a handle that outlives
  // the scheduler does not touch a dead QTimer.
  QPointer<QTimer> timer;

 protected:
  void onStop() noexcept override {
    // deleteLater: stop() may run inside this timer's own timeout emission.
    if (timer) {
      timer->stop();
      timer->deleteLater();
      timer = nullptr;
    }
  }
};

}  // namespace

RealScheduler::RealScheduler(double scale)
    : scale_(scale),
      steadyOrigin_(std::chrono::steady_clock::now()),
      wallOrigin_(std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now())) {
  // Written as a negated comparison so that NaN is rejected too, along with zero and negative
  // scales.
  if (!(scale_ > 0.0) || !std::isfinite(scale_)) {
    qCWarning(lcRealScheduler) << "invalid time scale" << scale << "- using 1";
    scale_ = 1.0;
  }
}

UtcTime RealScheduler::now() const {
  if (scale_ == 1.0) {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  }
  // Measured on the steady clock, so a change of the system time does not shift scaled time. At
  // scale 0.1, 50 ms of real time reads as 500 ms.
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - steadyOrigin_;
  return wallOrigin_ + std::chrono::duration_cast<std::chrono::microseconds>(elapsed / scale_);
}

std::chrono::steady_clock::time_point RealScheduler::monotonicNow() const {
  const auto realNow = std::chrono::steady_clock::now();
  if (scale_ == 1.0) {
    return realNow;
  }
  const std::chrono::duration<double, std::nano> elapsed = realNow - steadyOrigin_;
  return steadyOrigin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(elapsed / scale_);
}

std::chrono::milliseconds RealScheduler::realInterval(std::chrono::milliseconds duration) const {
  if (duration.count() <= 0) {
    return std::chrono::milliseconds(0);
  }
  // Rounded up, so a scaled wait never ends early in the scheduler's own time.
  const double scaled = std::ceil(static_cast<double>(duration.count()) * scale_);
  // QTimer takes its interval as an int, so longer waits are cut to that limit, before the cast.
  // For example, 10 ms at scale 0.25 gives 2.5 and waits 3 ms.
  const double limit = static_cast<double>(std::numeric_limits<int>::max());
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(scaled, limit)));
}

std::shared_ptr<detail::TimerEntry> RealScheduler::startTimer(std::chrono::milliseconds duration,
                                                              std::function<void()> callback) {
  auto entry = std::make_shared<QtTimerEntry>(std::move(callback));
  auto* timer = new QTimer(context());
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  // The handle owns the entry; a timer whose handle is gone has nothing left to run.
  QObject::connect(timer, &QTimer::timeout, timer, [weak = std::weak_ptr<QtTimerEntry>(entry)] {
    if (const auto alive = weak.lock()) {
      alive->fire();
    }
  });
  // onStop() finds the QTimer through this link; without it a stopped or fired timer would stay a
  // child of the context until the scheduler is destroyed.
  entry->timer = timer;
  timer->start(realInterval(duration));
  return entry;
}

}  // namespace platform
