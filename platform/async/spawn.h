#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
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

// A point in the order of spawns: every spawned task has a sequence number, increasing in the
// order the tasks started, and a mark is the number of the last one started when it was taken.
struct SpawnMark {
  std::uint64_t sequence = 0;
};

// The mark of now (GUI thread).
SpawnMark spawnMark();

// How many of the tasks spawned after `mark` have not finished yet (GUI thread). Unlike a
// difference of totals, a task that already ran at the mark and ends meanwhile changes nothing.
std::size_t runningSpawnedTasksSince(SpawnMark mark);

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
