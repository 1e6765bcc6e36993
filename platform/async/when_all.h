#pragma once

#include <qcoro/qcorotask.h>

#include "platform/async/live_task.h"

#include <exception>
#include <type_traits>
#include <vector>

namespace platform {

// Waits for every task and returns their results in the order of `tasks`. The tasks already
// run (QCoro tasks start at once), so they proceed concurrently. When any fail, whenAll still
// waits for all of them and then rethrows the error of the earliest failed task in `tasks`
// (vector order, not time order); the other errors are dropped.
template <typename T>
requires(!std::is_void_v<T>) [[nodiscard]] QCoro::Task<std::vector<T>> whenAll(std::vector<QCoro::Task<T>> tasks) {
  std::vector<T> results;
  results.reserve(tasks.size());
  std::exception_ptr firstError;
  for (auto& task : tasks) {
    Attempt<T> outcome = co_await attempt(std::move(task));
    if (outcome.value) {
      results.push_back(std::move(*outcome.value));
    } else if (!firstError) {
      firstError = outcome.error;
    }
  }
  if (firstError) {
    std::rethrow_exception(firstError);
  }
  co_return results;
}

[[nodiscard]] inline QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks) {
  std::exception_ptr firstError;
  for (auto& task : tasks) {
    const StepError failed = co_await attempt(std::move(task));
    if (failed && !firstError) {
      firstError = failed;
    }
  }
  if (firstError) {
    std::rethrow_exception(firstError);
  }
}

}  // namespace platform
