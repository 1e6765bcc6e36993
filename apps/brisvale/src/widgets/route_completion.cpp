/*
 * Lets coroutines wait for a single value that is set once. The RouteCompletion and its tasks
 * share one state by shared pointer; a task either finds it done and returns at once, or leaves
 * its coroutine handle there. Completing stores the value and then wakes the stored handles
 * through the application's event queue.
 */
#include "widgets/route_completion.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace brisvale {

namespace detail {

struct RouteCompletionState {
  bool done = false;
  QVariant value;
  std::vector<std::coroutine_handle<>> waiters;
};

}  // namespace detail

namespace {

using detail::RouteCompletionState;

class CompletionAwaiter final {
 public:
  explicit CompletionAwaiter(std::shared_ptr<RouteCompletionState> state) : state_(std::move(state)) {}

  // After completion the coroutine does not suspend, so no handle is added to a list that nobody
  // would wake again.
  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> waiter) { state_->waiters.push_back(waiter); }
  // Returns a copy, because several waiters may read the same value.
  QVariant await_resume() const { return state_->value; }

 private:
  std::shared_ptr<RouteCompletionState> state_;
};

// The state by value: the RouteCompletion that handed out the task may be gone before it ends.
QCoro::Task<QVariant> awaitCompletion(std::shared_ptr<RouteCompletionState> state) {
  // A named awaiter: g++ 12 may destroy an awaiter temporary with members twice.
  CompletionAwaiter awaiter(std::move(state));
  co_return co_await awaiter;
}

}  // namespace

RouteCompletion::RouteCompletion() : state_(std::make_shared<RouteCompletionState>()) {}

void RouteCompletion::complete(QVariant result) {
  if (state_->done) {
    return;
  }
  // The flag and value are set before anyone is woken, so a resumed waiter finds the final result.
  state_->done = true;
  state_->value = std::move(result);
  const std::vector<std::coroutine_handle<>> waiters = std::exchange(state_->waiters, {});
  for (std::coroutine_handle<> waiter : waiters) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    } else {
      // Without an application object there is no queue to post to, so the waiter runs right here,
      // inside the call.
      waiter.resume();
    }
  }
}

bool RouteCompletion::isComplete() const { return state_->done; }

QCoro::Task<QVariant> RouteCompletion::result() const { return awaitCompletion(state_); }

}  // namespace brisvale
