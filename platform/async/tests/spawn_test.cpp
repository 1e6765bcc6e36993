/*
 * Checks what becomes of a coroutine task that is handed to spawn() and awaited by nobody: it is
 * kept alive until it ends, its exception turns into one logged warning, and counts and marks tell
 * which tasks still run. Virtual time drives the tasks, so a case spawns work, moves the clock,
 * and then reads the warnings or the counts. WarningCapture replaces Qt's process-wide message
 * handler while it lives, so the cases that use it create it before they call spawn().
 */
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace platform {
namespace {

// Collects the warnings of the "brisvale.platform.async" category while alive.
class WarningCapture final {
 public:
  WarningCapture() {
    // Set before the handler is installed, because handle() uses the pointer without a check and
    // can be called from that moment on. The destructor goes the other way round for the same
    // reason.
    current_ = this;
    previous_ = qInstallMessageHandler(&WarningCapture::handle);
  }
  ~WarningCapture() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  Q_DISABLE_COPY_MOVE(WarningCapture)

  QStringList messages;

 private:
  // Static because Qt takes a plain function pointer; current_ leads back to the object. Messages
  // of other types or categories are dropped, not passed on to previous_.
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "brisvale.platform.async") {
      current_->messages << message;
    }
  }
  // Allows one capture at a time: a second one would take over this pointer and leave it null when
  // it ends.
  static inline WarningCapture* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

// Pairs a coroutine with the label given to spawn() and the whole log line it must produce. The
// coroutine is a function pointer, so the test can start it on its own scheduler.
struct ThrowCase {
  const char* name;
  QCoro::Task<void> (*make)(Scheduler&);
  QString what;
  QString expected;
};

QCoro::Task<void> throwsAfterDelay(Scheduler& scheduler) {
  co_await scheduler.delay(30s);
  throw std::runtime_error("backend unreachable");
}

QCoro::Task<void> throwsAtOnce(Scheduler&) {
  throw std::logic_error("bad state");
  // Cannot be reached, but it makes the function a coroutine. Without it the exception would leave
  // the plain call, before spawn() had a task to watch.
  co_return;
}

QCoro::Task<void> throwsNonStandard(Scheduler& scheduler) {
  co_await scheduler.delay(1ms);
  // An int has no what(), so the log line can only say that the exception was non-standard.
  throw 42;
}

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class SpawnThrowTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(SpawnThrowTest, WhatTheTaskThrowsReachesTheLogAndGoesNoFurther) {
  VirtualScheduler scheduler;
  WarningCapture capture;
  // QCoro tasks start at once, so throwsAtOnce has already failed when spawn() receives it; the
  // other two fail only when runUntil() moves time on.
  spawn(GetParam().make(scheduler), GetParam().what);
  EXPECT_TRUE(scheduler.runUntil([&] { return !capture.messages.isEmpty(); }));
  ASSERT_EQ(capture.messages.size(), 1);
  EXPECT_EQ(capture.messages.front(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Async, SpawnThrowTest,
                         ::testing::Values(ThrowCase{"AfterAWait", &throwsAfterDelay,
                                                     QStringLiteral("membership refresh"),
                                                     QStringLiteral("membership refresh failed: backend unreachable")},
                                           ThrowCase{"BeforeItsFirstWait", &throwsAtOnce, QString(),
                                                     QStringLiteral("detached task failed: bad state")},
                                           ThrowCase{"NonStandard", &throwsNonStandard, QStringLiteral("probe"),
                                                     QStringLiteral("probe failed with a non-standard exception")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spawn, WorkWithAResultIsKeptAliveAndItsErrorLogged) {
  VirtualScheduler scheduler;
  WarningCapture capture;
  int answered = 0;
  const auto answer = [](Scheduler& scheduler, int& answered, bool fail) -> QCoro::Task<int> {
    co_await scheduler.delay(5s);
    if (fail) {
      throw std::runtime_error("no handler");
    }
    // Reached only by the first task: the failing one throws before the increment, so the count
    // ends at 1 although both wait the same 5 s.
    co_return ++answered;
  };
  spawn(answer(scheduler, answered, false), QStringLiteral("completeClose"));
  spawn(answer(scheduler, answered, true), QStringLiteral("completeClose"));
  scheduler.advanceBy(5s);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(capture.messages, QStringList{QStringLiteral("completeClose failed: no handler")});
}

TEST(Spawn, KeepsTheCoroutineAliveUntilItFinishes) {
  VirtualScheduler scheduler;
  WarningCapture capture;
  int steps = 0;
  // The count does not belong to this scheduler, so the test compares against a starting value
  // instead of zero.
  const std::size_t before = runningSpawnedTasks();
  // Takes parameters instead of captures: the lambda object is a temporary that is gone after this
  // statement, while the coroutine frame keeps its own references.
  spawn([](Scheduler& scheduler, int& steps) -> QCoro::Task<void> {
    for (int i = 0; i < 3; ++i) {
      co_await scheduler.delay(10s);
      ++steps;
    }
  }(scheduler, steps));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(runningSpawnedTasks(), before + 1);
  // The steps fall at 10, 20 and 30 s, so 25 s allows two of them and the next 5 s bring the
  // third.
  scheduler.advanceBy(25s);
  EXPECT_EQ(steps, 2);
  scheduler.advanceBy(5s);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
  // Counted until it ended.
  EXPECT_EQ(runningSpawnedTasks(), before);
  EXPECT_TRUE(capture.messages.isEmpty());
}

QCoro::Task<void> waitsFor(Scheduler& scheduler, std::chrono::seconds delay) { co_await scheduler.delay(delay); }

// Each task is counted by its start: a mark counts only the tasks started after it, whichever
// ends first, and a task that ran at the mark never counts, also once it has ended.
TEST(Spawn, TheTasksStartedAfterAMarkAreCountedByThemselves) {
  VirtualScheduler scheduler;
  const SpawnMark start = spawnMark();
  spawn(waitsFor(scheduler, 20s));  // ran at `mark`; ends second
  const SpawnMark mark = spawnMark();
  EXPECT_EQ(runningSpawnedTasksSince(mark), 0u);
  spawn(waitsFor(scheduler, 10s));  // ends first
  spawn(waitsFor(scheduler, 30s));  // ends last
  const SpawnMark later = spawnMark();
  EXPECT_EQ(runningSpawnedTasksSince(start), 3u);
  EXPECT_EQ(runningSpawnedTasksSince(mark), 2u);
  EXPECT_EQ(runningSpawnedTasksSince(later), 0u);

  scheduler.advanceBy(10s);
  EXPECT_EQ(runningSpawnedTasksSince(start), 2u);
  EXPECT_EQ(runningSpawnedTasksSince(mark), 1u);
  scheduler.advanceBy(10s);  // the task from before the mark ends: the count after it stays
  EXPECT_EQ(runningSpawnedTasksSince(start), 1u);
  EXPECT_EQ(runningSpawnedTasksSince(mark), 1u);
  // Starts at 20 s and ends at 25 s. It is the first task after the later mark and, beside the 30
  // s one, the second still running after the middle mark.
  spawn(waitsFor(scheduler, 5s));
  EXPECT_EQ(runningSpawnedTasksSince(mark), 2u);
  EXPECT_EQ(runningSpawnedTasksSince(later), 1u);
  // Covers both remaining ends, the short task's at 25 s and the 30 s task's exactly at the
  // target.
  scheduler.advanceBy(10s);
  EXPECT_EQ(runningSpawnedTasksSince(start), 0u);
  EXPECT_EQ(runningSpawnedTasksSince(mark), 0u);
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

}  // namespace
}  // namespace platform
