/*
 * Runs the Qt-timer scheduler in real time and compares it with the system clocks. The fixture's
 * cases share one scaled scheduler, while the others build their own at the scale they need.
 * Callbacks run from the event loop, so a case that uses timers starts them first, turns the loop
 * through waitForTask() or waitUntil(), and then reads the flags its lambdas set.
 */
#include "platform/async/real_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/testing/wait_until.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace platform {
namespace {

// Real Qt timers, with time scaled down so the waits below take milliseconds.
class RealSchedulerTest : public ::testing::Test {
 protected:
  // At 0.001 a 20 s delay lasts about 20 real milliseconds, and a 100 h one would still last 360
  // real seconds.
  RealScheduler scheduler{0.001};
};

TEST_F(RealSchedulerTest, ScaledWaitsAndScaledClocksAgree) {
  const auto monotonicStart = scheduler.monotonicNow();
  const auto wallStart = scheduler.now();
  // Read after the scaled starts, and its end is read before the last monotonicNow(), so the real
  // interval lies inside the scaled one.
  const auto realStart = std::chrono::steady_clock::now();
  waitForTask(scheduler.delay(20s));
  EXPECT_GE(scheduler.monotonicNow() - monotonicStart, 20s);
  EXPECT_GE(scheduler.now() - wallStart, 20s);
  // Whatever real time passed, the scaled clock ran a thousand times as fast.
  const auto real = std::chrono::steady_clock::now() - realStart;
  // The factor 999 leaves one part in a thousand for rounding: 20 ms of real time must show as at
  // least 19.98 s.
  EXPECT_GE(scheduler.monotonicNow() - monotonicStart, real * 999);
}

TEST_F(RealSchedulerTest, ASingleShotFiresOnceAndAStoppedOneNever) {
  int fired = 0;
  int stoppedFired = 0;
  auto once = scheduler.singleShot(1s, [&] { ++fired; });
  auto stopped = scheduler.singleShot(1s, [&] { ++stoppedFired; });
  stopped.stop();
  {
    // Destroying the handle at the end of the block must cancel the shot just as stop() does.
    auto dropped = scheduler.singleShot(1s, [&] { ++stoppedFired; });
  }
  bool later = false;
  // Due after the 1 s shots, so once it has fired, a shot that was not cancelled would have shown
  // itself in the counters.
  auto marker = scheduler.singleShot(5s, [&] { later = true; });
  ASSERT_TRUE(testing::waitUntil([&] { return later; }, 10s)) << "the 5 s marker never fired";
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(stoppedFired, 0);
  EXPECT_FALSE(once.isActive());
}

TEST_F(RealSchedulerTest, AHandleMayBeDestroyedByItsOwnCallback) {
  // Held by pointer so that the callback can delete the handle while its own timer is still inside
  // the call.
  auto handle = std::make_unique<TimerHandle>();
  bool fired = false;
  *handle = scheduler.singleShot(1ms, [&] {
    fired = true;
    handle.reset();
  });
  ASSERT_TRUE(testing::waitUntil([&] { return fired; }, 10s)) << "the 1 ms timer never fired";
  EXPECT_EQ(handle, nullptr);
}

TEST_F(RealSchedulerTest, CancellingALongDelayEndsItWithCancelled) {
  CancelSource source;
  auto wait = scheduler.delay(std::chrono::hours(100), source.token());
  // Posted, so the cancellation comes from the event loop while waitForTask() is already waiting.
  scheduler.post([&] { source.cancel(); });
  EXPECT_THROW(waitForTask(wait), Cancelled);
}

TEST(RealScheduler, AtScaleOneTheClocksAreTheSystemClocks) {
  RealScheduler scheduler;
  const auto system = std::chrono::system_clock::now();
  const auto ours = scheduler.now();
  EXPECT_LT(std::chrono::abs(ours - std::chrono::time_point_cast<std::chrono::microseconds>(system)), 1s);
  const auto steady = std::chrono::steady_clock::now();
  EXPECT_LT(std::chrono::abs(scheduler.monotonicNow() - steady), 1s);
}

TEST(RealScheduler, AnInvalidScaleFallsBackToOne) {
  // NaN needs its own case: ordered comparisons with it are false, so a plain "scale <= 0" check
  // would let it through.
  for (const double scale : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(RealScheduler(scale).scale(), 1.0) << scale;
  }
}

TEST(RealScheduler, PostedWorkRunsInOrderOnALaterTurn) {
  RealScheduler scheduler;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    scheduler.post([&order, i] { order.push_back(i); });
  }
  // The event loop has not turned yet, so an entry here would mean that post() had called the work
  // directly.
  EXPECT_TRUE(order.empty());
  ASSERT_TRUE(testing::waitUntil([&] { return order.size() == 5; }, 10s)) << order.size() << " of 5 posts ran";
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace platform
