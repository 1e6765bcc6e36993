/*
 * Checks how a captured exception is matched against a chain of typed handlers, and how a failing
 * task is turned into such a captured exception. The table test feeds exception pointers through
 * two chains that differ in handler order; the later tests run small coroutines on a virtual clock
 * through attempt and unlessOwnerGone. attempt hands the error back as data, which can then go
 * into a handler chain, while unlessOwnerGone absorbs only OwnerGone and lets other errors
 * through.
 */
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

namespace platform {
namespace {

// Carries a code besides the message, so a test can tell that a handler received the typed object
// and not just its std::exception part.
struct Refused : std::runtime_error {
  explicit Refused(int code) : std::runtime_error("refused"), code(code) {}
  int code;
};

// The chain used by most cases: most specific first, then any std::exception, then anything.
std::string fullChain(const std::exception_ptr& error) {
  return handleError(
      error, [](const Refused& e) { return "refused " + std::to_string(e.code); },
      [](const std::exception& e) { return std::string("std ") + e.what(); }, [] { return std::string("anything"); });
}

// The same handlers with the general one first: it takes what the specific one would have.
std::string generalFirst(const std::exception_ptr& error) {
  return handleError(
      error, [](const std::exception&) { return std::string("std"); },
      [](const Refused&) { return std::string("refused"); });
}

// One row of the table: the error goes through chain, and the returned text names the handler that
// took it.
struct Case {
  const char* name;
  std::function<std::string(const std::exception_ptr&)> chain;
  std::exception_ptr error;
  std::string handledAs;  // empty: no handler takes it, the error is rethrown
};

class HandleErrorTable : public ::testing::TestWithParam<Case> {};

TEST_P(HandleErrorTable, TheFirstMatchingHandlerTakesTheError) {
  const Case& c = GetParam();
  if (c.handledAs.empty()) {
    try {
      c.chain(c.error);
      // Reached only if the chain returned normally; recording a failure does not throw by
      // default, so the catch below sees nothing but the chain's own exception.
      ADD_FAILURE() << "expected the error to be rethrown";
    } catch (...) {
      EXPECT_EQ(std::current_exception(), c.error);  // the same object, not a copy
    }
  } else {
    EXPECT_EQ(c.chain(c.error), c.handledAs);
  }
}

// OwnerGone lands in "anything" and not in "std", because it does not derive from std::exception.
// For the same reason generalFirst has no handler for it, nor for the int, and both rows expect a
// rethrow.
INSTANTIATE_TEST_SUITE_P(
    Chains, HandleErrorTable,
    ::testing::Values(Case{"specific", fullChain, std::make_exception_ptr(Refused(401)), "refused 401"},
                      Case{"standard", fullChain, std::make_exception_ptr(std::logic_error("bad")), "std bad"},
                      Case{"nonStandard", fullChain, std::make_exception_ptr(42), "anything"},
                      Case{"ownerGone", fullChain, std::make_exception_ptr(OwnerGone{}), "anything"},
                      Case{"orderWins", generalFirst, std::make_exception_ptr(Refused(1)), "std"},
                      Case{"unmatchedRethrown", generalFirst, std::make_exception_ptr(OwnerGone{}), ""},
                      Case{"unmatchedInt", generalFirst, std::make_exception_ptr(7), ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HandleError, AHandlerRethrowsWithThrowAndVoidHandlersRunForTheirEffect) {
  const std::exception_ptr refused = std::make_exception_ptr(Refused(500));
  int seen = 0;
  try {
    handleError(refused, [&](const Refused& e) {
      seen = e.code;
      // A bare throw works here because the handler runs while the exception is still being
      // handled, and it passes on the same object, which the pointer comparison below relies on.
      // Code 500 is recorded in seen first, then rethrown.
      if (e.code != 401) throw;
    });
    ADD_FAILURE() << "expected the rethrow";
  } catch (...) {
    EXPECT_EQ(std::current_exception(), refused);
  }
  // With code 401 and no rethrow the call returns normally, and seen moves from 500 to 401.
  handleError(std::make_exception_ptr(Refused(401)), [&](const Refused& e) { seen = e.code; });
  EXPECT_EQ(seen, 401);
}

// The delay comes first, so the error is thrown after the coroutine has been suspended and
// resumed, not during the initial call.
QCoro::Task<int> failAfter(Scheduler& scheduler) {
  co_await scheduler.delay(10ms);
  throw Refused(3);
}

QCoro::Task<int> answerAfter(Scheduler& scheduler) {
  co_await scheduler.delay(10ms);
  co_return 7;
}

QCoro::Task<void> stepAfter(Scheduler& scheduler, bool fail) {
  co_await scheduler.delay(10ms);
  if (fail) throw OwnerGone{};
}

TEST(HandleError, AttemptWithoutATokenCapturesEverythingTheTaskThrew) {
  VirtualScheduler scheduler;
  const Attempt<int> failed = scheduler.run(attempt(failAfter(scheduler)));
  EXPECT_FALSE(failed.value);
  EXPECT_EQ(fullChain(failed.error), "refused 3");

  // A task without a value gives back a result whose error stays null on success; the failing one
  // below is read as a StepError.
  EXPECT_FALSE(scheduler.run(attempt(stepAfter(scheduler, false))).error);
  const StepError gone = scheduler.run(attempt(stepAfter(scheduler, true)));
  EXPECT_TRUE(isOwnerGone(gone));  // no token: nothing passes through
}

TEST(HandleError, AttemptOfAStartCapturesWhatTheStartThrowsBeforeAnyTaskExists) {
  VirtualScheduler scheduler;
  // Calling an empty std::function throws std::bad_function_call, so the lambda given to attempt
  // fails before it can return a task. Passing the callable instead of a task puts that call
  // inside attempt, where it can be captured.
  const std::function<QCoro::Task<int>()> empty;
  const Attempt<int> notStarted = scheduler.run(attempt([&] { return empty(); }));
  EXPECT_FALSE(notStarted.value);
  EXPECT_THROW(std::rethrow_exception(notStarted.error), std::bad_function_call);

  const std::function<QCoro::Task<void>()> emptyStep;
  const StepError stepNotStarted = scheduler.run(attempt([&] { return emptyStep(); }));
  EXPECT_THROW(std::rethrow_exception(stepNotStarted), std::bad_function_call);

  const Attempt<int> started = scheduler.run(attempt([&] { return failAfter(scheduler); }));
  EXPECT_EQ(fullChain(started.error), "refused 3");
  // Only the started task used virtual time; the two failed starts before it took none.
  EXPECT_EQ(scheduler.elapsed(), 10ms);
}

TEST(HandleError, UnlessOwnerGoneEndsARunQuietlyOnlyWhenItsOwnerWentAway) {
  VirtualScheduler scheduler;
  // For a task without a value the result is a bool: true when it ran to its end, false when it
  // ended with OwnerGone. Refused is neither, so it comes out as a throw.
  EXPECT_TRUE(scheduler.run(unlessOwnerGone(stepAfter(scheduler, false))));
  EXPECT_FALSE(scheduler.run(unlessOwnerGone(stepAfter(scheduler, true))));
  EXPECT_THROW(scheduler.run(unlessOwnerGone(failAfter(scheduler))), Refused);

  auto owner = std::make_unique<Lifetime>();
  EXPECT_EQ(scheduler.run(unlessOwnerGone(live(owner->token(), answerAfter(scheduler)))), 7);
  // The owner goes 5 ms into a 10 ms wait, so live() finds it gone when the wait ends, and the
  // OwnerGone becomes an empty result. The handle needs a name because its destructor stops the
  // timer.
  const TimerHandle dies = scheduler.singleShot(5ms, [&] { owner.reset(); });
  EXPECT_FALSE(scheduler.run(unlessOwnerGone(live(owner->token(), answerAfter(scheduler)))));
}

}  // namespace
}  // namespace platform
