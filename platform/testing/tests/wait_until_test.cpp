// The bounded wait ends by its deadline even when nothing at all happens in the event loop,
// sees conditions other threads make true, and returns as soon as its condition holds.

#include "platform/testing/wait_until.h"

#include "platform/testing/watchdog.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform::testing {
namespace {

using namespace std::chrono_literals;

TEST(WaitUntilTest, WaitsOfOddLengthsOnAConditionThatNeverHoldsEachEndByTheirDeadline) {
  const std::chrono::milliseconds lengths[] = {1ms,   7ms,   13ms,  29ms,  41ms,  57ms,  73ms,  97ms,  101ms, 131ms,
                                               149ms, 173ms, 199ms, 211ms, 239ms, 257ms, 293ms, 331ms, 373ms, 409ms};
  for (const std::chrono::milliseconds length : lengths) {
    // A few seconds beyond its own length, whatever the machine's load.
    const Watchdog watchdog(length + 5s);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitUntil([] { return false; }, length)) << length.count() << " ms";
    EXPECT_GE(clock.elapsed(), length.count()) << "returned before its deadline";
  }
}

TEST(WaitUntilTest, SeesAConditionAnotherThreadMakesTrueWithoutAnyEvent) {
  std::atomic<bool> set{false};
  std::thread setter([&] {
    std::this_thread::sleep_for(30ms);
    set = true;
  });
  const Watchdog watchdog(30s);
  EXPECT_TRUE(waitUntil([&] { return set.load(); }, 30s));
  setter.join();
}

TEST(WaitUntilTest, ReturnsWhenAnEventMakesTheConditionTrueAndRunsEachTurnBeforeEveryCheck) {
  bool fired = false;
  QTimer::singleShot(10ms, [&] { fired = true; });
  int turns = 0;
  int checks = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        ++checks;
        return fired;
      },
      30s, [&] { ++turns; }));
  EXPECT_EQ(turns, checks);
}

TEST(WaitUntilTest, AConditionThatAlreadyHoldsReturnsAtOnce) {
  int checks = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        ++checks;
        return true;
      },
      0ms));
  EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace platform::testing
