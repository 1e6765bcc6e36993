#pragma once

#include "platform/async/cancel_token.h"
#include "platform/core/utc_time.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

class QObject;

namespace platform {

namespace detail {

// One pending single-shot callback. The scheduler that made it fires it at most once.
class TimerEntry {
 public:
  explicit TimerEntry(std::function<void()> callback) : callback_(std::move(callback)) {}
  virtual ~TimerEntry() = default;
  Q_DISABLE_COPY_MOVE(TimerEntry)

  bool isActive() const noexcept { return active_; }
  // Runs the callback unless stopped or already fired. The caller keeps the entry alive.
  void fire();
  void stop() noexcept;

 protected:
  // Releases what the scheduler holds for this entry (a QTimer, a queue slot).
  virtual void onStop() noexcept {}

 private:
  bool active_ = true;
  std::function<void()> callback_;
};

}  // namespace detail

// A started single-shot timer. Stops the timer when destroyed, so a member or local handle
// bounds the callback to its owner's life. Move-only; a default-made handle is inactive.
class [[nodiscard]] TimerHandle final {
 public:
  TimerHandle() noexcept = default;
  explicit TimerHandle(std::shared_ptr<detail::TimerEntry> entry) noexcept : entry_(std::move(entry)) {}
  TimerHandle(TimerHandle&& other) noexcept = default;
  TimerHandle& operator=(TimerHandle&& other) noexcept;
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { stop(); }

  // Prevents the callback from running; a no-op once it ran or was stopped.
  void stop() noexcept;
  // True until the callback has started or the timer was stopped.
  bool isActive() const noexcept { return entry_ && entry_->isActive(); }

 private:
  std::shared_ptr<detail::TimerEntry> entry_;
};

// Every fixed wait of the application goes through this: delays, poll steps, time-outs, "now".
// Classes take a Scheduler& that defaults to Scheduler::instance(); tests pass a
// VirtualScheduler (all collaborators fake) or a scaled RealScheduler (real I/O).
//
// GUI thread only. A scheduler must outlive the waits started on it; a wait pending when its
// scheduler is destroyed never resumes.
class Scheduler {
 public:
  Scheduler();
  virtual ~Scheduler();
  Q_DISABLE_COPY_MOVE(Scheduler)

  virtual UtcTime now() const = 0;
  virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;

  // Suspends for `duration` (always at least one event-loop turn, also for zero).
  // Throws Cancelled when `token` is cancelled first (or already was); the waiter then
  // resumes from a posted event, never inside CancelSource::cancel().
  [[nodiscard]] QCoro::Task<void> delay(std::chrono::milliseconds duration, CancelToken token = {});

  // Runs `callback` once after `duration`, from the event loop, unless the returned handle is
  // stopped or destroyed first.
  [[nodiscard]] TimerHandle singleShot(std::chrono::milliseconds duration, std::function<void()> callback);

  // Runs `work` on a later turn of the event loop; posts run in order. Dropped if the
  // scheduler is destroyed first.
  void post(std::function<void()> work);

  // The process scheduler: a RealScheduler at scale 1 unless a ScopedScheduler is active.
  static Scheduler& instance();

 protected:
  // Starts a timer whose entry fires after `duration` of this scheduler's time.
  virtual std::shared_ptr<detail::TimerEntry> startTimer(std::chrono::milliseconds duration,
                                                         std::function<void()> callback) = 0;
  // Parent of this scheduler's Qt objects; posted work runs in its context.
  QObject* context() const noexcept { return context_.get(); }

 private:
  std::unique_ptr<QObject> context_;
};

// Makes `scheduler` the Scheduler::instance() for its scope; scopes nest.
class ScopedScheduler final {
 public:
  explicit ScopedScheduler(Scheduler& scheduler) noexcept;
  ~ScopedScheduler();
  Q_DISABLE_COPY_MOVE(ScopedScheduler)

 private:
  Scheduler* previous_;
};

}  // namespace platform
