#pragma once

#include "platform/async/scheduler.h"
#include "platform/async/task_outcome.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <utility>

namespace platform {

// Virtual time for tests whose collaborators are all fakes. Nothing waits in real time: the
// driver (run, runUntil, advanceBy) runs every queued Qt event and posted work, and only when
// nothing is left to do moves time to the next wake-up and fires it. Wake-ups due at the same
// time fire in the order they were scheduled, one at a time with queued work run in between,
// so a run goes the same way every time.
//
// Drive the code under test with these calls, not with QCoro::waitFor or waitForTask (which
// would wait for ever on a virtual delay). Never use it with real pipe or network I/O: a pending
// socket looks idle, and time would jump over it. Fakes take their latency through delay() or
// post(); a real QTimer with an interval is invisible to it. The drivers throw
// std::logic_error when called from inside a callback they run, or when queued work keeps
// queueing more for ever.
class VirtualScheduler final : public Scheduler {
 public:
  // 2026-06-26T08:00:00Z unless told otherwise.
  static UtcTime defaultStart();

  explicit VirtualScheduler(UtcTime start = defaultStart());
  ~VirtualScheduler() override;

  UtcTime now() const override;
  std::chrono::steady_clock::time_point monotonicNow() const override;

  // Virtual time passed since construction.
  std::chrono::milliseconds elapsed() const noexcept { return elapsed_; }
  // Wake-ups still to come (stopped timers excluded).
  std::size_t pendingTimers() const;

  // Runs queued work, without moving time, until none is left.
  void runPending();
  // Runs queued work and wake-ups until `done` holds. Returns false, leaving time at the last
  // wake-up it fired, when nothing is left to wake (everything waits on something that never
  // comes), when the next wake-up lies more than `limit` after the call began, or after
  // `maxSteps` wake-ups.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::hours(24),
                std::uint64_t maxSteps = 10'000'000);
  // Moves time forward by `step`, firing the wake-ups due on the way, then runs queued work.
  void advanceBy(std::chrono::milliseconds step);

  // Runs until `task` finishes and returns its result (rethrows what it threw). Throws
  // std::runtime_error when it cannot finish within `limit` of virtual time.
  template <typename T>
  T run(QCoro::Task<T>& task, std::chrono::milliseconds limit = std::chrono::hours(24));
  template <typename T>
  T run(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::hours(24)) {
    return run(task, limit);
  }

 protected:
  std::shared_ptr<detail::TimerEntry> startTimer(std::chrono::milliseconds duration,
                                                 std::function<void()> callback) override;

 private:
  using Key = std::pair<std::chrono::milliseconds, std::uint64_t>;  // due time, sequence

  // Drops stopped entries at the front; returns the first live one.
  std::map<Key, std::shared_ptr<detail::TimerEntry>>::iterator nextLive();
  void fireNext();
  void ensureNotNested(const char* what) const;

  UtcTime start_;
  std::chrono::milliseconds elapsed_{0};
  std::uint64_t sequence_ = 0;
  std::map<Key, std::shared_ptr<detail::TimerEntry>> timers_;
  bool driving_ = false;
};

namespace detail {

[[noreturn]] void throwStuck(std::size_t pendingTimers, std::chrono::milliseconds elapsed);

}  // namespace detail

template <typename T>
T VirtualScheduler::run(QCoro::Task<T>& task, std::chrono::milliseconds limit) {
  if (!runUntil([&task] { return task.isReady(); }, limit)) {
    detail::throwStuck(pendingTimers(), elapsed_);
  }
  // The task is finished, so this completes synchronously.
  auto outcome = std::make_shared<detail::TaskOutcome<T>>();
  detail::awaitInto(task, outcome);
  return outcome->take();
}

}  // namespace platform
