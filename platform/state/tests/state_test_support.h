#pragma once

// Test doubles for the state container's tests: answers a test releases when it chooses, and a
// fake service that scripts them.

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform::testing {

// Runs queued work (scheduled rebuilds, resumed waiters, next-turn answers) until it settles.
inline void drainEvents() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// One answer that waiting coroutines receive when the test opens it (or at once when it was
// opened before they asked).
template <typename T>
class Gate final {
 public:
  QCoro::Task<T> wait() const {
    const auto state = state_;  // the gate itself may be gone when this resumes
    if (!state->done) {
      co_await Awaiter{state.get()};
    }
    if (state->error) {
      std::rethrow_exception(state->error);
    }
    T value = *state->value;  // a copy: co_return of the shared value would move from it
    co_return value;
  }

  void open(T value) {
    state_->value.emplace(std::move(value));
    finish();
  }
  void fail(const QString& message) {
    state_->error = std::make_exception_ptr(std::runtime_error(message.toStdString()));
    finish();
  }
  bool isOpen() const { return state_->done; }
  int waiting() const { return static_cast<int>(state_->waiters.size()); }

 private:
  struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Awaiter {
    State* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  void finish() {
    state_->done = true;
    auto waiters = std::exchange(state_->waiters, {});
    for (auto waiter : waiters) {
      waiter.resume();
    }
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A backend stand-in: each fetch() takes the next scripted answer. An answer completes at once
// (as an in-memory fake would), on the next event-loop turn (as real I/O does), or when the
// test opens its gate.
template <typename T>
class FakeService final {
 public:
  enum class When { now, nextTurn, held };

  void answer(T value, When when = When::nextTurn) { script(when).value = std::move(value); }
  void failWith(QString message, When when = When::nextTurn) { script(when).error = std::move(message); }

  QCoro::Task<T> fetch() {
    ++calls_;
    if (script_.empty()) {
      ADD_FAILURE() << "unexpected request #" << calls_;
      Gate<T> gate;
      gate.fail(QStringLiteral("unexpected request"));
      return gate.wait();
    }
    Scripted next = std::move(script_.front());
    script_.pop_front();
    Gate<T> gate;
    auto settle = [gate, next]() mutable {
      if (next.value) {
        gate.open(*next.value);
      } else {
        gate.fail(*next.error);
      }
    };
    switch (next.when) {
      case When::now:
        settle();
        break;
      case When::nextTurn:
        QTimer::singleShot(0, qApp, settle);
        break;
      case When::held:
        held_.push_back(std::move(settle));
        break;
    }
    return gate.wait();
  }

  // Settles the oldest held answer, or the newest.
  void release(bool newest = false) {
    ASSERT_FALSE(held_.empty()) << "no held answer";
    auto settle = newest ? std::move(held_.back()) : std::move(held_.front());
    if (newest) {
      held_.pop_back();
    } else {
      held_.pop_front();
    }
    settle();
  }

  int calls() const { return calls_; }
  int heldCount() const { return static_cast<int>(held_.size()); }
  bool scriptDone() const { return script_.empty(); }

 private:
  struct Scripted {
    When when;
    std::optional<T> value;
    std::optional<QString> error;
  };
  Scripted& script(When when) {
    script_.push_back(Scripted{when, std::nullopt, std::nullopt});
    return script_.back();
  }

  std::deque<Scripted> script_;
  std::deque<std::function<void()>> held_;
  int calls_ = 0;
};

}  // namespace platform::testing
