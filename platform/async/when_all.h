#pragma once

#include <qcoro/qcorotask.h>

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
    try {
      results.push_back(co_await task);
    } catch (...) {
      if (!firstError) {
        firstError = std::current_exception();
      }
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
    try {
      co_await task;
    } catch (...) {
      if (!firstError) {
        firstError = std::current_exception();
      }
    }
  }
  if (firstError) {
    std::rethrow_exception(firstError);
  }
}

}  // namespace platform
