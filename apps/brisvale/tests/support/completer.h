#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brisvale::testing {

// A wait the test resolves by hand: task() hands out tasks that finish when the test calls
// complete(value) or fail(error). Waiters resume from a posted event (run the event loop or
// the virtual scheduler), as real I/O would. For fakes whose answer the test holds open
// ("the page closes while the opener works").
template <typename T>
class Completer final {
 public:
  Completer() : state_(std::make_shared<State>()) {}

  QCoro::Task<T> task() const { return await(state_); }

  void complete(T value) {
    if (state_->done) return;
    state_->value = std::move(value);
    finish();
  }
  template <typename E>
  void fail(E error) {
    if (state_->done) return;
    state_->error = std::make_exception_ptr(std::move(error));
    finish();
  }
  bool isDone() const { return state_->done; }
  std::size_t waiterCount() const { return state_->waiters.size(); }

 private:
  struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
  };

  struct Awaiter {
    explicit Awaiter(std::shared_ptr<State> s) : state(std::move(s)) {}
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      return *state->value;
    }
    std::shared_ptr<State> state;
  };

  static QCoro::Task<T> await(std::shared_ptr<State> state) {
    Awaiter awaiter(std::move(state));  // named: g++ 12 and awaiter temporaries
    T value = co_await awaiter;
    co_return value;
  }

  void finish() {
    state_->done = true;
    for (std::coroutine_handle<> waiter : std::exchange(state_->waiters, {})) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace brisvale::testing
