#include "platform/async/spawn.h"

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcAsync, "brisvale.platform.async", QtWarningMsg)

QString nameOf(const QString& what) { return what.isEmpty() ? QStringLiteral("detached task") : what; }

std::size_t running = 0;  // GUI thread

// Counts a spawned task from its start to its end.
struct RunningTask {
  RunningTask() { ++running; }
  ~RunningTask() { --running; }
  RunningTask(const RunningTask&) = delete;
  RunningTask& operator=(const RunningTask&) = delete;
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

std::size_t runningSpawnedTasks() { return running; }

}  // namespace platform
