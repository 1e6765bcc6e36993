#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {

// Starts fire-and-forget work: keeps the coroutine alive until it finishes and logs what it
// throws (category "brisvale.platform.async", with `what` naming the work). Nothing escapes.
// The task must come from a coroutine call (not a default-made Task).
void spawn(QCoro::Task<void> task, QString what = {});

// How many spawned tasks have not finished yet (GUI thread). A host that tears down lets
// them end first (tests wait for the count to fall back before the process ends).
std::size_t runningSpawnedTasks();

namespace detail {
template <typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task) {
  co_await task;
}
}  // namespace detail

// The same for work with a result, which nobody reads (a channel call answered later, say).
template <typename T>
requires(!std::is_void_v<T>) void spawn(QCoro::Task<T> task, QString what = {}) {
  spawn(detail::discardResult(std::move(task)), std::move(what));
}

}  // namespace platform
