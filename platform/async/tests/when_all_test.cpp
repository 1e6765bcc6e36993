/*
 * Checks that whenAll() lets a list of tasks run side by side and ends only when the last one has
 * ended, with results in list order and a failure rethrown at the end. The helper coroutines wait
 * a chosen virtual time and then return, record or throw, which separates the finishing order from
 * the list order. The virtual clock shows how the waits overlapped.
 */
#include "platform/async/when_all.h"
#include "platform/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace platform {
namespace {

QCoro::Task<int> valueAfter(Scheduler& scheduler, int value, std::chrono::milliseconds after) {
  co_await scheduler.delay(after);
  co_return value;
}

QCoro::Task<int> failAfter(Scheduler& scheduler, const char* message, std::chrono::milliseconds after,
                           std::vector<QString>& finished) {
  co_await scheduler.delay(after);
  // Recorded before the throw, so the list also shows when a failing task ended, even if its
  // exception is not the one rethrown.
  finished.push_back(QString::fromLatin1(message));
  throw std::runtime_error(message);
}

QCoro::Task<int> recordAfter(Scheduler& scheduler, int value, std::chrono::milliseconds after,
                             std::vector<QString>& finished) {
  co_await scheduler.delay(after);
  finished.push_back(QString::number(value));
  co_return value;
}

TEST(WhenAll, ResultsComeInTaskOrderWhateverOrderTheyFinishIn) {
  VirtualScheduler scheduler;
  std::vector<QCoro::Task<int>> tasks;
  tasks.push_back(valueAfter(scheduler, 1, 300ms));
  tasks.push_back(valueAfter(scheduler, 2, 100ms));
  tasks.push_back(valueAfter(scheduler, 3, 0ms));
  tasks.push_back(valueAfter(scheduler, 4, 200ms));
  EXPECT_EQ(scheduler.run(whenAll(std::move(tasks))), (std::vector<int>{1, 2, 3, 4}));
  // The longest wait is 300 ms; one after another the four would take 600 ms.
  EXPECT_EQ(scheduler.elapsed(), 300ms) << "the tasks ran side by side";
}

TEST(WhenAll, AnEmptyListFinishesAtOnce) {
  VirtualScheduler scheduler;
  auto all = whenAll(std::vector<QCoro::Task<int>>{});
  // Nothing has driven the scheduler yet, so an empty list must finish inside the call itself.
  ASSERT_TRUE(all.isReady());
  EXPECT_TRUE(scheduler.run(all).empty());
  auto none = whenAll(std::vector<QCoro::Task<void>>{});
  EXPECT_TRUE(none.isReady());
}

TEST(WhenAll, TheEarliestFailedTaskInTheListIsRethrownAfterAllFinished) {
  VirtualScheduler scheduler;
  std::vector<QString> finished;
  std::vector<QCoro::Task<int>> tasks;
  tasks.push_back(recordAfter(scheduler, 1, 50ms, finished));
  tasks.push_back(failAfter(scheduler, "second", 400ms, finished));
  tasks.push_back(failAfter(scheduler, "third", 10ms, finished));  // fails first in time
  tasks.push_back(recordAfter(scheduler, 4, 900ms, finished));
  auto all = whenAll(std::move(tasks));
  try {
    scheduler.run(all);
    FAIL() << "whenAll did not throw";
  } catch (const std::runtime_error& e) {
    // "third" fails at 10 ms and "second" at 400 ms, but "second" stands earlier in the list, so
    // its exception is the one rethrown.
    EXPECT_STREQ(e.what(), "second");
  }
  EXPECT_EQ(finished, (std::vector<QString>{"third", "1", "second", "4"}));
  // The last task ends at 900 ms, long after both failures, so neither of them cut the wait short.
  EXPECT_EQ(scheduler.elapsed(), 900ms);
}

TEST(WhenAll, VoidTasksAreAwaitedTogether) {
  VirtualScheduler scheduler;
  std::vector<QString> finished;
  // The name is taken by value, so the coroutine frame owns it after the first wait, when the
  // caller's temporary is gone.
  auto step = [](Scheduler& scheduler, std::vector<QString>& finished, QString name,
                 std::chrono::milliseconds after) -> QCoro::Task<void> {
    co_await scheduler.delay(after);
    finished.push_back(name);
    if (name == QStringLiteral("bad")) {
      throw std::logic_error("bad step");
    }
  };
  std::vector<QCoro::Task<void>> ok;
  ok.push_back(step(scheduler, finished, QStringLiteral("slow"), 20ms));
  ok.push_back(step(scheduler, finished, QStringLiteral("fast"), 10ms));
  scheduler.run(whenAll(std::move(ok)));
  EXPECT_EQ(finished, (std::vector<QString>{"fast", "slow"}));

  std::vector<QCoro::Task<void>> failing;
  failing.push_back(step(scheduler, finished, QStringLiteral("bad"), 0ms));
  failing.push_back(step(scheduler, finished, QStringLiteral("late"), 1s));
  EXPECT_THROW(scheduler.run(whenAll(std::move(failing))), std::logic_error);
  // "bad" throws at 0 ms, yet "late" is recorded at 1 s, so the void form also waits for the rest
  // before it rethrows.
  EXPECT_EQ(finished.back(), QStringLiteral("late"));
}

}  // namespace
}  // namespace platform
