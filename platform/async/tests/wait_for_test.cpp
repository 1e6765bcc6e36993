/*
 * Checks on real timers that waitForTask() blocks until a task ends, hands back its result or its
 * exception, and throws when the time-out passes first.
 */
#include "platform/async/wait_for.h"
#include "platform/async/real_scheduler.h"
#include "platform/testing/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace platform {
namespace {

TEST(WaitForTask, ReturnsTheResultOfAFinishedOrALaterTask) {
  RealScheduler scheduler;
  // Has no wait inside, so it is already finished when waitForTask() sees it; the second task has
  // to be resumed by the event loop.
  auto ready = []() -> QCoro::Task<int> { co_return 7; }();
  EXPECT_EQ(waitForTask(ready), 7);
  auto later = [](Scheduler& scheduler) -> QCoro::Task<QString> {
    co_await scheduler.delay(5ms);
    co_return QStringLiteral("done");
  }(scheduler);
  EXPECT_EQ(waitForTask(later), QStringLiteral("done"));
}

TEST(WaitForTask, AnErrorOfTheTaskSurfacesInsteadOfHanging) {
  RealScheduler scheduler;
  auto failing = [](Scheduler& scheduler) -> QCoro::Task<void> {
    co_await scheduler.delay(1ms);
    throw std::runtime_error("pipe closed");
  }(scheduler);
  EXPECT_THROW(waitForTask(failing), std::runtime_error);
}

TEST(WaitForTask, ATaskThatOutlastsTheTimeOutFailsTheWaitAndMayStillFinishSafely) {
  RealScheduler scheduler;
  auto slow = scheduler.delay(100ms);
  // The test still owns the task, so it runs on to 100 ms after the wait has given up at 5 ms.
  EXPECT_THROW(waitForTask(slow, 5ms), std::runtime_error);
  // The abandoned wait's helper resumes when the task ends; that must touch nothing freed.
  ASSERT_TRUE(testing::waitUntil([&] { return slow.isReady(); }, 10s)) << "the 100 ms task never finished";
}

}  // namespace
}  // namespace platform
