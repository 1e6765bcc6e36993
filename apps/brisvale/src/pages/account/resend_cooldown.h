#pragma once

#include <functional>

#include "platform/async/scheduler.h"

namespace brisvale {

// The resend cool-down of the code screens: whole seconds counting down once a second on the
// scheduler. start(n) cancels a running count and shows n; each second lowers it by one while
// it is above 1, else it becomes 0 and stops, so the label counts n, n-1, ..., 1 and the
// button is enabled once n seconds have passed. The count stops with its owner.
class ResendCooldown final {
 public:
  // `onChange` gets every new value.
  explicit ResendCooldown(std::function<void(int)> onChange,
                          platform::Scheduler& scheduler = platform::Scheduler::instance());
  ResendCooldown(const ResendCooldown&) = delete;
  ResendCooldown& operator=(const ResendCooldown&) = delete;

  void start(int seconds);
  int remaining() const { return remaining_; }
  bool isRunning() const { return timer_.isActive(); }

 private:
  void tick();

  std::function<void(int)> onChange_;
  platform::Scheduler& scheduler_;
  int remaining_ = 0;
  platform::TimerHandle timer_;
};

}  // namespace brisvale
