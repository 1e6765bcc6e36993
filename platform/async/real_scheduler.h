#pragma once

#include "platform/async/scheduler.h"

namespace platform {

// The production scheduler, on Qt precise timers and the system clocks.
//
// `scale` shortens (or stretches) time for tests over real I/O: a wait of d lasts d * scale of
// real time (rounded up to whole milliseconds), and both clocks run 1 / scale times as fast
// from the scheduler's creation, so deadlines computed from monotonicNow() agree with the
// scaled waits. At scale 1 the clocks are the system's own.
class RealScheduler final : public Scheduler {
 public:
  explicit RealScheduler(double scale = 1.0);

  double scale() const noexcept { return scale_; }

  UtcTime now() const override;
  std::chrono::steady_clock::time_point monotonicNow() const override;

 protected:
  std::shared_ptr<detail::TimerEntry> startTimer(std::chrono::milliseconds duration,
                                                 std::function<void()> callback) override;

 private:
  std::chrono::milliseconds realInterval(std::chrono::milliseconds duration) const;

  double scale_;
  std::chrono::steady_clock::time_point steadyOrigin_;
  UtcTime wallOrigin_;
};

}  // namespace platform
