// The tests' wait for spawned work: it follows work that queues more work as it ends, counts
// only what was spawned after it began (by task, not by total), and a wait that times out says
// how much still runs.

#include "platform/async/testing/spawned_work.h"

#include "platform/async/cancel_token.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/spawn.h"

#include <QMetaObject>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace platform::testing {
namespace {

QCoro::Task<void> waitsThenMarks(Scheduler& scheduler, std::chrono::milliseconds delay, bool& ended) {
  co_await scheduler.delay(delay);
  ended = true;
}

TEST(SpawnedWorkTest, WaitsForWorkQueuedByWorkThatEnded) {
  RealScheduler scheduler;
  QObject context;
  bool second = false;
  const SpawnedWork work;
  // The first task ends by queueing a call that spawns the second, as a build's end queues a
  // rebuild: between them no spawned task runs for a moment.
  auto first = [](Scheduler& scheduler, QObject& context, bool& second) -> QCoro::Task<void> {
    co_await scheduler.delay(5ms);
    QMetaObject::invokeMethod(
        &context, [&scheduler, &second] { spawn(waitsThenMarks(scheduler, 20ms, second)); }, Qt::QueuedConnection);
  };
  spawn(first(scheduler, context, second));
  ASSERT_TRUE(work.waitUntilEnded());
  EXPECT_TRUE(second);
  EXPECT_EQ(work.running(), 0u);
}

// Runs until the source is cancelled.
QCoro::Task<void> runsUntilCancelled(Scheduler& scheduler, CancelToken token) {
  try {
    co_await scheduler.delay(1h, token);
  } catch (const Cancelled&) {
  }
}

TEST(SpawnedWorkTest, CountsOnlyWhatWasSpawnedAfterItAndSaysWhatStillRunsWhenItTimesOut) {
  RealScheduler scheduler;
  CancelSource stop;
  const SpawnedWork everything;
  spawn(runsUntilCancelled(scheduler, stop.token()));
  const SpawnedWork work;
  EXPECT_EQ(work.running(), 0u);
  EXPECT_TRUE(work.waitUntilEnded(1s));

  spawn(runsUntilCancelled(scheduler, stop.token()));
  EXPECT_EQ(work.running(), 1u);
  const ::testing::AssertionResult ended = work.waitUntilEnded(20ms);
  EXPECT_FALSE(ended);
  EXPECT_STREQ(ended.message(), "waited 20 ms for the spawned work to end; 1 task(s) still running");

  stop.cancel();
  EXPECT_TRUE(everything.waitUntilEnded());
}

// Each spawned task is told apart: one that ran before the SpawnedWork was made and ends while a
// newer one runs leaves the newer one counted (a difference of totals would read 0 here).
TEST(SpawnedWorkTest, AnOlderTaskThatEndsDoesNotEndTheWaitForANewerOne) {
  RealScheduler scheduler;
  CancelSource older;
  CancelSource newer;
  const SpawnedWork everything;
  spawn(runsUntilCancelled(scheduler, older.token()));
  const SpawnedWork work;
  spawn(runsUntilCancelled(scheduler, newer.token()));
  older.cancel();
  ASSERT_TRUE(everything.waitUntilOnly(1));  // the older one has ended
  EXPECT_EQ(work.running(), 1u);
  const ::testing::AssertionResult ended = work.waitUntilEnded(50ms);
  EXPECT_FALSE(ended);
  EXPECT_STREQ(ended.message(), "waited 50 ms for the spawned work to end; 1 task(s) still running");

  newer.cancel();
  EXPECT_TRUE(work.waitUntilEnded());
  EXPECT_TRUE(everything.waitUntilEnded());
}

// Waiting for all but a held task: the wait follows what an ending task queued as
// waitUntilEnded does, and ends only when the held one runs alone.
TEST(SpawnedWorkTest, WaitUntilOnlyFollowsQueuedWorkBesideAHeldTask) {
  RealScheduler scheduler;
  QObject context;
  CancelSource stop;
  bool second = false;
  const SpawnedWork work;
  spawn(runsUntilCancelled(scheduler, stop.token()));
  auto first = [](Scheduler& scheduler, QObject& context, bool& second) -> QCoro::Task<void> {
    co_await scheduler.delay(5ms);
    QMetaObject::invokeMethod(
        &context, [&scheduler, &second] { spawn(waitsThenMarks(scheduler, 20ms, second)); }, Qt::QueuedConnection);
  };
  spawn(first(scheduler, context, second));
  ASSERT_TRUE(work.waitUntilOnly(1));
  EXPECT_TRUE(second);
  EXPECT_EQ(work.running(), 1u);

  const ::testing::AssertionResult alone = work.waitUntilOnly(0, 20ms);
  EXPECT_FALSE(alone);
  EXPECT_STREQ(alone.message(), "waited 20 ms for 0 spawned task(s) alone to run; 1 running");
  stop.cancel();
  EXPECT_TRUE(work.waitUntilEnded());
}

}  // namespace
}  // namespace platform::testing
