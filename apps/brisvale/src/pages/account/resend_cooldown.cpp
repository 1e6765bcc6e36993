/*
 * Counts down with one-shot timers, each tick arming the next while seconds remain.
 */
#include "pages/account/resend_cooldown.h"

namespace brisvale {

using namespace std::chrono_literals;

ResendCooldown::ResendCooldown(std::function<void(int)> onChange, platform::Scheduler& scheduler)
    : onChange_(std::move(onChange)), scheduler_(scheduler) {}

void ResendCooldown::start(int seconds) {
  timer_.stop();
  // A negative count becomes 0, which is reported once and arms no timer.
  remaining_ = std::max(0, seconds);
  if (onChange_) onChange_(remaining_);
  if (remaining_ > 0) timer_ = scheduler_.singleShot(1s, [this] { tick(); });
}

void ResendCooldown::tick() {
  // start(2) reports 2, then 1 after one second and 0 after two.
  if (remaining_ > 1) {
    --remaining_;
    timer_ = scheduler_.singleShot(1s, [this] { tick(); });
  } else {
    remaining_ = 0;
  }
  if (onChange_) onChange_(remaining_);
}

}  // namespace brisvale
