#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QEventLoop;

namespace platform::detail {

// What a task ended with, collected by awaitInto() for the blocking test drivers.
template <typename T>
struct TaskOutcome {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;  // quit when the task ends, if set

  // Returns the result or rethrows the error; only once `done`.
  T take() {
    if (error) {
      std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
      return std::move(*value);
    }
  }
};

void quitLoop(QEventLoop* loop);

// Shares the outcome: a driver that gave up waiting may be gone when the task ends.
template <typename T>
QCoro::Task<void> awaitInto(QCoro::Task<T>& task, std::shared_ptr<TaskOutcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
    } else {
      outcome->value.emplace(co_await task);
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  if (outcome->loop) {
    quitLoop(outcome->loop);
  }
}

}  // namespace platform::detail
