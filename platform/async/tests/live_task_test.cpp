/*
 * Checks what live() and attempt() do with a task's outcome depending on whether the owner behind
 * the token still exists when the wait ends. Small coroutines wait on a virtual clock and then
 * return or throw, while a timer may destroy the owner halfway. With the owner alive, live()
 * passes the outcome on and attempt() stores it; with the owner gone, both throw OwnerGone.
 */
#include "platform/async/live_task.h"
#include "platform/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace platform {
namespace {

QCoro::Task<int> answerAfter(Scheduler& scheduler, std::chrono::milliseconds wait, int value) {
  co_await scheduler.delay(wait);
  co_return value;
}

QCoro::Task<int> failAfter(Scheduler& scheduler, std::chrono::milliseconds wait) {
  co_await scheduler.delay(wait);
  throw std::runtime_error("backend down");
}

QCoro::Task<void> stepAfter(Scheduler& scheduler, std::chrono::milliseconds wait, bool fail) {
  co_await scheduler.delay(wait);
  if (fail) throw std::runtime_error("step failed");
}

// The owner of the runs below; destroyed 50 ms into a test when `dieAt50ms` is called.
struct Owner {
  // Held by pointer so that the lifetime can end while the struct itself stays. token()
  // dereferences it and so must be called before the timer fires.
  std::unique_ptr<Lifetime> lifetime = std::make_unique<Lifetime>();
  // Keeps the timer running, since dropping the handle stops it. The callback captures this, so an
  // Owner must stay in place once dieAt50ms has been called.
  TimerHandle timer;
  LifetimeToken token() const { return lifetime->token(); }
  void dieAt50ms(Scheduler& scheduler) {
    timer = scheduler.singleShot(50ms, [this] { lifetime.reset(); });
  }
};

TEST(LiveTask, LivePassesValueAndErrorThroughWhileTheOwnerLives) {
  VirtualScheduler scheduler;
  Owner owner;
  EXPECT_EQ(scheduler.run(live(owner.token(), answerAfter(scheduler, 100ms, 7))), 7);
  EXPECT_THROW(scheduler.run(live(owner.token(), failAfter(scheduler, 100ms))), std::runtime_error);
  EXPECT_NO_THROW(scheduler.run(live(owner.token(), stepAfter(scheduler, 100ms, false))));
}

TEST(LiveTask, LiveEndsTheRunOnceTheWaitIsOverWhenTheOwnerDiedDuringIt) {
  VirtualScheduler scheduler;
  Owner valued;
  valued.dieAt50ms(scheduler);
  EXPECT_THROW(scheduler.run(live(valued.token(), answerAfter(scheduler, 100ms, 7))), OwnerGone);
  EXPECT_EQ(scheduler.elapsed(), 100ms);  // the wait itself ran to its end

  Owner stepped;
  // The 50 ms count from now: the clock already stands at 100 ms, so the owner goes at 150 ms and
  // the wait ends at 200 ms.
  stepped.dieAt50ms(scheduler);
  EXPECT_THROW(scheduler.run(live(stepped.token(), stepAfter(scheduler, 100ms, false))), OwnerGone);
}

TEST(LiveTask, AttemptCapturesWhatTheTaskThrew) {
  VirtualScheduler scheduler;
  Owner owner;
  const Attempt<int> ok = scheduler.run(attempt(owner.token(), answerAfter(scheduler, 10ms, 7)));
  EXPECT_EQ(ok.value, 7);
  EXPECT_FALSE(ok.error);

  const Attempt<int> failed = scheduler.run(attempt(owner.token(), failAfter(scheduler, 10ms)));
  EXPECT_FALSE(failed.value);
  ASSERT_TRUE(failed.error);
  EXPECT_THROW(std::rethrow_exception(failed.error), std::runtime_error);
  EXPECT_FALSE(isOwnerGone(failed.error));
  // An ordinary error makes this call return, so a caller can put it ahead of its own error
  // handling.
  EXPECT_NO_THROW(rethrowIfOwnerGone(failed.error));

  // Without a value to carry, attempt yields the exception pointer itself, null on success.
  const std::exception_ptr stepOk = scheduler.run(attempt(owner.token(), stepAfter(scheduler, 10ms, false)));
  EXPECT_FALSE(stepOk);
  const std::exception_ptr stepFailed = scheduler.run(attempt(owner.token(), stepAfter(scheduler, 10ms, true)));
  EXPECT_TRUE(stepFailed);
}

TEST(LiveTask, AttemptLetsTheEndOfARunWhoseOwnerIsGonePassThrough) {
  VirtualScheduler scheduler;
  // The owner dies while an ordinary error is on its way: the run ends, the error is dropped.
  Owner dying;
  dying.dieAt50ms(scheduler);
  EXPECT_THROW(scheduler.run(attempt(dying.token(), failAfter(scheduler, 100ms))), OwnerGone);

  // An inner live() saw its own owner die: the outer attempt does not swallow that.
  Owner outer;
  Owner inner;
  inner.dieAt50ms(scheduler);
  // The outer owner lives throughout, so the OwnerGone can only come from the inner live(), which
  // ends at 100 ms after its owner went at 50 ms.
  EXPECT_THROW(scheduler.run(attempt(outer.token(), live(inner.token(), stepAfter(scheduler, 100ms, false)))),
               OwnerGone);

  // The same rule for a task without a value: its "step failed" error gives way to OwnerGone.
  Owner steppedDying;
  steppedDying.dieAt50ms(scheduler);
  EXPECT_THROW(scheduler.run(attempt(steppedDying.token(), stepAfter(scheduler, 100ms, true))), OwnerGone);
}

TEST(LiveTask, OwnerGoneIsRecognisedOnlyForItself) {
  // A null pointer, as a successful attempt leaves in error, counts as not gone, so no null check
  // is needed first.
  EXPECT_FALSE(isOwnerGone(nullptr));
  EXPECT_TRUE(isOwnerGone(std::make_exception_ptr(OwnerGone{})));
  EXPECT_THROW(rethrowIfOwnerGone(std::make_exception_ptr(OwnerGone{})), OwnerGone);
  EXPECT_FALSE(isOwnerGone(std::make_exception_ptr(std::runtime_error("x"))));
}

}  // namespace
}  // namespace platform
