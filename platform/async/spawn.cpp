#include "platform/async/spawn.h"

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcAsync, "brisvale.platform.async", QtWarningMsg)

QString nameOf(const QString& what) { return what.isEmpty() ? QStringLiteral("detached task") : what; }

// GUI thread: the number of the last task started.
std::uint64_t lastSequence = 0;

// GUI thread: the numbers of the running tasks in ascending order (a task's number is the
// largest when it starts, so it goes at the end). Never destroyed: a frame may end during exit.
std::vector<std::uint64_t>& running() {
  static auto* const numbers = new std::vector<std::uint64_t>();
  return *numbers;
}

// Counts a spawned task from its start to its end.
struct RunningTask {
  RunningTask() : sequence(++lastSequence) { running().push_back(sequence); }
  ~RunningTask() {
    std::vector<std::uint64_t>& numbers = running();
    numbers.erase(std::lower_bound(numbers.begin(), numbers.end(), sequence));
  }
  RunningTask(const RunningTask&) = delete;
  RunningTask& operator=(const RunningTask&) = delete;

  const std::uint64_t sequence;
};

// The frame owns `task`. Its own Task is dropped by spawn(); QCoro keeps a running frame
// alive until it finishes and frees it then.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString what) {
  const RunningTask counted;
  const StepError failed = co_await attempt(std::move(task));
  if (!failed) co_return;
  handleError(
      failed, [&](const std::exception& e) { qCWarning(lcAsync).noquote() << nameOf(what) << "failed:" << e.what(); },
      [&] { qCWarning(lcAsync).noquote() << nameOf(what) << "failed with a non-standard exception"; });
}

}  // namespace

void spawn(QCoro::Task<void> task, QString what) { runDetached(std::move(task), std::move(what)); }

std::size_t runningSpawnedTasks() { return running().size(); }

SpawnMark spawnMark() { return SpawnMark{lastSequence}; }

std::size_t runningSpawnedTasksSince(SpawnMark mark) {
  const std::vector<std::uint64_t>& numbers = running();
  return static_cast<std::size_t>(numbers.end() - std::upper_bound(numbers.begin(), numbers.end(), mark.sequence));
}

}  // namespace platform
