/*
 * Implements what all schedulers share: delays, single-shot handles, posting and the choice of the
 * current instance. A delay arms both a timer and a cancel callback, and whichever comes first
 * disarms the other, so the coroutine is resumed once. Entries go inactive before they run or
 * release anything, which makes repeated or nested stops harmless.
 */
#include "platform/async/scheduler.h"

#include "platform/async/real_scheduler.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace platform {

namespace {

Scheduler* g_current = nullptr;

// Resumes the awaiting coroutine when its timer fires, or (posted) when the token is cancelled.
class DelayAwaiter final {
 public:
  DelayAwaiter(Scheduler& scheduler, std::chrono::milliseconds duration, CancelToken token)
      : scheduler_(scheduler), duration_(duration), token_(std::move(token)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiter) {
    timer_ = scheduler_.singleShot(duration_, [this, waiter] {
      // Must come before resume(): the coroutine may run to its end and destroy this awaiter, and
      // a later cancel must not resume it a second time.
      registration_.reset();
      waiter.resume();
    });
    registration_ = token_.onCancel([this, waiter] {
      timer_.stop();
      cancelled_ = true;
      scheduler_.post([waiter] { waiter.resume(); });
    });
  }

  void await_resume() const {
    if (cancelled_) {
      throw Cancelled();
    }
  }

 private:
  Scheduler& scheduler_;
  std::chrono::milliseconds duration_;
  CancelToken token_;
  TimerHandle timer_;
  CancelRegistration registration_;
  bool cancelled_ = false;
};

}  // namespace

void detail::TimerEntry::fire() {
  if (!active_) {
    return;
  }
  active_ = false;
  // Moved out first: the callback may destroy the handle (and stop() must then be a no-op).
  auto callback = std::exchange(callback_, nullptr);
  // The timer is released before the callback runs, because the callback may destroy the handle or
  // start a new wait.
  onStop();
  callback();
}

void detail::TimerEntry::stop() noexcept {
  if (!active_) {
    return;
  }
  active_ = false;
  callback_ = nullptr;
  onStop();
}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept {
  // Without this check a self-move would stop the timer and drop its entry.
  if (this != &other) {
    stop();
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void TimerHandle::stop() noexcept {
  if (entry_) {
    entry_->stop();
    entry_.reset();
  }
}

Scheduler::Scheduler() : context_(std::make_unique<QObject>()) {}

Scheduler::~Scheduler() = default;

QCoro::Task<void> Scheduler::delay(std::chrono::milliseconds duration, CancelToken token) {
  // A token that is already cancelled ends the delay before a timer is started. As this is a
  // coroutine, the exception surfaces when the task is awaited, not from the call itself.
  token.throwIfCancelled();
  co_await DelayAwaiter(*this, duration, std::move(token));
}

TimerHandle Scheduler::singleShot(std::chrono::milliseconds duration, std::function<void()> callback) {
  return TimerHandle(startTimer(duration, std::move(callback)));
}

void Scheduler::post(std::function<void()> work) {
  QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

Scheduler& Scheduler::instance() {
  if (g_current) {
    return *g_current;
  }
  // Never destroyed: waits may still be pending while the process shuts down.
  static auto* const processDefault = new RealScheduler(1.0);
  return *processDefault;
}

// previous_ is initialised before g_current is overwritten. Scopes must end in reverse order of
// creation, or an outer scheduler would be put back too early.
ScopedScheduler::ScopedScheduler(Scheduler& scheduler) noexcept : previous_(g_current) { g_current = &scheduler; }

ScopedScheduler::~ScopedScheduler() { g_current = previous_; }

}  // namespace platform
