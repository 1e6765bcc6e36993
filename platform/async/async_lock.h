#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>

namespace platform {

namespace detail {
struct AsyncLockState {
  bool locked = false;
  std::deque<std::coroutine_handle<>> waiters;

  // Frees the lock, or hands it straight to the first waiter and posts its resumption.
  void release();
};
}  // namespace detail

// Holds an AsyncLock until destroyed, moved from or unlock()ed. Movable, not copyable.
// A default-made guard holds nothing.
class [[nodiscard]] AsyncLockGuard final {
 public:
  AsyncLockGuard() noexcept = default;
  AsyncLockGuard(AsyncLockGuard&& other) noexcept = default;
  AsyncLockGuard& operator=(AsyncLockGuard&& other) noexcept;
  AsyncLockGuard(const AsyncLockGuard&) = delete;
  AsyncLockGuard& operator=(const AsyncLockGuard&) = delete;
  ~AsyncLockGuard();

  bool ownsLock() const noexcept { return state_ != nullptr; }
  explicit operator bool() const noexcept { return ownsLock(); }
  // Releases early; a no-op on an empty guard.
  void unlock() noexcept;

 private:
  friend class AsyncLock;
  explicit AsyncLockGuard(std::shared_ptr<detail::AsyncLockState> state) noexcept;

  // Shared with the lock, so a guard that outlives its lock (owner destroyed mid-run) stays safe.
  std::shared_ptr<detail::AsyncLockState> state_;
};

// A non-reentrant asynchronous lock for coroutines on the GUI thread.
//
// - lock() takes the lock at once when it is free (the task is then already finished);
//   otherwise the caller queues. Waiters are served strictly in call order: the releasing guard
//   hands ownership directly to the first waiter, so a later lock() cannot barge in between.
// - The new owner resumes from a posted event, never inside the releasing call.
// - Non-reentrant: a second lock() from code that already holds the lock queues behind itself
//   and never finishes (a deadlock). Operations that need the lock internally call their
//   "...Unlocked" bodies, which may Q_ASSERT(isLocked()).
// - Destroying the lock while held or awaited is safe: the guards and waiters share its state
//   and hand over among themselves.
class AsyncLock final {
 public:
  AsyncLock();
  ~AsyncLock();
  Q_DISABLE_COPY_MOVE(AsyncLock)

  [[nodiscard]] QCoro::Task<AsyncLockGuard> lock();
  bool isLocked() const noexcept;
  std::size_t waiterCount() const noexcept;

 private:
  std::shared_ptr<detail::AsyncLockState> state_;
};

}  // namespace platform
