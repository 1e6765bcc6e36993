/*
 * Checks AsyncLock on virtual time: order of service, hand-over to waiters, release through
 * guards, and what happens when the lock or a lock task is destroyed early. Coroutines start
 * running when called, so each call to holdFor() has already taken the lock or joined its queue
 * before the test goes on. Running a task on the scheduler then drives the posted wake-ups and
 * delays, and the recorded ids show who got in and when.
 */
#include "platform/async/async_lock.h"
#include "platform/async/virtual_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace platform {
namespace {

class AsyncLockTest : public ::testing::Test {
 protected:
  VirtualScheduler scheduler;
  AsyncLock lock;
  std::vector<int> order;
};

// Holds the lock for `hold` of virtual time and records when it got in.
QCoro::Task<void> holdFor(AsyncLock& lock, Scheduler& scheduler, std::vector<int>& order, int id,
                          std::chrono::milliseconds hold) {
  // The guard lives in the coroutine frame, so the lock is released when the coroutine ends, after
  // the delay.
  auto guard = co_await lock.lock();
  order.push_back(id);
  co_await scheduler.delay(hold);
}

TEST_F(AsyncLockTest, FreeLockIsTakenAtOnceAndReleasedByTheGuard) {
  auto task = lock.lock();
  // Ready without a turn of the scheduler: taking a free lock does not suspend.
  ASSERT_TRUE(task.isReady());
  EXPECT_TRUE(lock.isLocked());
  {
    auto guard = scheduler.run(task);
    EXPECT_TRUE(guard.ownsLock());
    EXPECT_TRUE(lock.isLocked());
  }
  EXPECT_FALSE(lock.isLocked());
}

TEST_F(AsyncLockTest, ManyContendersAreServedInCallOrder) {
  // Hold times differ so that the wake-up order of the holders' delays is not the call order.
  constexpr int kTasks = 40;
  std::vector<QCoro::Task<void>> tasks;
  for (int i = 0; i < kTasks; ++i) {
    // The hold times repeat as 0, 2, 4, 1 and 3 ms.
    tasks.push_back(holdFor(lock, scheduler, order, i, std::chrono::milliseconds((i * 7) % 5)));
  }
  // The first call took the free lock at once, so the other 39 are waiting.
  EXPECT_EQ(lock.waiterCount(), static_cast<std::size_t>(kTasks - 1));
  for (auto& task : tasks) {
    scheduler.run(task);
  }
  std::vector<int> expected;
  for (int i = 0; i < kTasks; ++i) {
    expected.push_back(i);
  }
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(lock.isLocked());
}

TEST_F(AsyncLockTest, OwnershipPassesToTheWaiterByPostingAndNoNewcomerBargesIn) {
  auto first = scheduler.run(lock.lock());
  auto second = holdFor(lock, scheduler, order, 2, 0ms);
  first.unlock();
  // Handed over, not yet resumed: the lock stays taken and the waiter has not run.
  EXPECT_TRUE(lock.isLocked());
  EXPECT_TRUE(order.empty());

  auto newcomer = holdFor(lock, scheduler, order, 3, 0ms);
  EXPECT_FALSE(newcomer.isReady());
  // The newcomer gets in only after the second task has released the lock, so finishing it also
  // finishes the second.
  scheduler.run(newcomer);
  EXPECT_EQ(order, (std::vector<int>{2, 3}));
  EXPECT_TRUE(second.isReady());
}

TEST_F(AsyncLockTest, ASecondLockFromTheHolderWaitsUntilTheHolderReleases) {
  bool innerGotIt = false;
  // State is passed as parameters, not captured: captures live in the temporary lambda object,
  // which is gone by the time the suspended coroutine resumes, while parameters are kept in its
  // frame.
  auto outer = [](AsyncLock& lock, Scheduler& scheduler, bool& innerGotIt) -> QCoro::Task<void> {
    auto guard = co_await lock.lock();
    // Not awaited here: awaiting it would deadlock, which is what non-reentrant means.
    auto inner = [](AsyncLock& lock, bool& innerGotIt) -> QCoro::Task<void> {
      auto again = co_await lock.lock();
      innerGotIt = true;
    }(lock, innerGotIt);
    // Gives the inner call a full virtual second to get in wrongly; it must still be queued
    // afterwards.
    co_await scheduler.delay(1s);
    EXPECT_FALSE(innerGotIt);
    EXPECT_EQ(lock.waiterCount(), 1u);
  }(lock, scheduler, innerGotIt);
  scheduler.run(outer);
  EXPECT_TRUE(innerGotIt);
  EXPECT_FALSE(lock.isLocked());
}

TEST_F(AsyncLockTest, AnErrorInsideTheLockedSectionReleasesIt) {
  auto failing = [](AsyncLock& lock, Scheduler& scheduler) -> QCoro::Task<void> {
    auto guard = co_await lock.lock();
    co_await scheduler.delay(5ms);
    throw std::runtime_error("step failed");
  }(lock, scheduler);
  // Queued while the failing task holds the lock in its delay, so it can get in only if the
  // exception destroys that guard.
  auto next = holdFor(lock, scheduler, order, 1, 0ms);
  EXPECT_THROW(scheduler.run(failing), std::runtime_error);
  scheduler.run(next);
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_FALSE(lock.isLocked());
}

TEST_F(AsyncLockTest, MovedGuardsReleaseExactlyOnce) {
  auto a = scheduler.run(lock.lock());
  AsyncLockGuard b(std::move(a));
  EXPECT_FALSE(a.ownsLock());
  a.unlock();  // empty: must not release b's hold
  EXPECT_TRUE(lock.isLocked());

  // Waits behind b, so obtaining c below shows that the assignment passed the lock on.
  auto waiter = lock.lock();
  b = AsyncLockGuard();  // move-assigning releases what b held
  auto c = scheduler.run(waiter);
  EXPECT_TRUE(c.ownsLock());
  EXPECT_TRUE(lock.isLocked());
  c.unlock();
  EXPECT_FALSE(lock.isLocked());
}

TEST(AsyncLockLifetime, DestroyingTheLockWhileHeldAndAwaitedIsSafe) {
  VirtualScheduler scheduler;
  std::vector<int> order;
  auto lock = std::make_unique<AsyncLock>();
  auto a = holdFor(*lock, scheduler, order, 1, 10ms);
  auto b = holdFor(*lock, scheduler, order, 2, 10ms);
  // At this point a is suspended in its delay and b in its wait for the lock, and both must still
  // finish in order. holdFor() uses its lock reference only before it first suspends, so the
  // dangling reference is not read again.
  lock.reset();
  scheduler.run(a);
  scheduler.run(b);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(AsyncLockLifetime, ADroppedLockTaskStillTakesAndReleasesItsTurn) {
  VirtualScheduler scheduler;
  AsyncLock lock;
  auto held = scheduler.run(lock.lock());
  { auto dropped = lock.lock(); }  // nobody will ever use this guard
  std::vector<int> order;
  // Queued behind the dropped call, so it gets in only once that abandoned turn has been taken and
  // its unused guard destroyed.
  auto later = holdFor(lock, scheduler, order, 3, 0ms);
  held.unlock();
  scheduler.run(later);
  EXPECT_EQ(order, std::vector<int>{3});
  EXPECT_FALSE(lock.isLocked());
}

}  // namespace
}  // namespace platform
