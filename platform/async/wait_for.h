#pragma once

#include "platform/async/task_outcome.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace platform {

namespace detail {
[[noreturn]] void throwWaitTimeout(std::chrono::milliseconds timeout);
}  // namespace detail

// For tests over real I/O and real timers: spins a nested event loop until `task` finishes and
// returns its result or rethrows its error. Unlike QCoro::waitFor in QCoro 0.8, which never
// returns when the task throws, an error surfaces here, and a task that does not finish within
// `timeout` of real time fails with std::runtime_error instead of hanging the test.
// Never use it in application code (nested event loop); with a VirtualScheduler use run().
template <typename T>
T waitForTask(QCoro::Task<T>& task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  auto outcome = std::make_shared<detail::TaskOutcome<T>>();
  detail::awaitInto(task, outcome);
  if (!outcome->done) {
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    outcome->loop = &loop;
    loop.exec();
    outcome->loop = nullptr;
    if (!outcome->done) {
      detail::throwWaitTimeout(timeout);
    }
  }
  return outcome->take();
}

template <typename T>
T waitForTask(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  return waitForTask(task, timeout);
}

}  // namespace platform
