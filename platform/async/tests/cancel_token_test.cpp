/*
 * Pins down how a cancel source, its tokens and the registrations returned by onCancel work
 * together. A typical test registers callbacks that write to a local vector or flag, cancels the
 * source, and compares what ran and in which order. A registration keeps its callback attached
 * only while it lives, so tests hold it in a named variable for as long as the callback should
 * count. Callbacks have run by the time cancel() returns, so results are checked without any
 * waiting.
 */
#include "platform/async/cancel_token.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

TEST(CancelToken, ADefaultTokenIsNeverCancelledAndKeepsNoCallback) {
  const CancelToken token;
  EXPECT_FALSE(token.canBeCancelled());
  EXPECT_FALSE(token.isCancelled());
  EXPECT_NO_THROW(token.throwIfCancelled());
  bool called = false;
  auto registration = token.onCancel([&] { called = true; });
  EXPECT_FALSE(called);
}

TEST(CancelToken, CopiesShareOneStateAndCallbacksRunOnceInRegistrationOrder) {
  CancelSource source;
  const CancelSource sourceCopy = source;
  const CancelToken token = source.token();
  const CancelToken tokenCopy = token;
  std::vector<int> calls;
  auto first = token.onCancel([&] { calls.push_back(1); });
  auto second = tokenCopy.onCancel([&] { calls.push_back(2); });
  auto third = sourceCopy.token().onCancel([&] { calls.push_back(3); });

  sourceCopy.isCancelled();
  source.cancel();
  // The repeated cancel must add nothing: calls stays 1, 2, 3 instead of doubling.
  source.cancel();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(sourceCopy.isCancelled());
  EXPECT_TRUE(tokenCopy.isCancelled());
  EXPECT_THROW(token.throwIfCancelled(), Cancelled);

  // Registering after the fact runs the callback at once.
  bool late = false;
  auto lateRegistration = token.onCancel([&] { late = true; });
  EXPECT_TRUE(late);
}

TEST(CancelToken, ADroppedRegistrationNeverRuns) {
  CancelSource source;
  std::vector<int> calls;
  auto kept = source.token().onCancel([&] { calls.push_back(1); });
  {
    auto dropped = source.token().onCancel([&] { calls.push_back(2); });
  }
  auto reset = source.token().onCancel([&] { calls.push_back(3); });
  reset.reset();
  source.cancel();
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST(CancelToken, CallbacksMayRemoveLaterOnesAndDropTheLastSource) {
  std::optional<CancelSource> source(std::in_place);
  const auto token = source->token();
  std::vector<int> calls;
  std::optional<CancelRegistration> later;
  auto first = token.onCancel([&] {
    calls.push_back(1);
    later.reset();   // removes the third callback before it runs
    source.reset();  // the last source goes away mid-cancel
  });
  // Registered between the first and fourth callbacks, so it is still pending when the first one
  // resets it: of 1, 3 and 4 only 1 and 4 run.
  later.emplace(token.onCancel([&] { calls.push_back(3); }));
  auto fourth = token.onCancel([&] { calls.push_back(4); });
  // The callback makes `source` empty while cancel() runs on it, so call it through a copy.
  CancelSource(*source).cancel();
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));
  EXPECT_TRUE(token.isCancelled());
}

TEST(CancelToken, ACallbackThatThrowsDoesNotStopTheOthers) {
  CancelSource source;
  std::vector<int> calls;
  auto a = source.token().onCancel([&] {
    calls.push_back(1);
    throw std::runtime_error("callback failed");
  });
  // Registered after the throwing callback, so the 2 in calls shows that cancel() carried on past
  // the exception.
  auto b = source.token().onCancel([&] { calls.push_back(2); });
  EXPECT_NO_THROW(source.cancel());
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(CancelToken, ARegistrationMayOutliveItsSource) {
  CancelRegistration registration;
  {
    CancelSource source;
    // The source and its temporary token both end inside this block, while the registration lives
    // on in the outer variable.
    registration = source.token().onCancel([] {});
  }
  registration.reset();  // the state is gone: nothing to remove, nothing to crash on
  SUCCEED();
}

}  // namespace
}  // namespace platform
