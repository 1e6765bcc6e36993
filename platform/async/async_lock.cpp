#include "platform/async/async_lock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace platform {

namespace {

class LockWaiter final {
 public:
  explicit LockWaiter(detail::AsyncLockState& state) noexcept : state_(state) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) { state_.waiters.push_back(waiter); }
  void await_resume() const noexcept {}

 private:
  detail::AsyncLockState& state_;
};

}  // namespace

void detail::AsyncLockState::release() {
  if (waiters.empty()) {
    locked = false;
    return;
  }
  // `locked` stays true: the first waiter owns the lock from here on.
  const auto next = waiters.front();
  waiters.pop_front();
  if (auto* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        app, [next] { next.resume(); }, Qt::QueuedConnection);
  } else {
    // No event loop to post to (process tear-down): resuming here beats never resuming.
    next.resume();
  }
}

AsyncLockGuard::AsyncLockGuard(std::shared_ptr<detail::AsyncLockState> state) noexcept : state_(std::move(state)) {}

AsyncLockGuard& AsyncLockGuard::operator=(AsyncLockGuard&& other) noexcept {
  if (this != &other) {
    unlock();
    state_ = std::move(other.state_);
  }
  return *this;
}

AsyncLockGuard::~AsyncLockGuard() { unlock(); }

void AsyncLockGuard::unlock() noexcept {
  if (auto state = std::exchange(state_, nullptr)) {
    state->release();
  }
}

AsyncLock::AsyncLock() : state_(std::make_shared<detail::AsyncLockState>()) {}

AsyncLock::~AsyncLock() = default;

QCoro::Task<AsyncLockGuard> AsyncLock::lock() {
  // Copied before any suspension: the frame must not reach `this` once it waits.
  auto state = state_;
  if (!state->locked) {
    state->locked = true;
    co_return AsyncLockGuard(std::move(state));
  }
  co_await LockWaiter(*state);
  // Resumed by release(), which left `locked` set for us.
  co_return AsyncLockGuard(std::move(state));
}

bool AsyncLock::isLocked() const noexcept { return state_->locked; }

std::size_t AsyncLock::waiterCount() const noexcept { return state_->waiters.size(); }

}  // namespace platform
