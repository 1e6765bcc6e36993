/*
 * Checks a scheduler whose clock stands still until run(), runUntil() or advanceBy() moves it, and
 * the scopes that replace the shared Scheduler instance. A case starts coroutines or timers,
 * drives the clock, and then compares elapsed(), pendingTimers() or a recorded trace. Time jumps
 * to the next wake-up once Qt's queued work has settled, so hours of waiting cost little real
 * time. Driving calls must not nest, and a nested call, a stuck task or endlessly queued work ends
 * in an exception instead of a hang.
 */
#include "platform/async/virtual_scheduler.h"
#include "platform/async/when_all.h"
#include "platform/core/utc_time.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace platform {
namespace {

using Trace = std::vector<std::pair<long long, QString>>;

// Stamps the entry with virtual milliseconds, so whole traces can be compared exactly from run to
// run.
void note(Trace& trace, const VirtualScheduler& scheduler, const QString& what) {
  trace.emplace_back(scheduler.elapsed().count(), what);
}

TEST(VirtualScheduler, ASixtySecondPollLoopRunsToItsLimitInVirtualTime) {
  VirtualScheduler scheduler;
  int queries = 0;
  auto poll = [](Scheduler& scheduler, int& queries) -> QCoro::Task<bool> {
    for (int i = 0; i < 120; ++i) {
      ++queries;  // the stage never becomes "connected"
      co_await scheduler.delay(500ms);
    }
    // One last query after the loop: 120 waits of 500 ms make 60 s, and 120 + 1 queries make 121.
    ++queries;
    co_return false;
  }(scheduler, queries);
  const auto start = scheduler.monotonicNow();
  EXPECT_FALSE(scheduler.run(poll));
  EXPECT_EQ(queries, 121);
  EXPECT_EQ(scheduler.elapsed(), 60s);
  EXPECT_EQ(scheduler.monotonicNow() - start, 60s);
  EXPECT_EQ(formatIso(scheduler.now()), QStringLiteral("2026-06-26T08:01:00.000Z"));
}

// Two branches with nested waits, some due at the same moment.
QCoro::Task<void> branch(VirtualScheduler& scheduler, Trace& trace, QString name, std::chrono::milliseconds step) {
  note(trace, scheduler, name + QStringLiteral(" start"));
  auto inner = [](VirtualScheduler& scheduler, Trace& trace, QString name,
                  std::chrono::milliseconds step) -> QCoro::Task<void> {
    co_await scheduler.delay(step);
    note(trace, scheduler, name + QStringLiteral(" inner"));
    co_await scheduler.delay(step);
  };
  // Each inner() waits twice and notes once in between. With a step of 300 ms the branch therefore
  // notes at 0, 300, 600, 900 and 1200 ms.
  co_await inner(scheduler, trace, name, step);
  note(trace, scheduler, name + QStringLiteral(" middle"));
  co_await inner(scheduler, trace, name, step);
  note(trace, scheduler, name + QStringLiteral(" end"));
}

Trace runNestedScenario() {
  VirtualScheduler scheduler;
  Trace trace;
  std::vector<QCoro::Task<void>> branches;
  branches.push_back(branch(scheduler, trace, QStringLiteral("a"), 300ms));
  branches.push_back(branch(scheduler, trace, QStringLiteral("b"), 200ms));
  branches.push_back(branch(scheduler, trace, QStringLiteral("c"), 300ms));
  scheduler.run(whenAll(std::move(branches)));
  note(trace, scheduler, QStringLiteral("all"));
  return trace;
}

TEST(VirtualScheduler, NestedWaitsRunInTheSameOrderEveryTime) {
  // Entries of the same moment follow the order in which their waits began. At 600 ms a and c come
  // before b, because their waits were set at 300 ms and b's only at 400 ms.
  const Trace expected{
      {0, "a start"},    {0, "b start"},    {0, "c start"},    {200, "b inner"}, {300, "a inner"}, {300, "c inner"},
      {400, "b middle"}, {600, "a middle"}, {600, "c middle"}, {600, "b inner"}, {800, "b end"},   {900, "a inner"},
      {900, "c inner"},  {1200, "a end"},   {1200, "c end"},   {1200, "all"},
  };
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(runNestedScenario(), expected) << "run " << run;
  }
}

TEST(VirtualScheduler, TimeStandsStillWhileQueuedWorkRemains) {
  VirtualScheduler scheduler;
  QObject context;
  int hops = 0;
  // Starts at -1, so that the 0 ms expected below can only have been written by a hop.
  std::chrono::milliseconds timeAtLastHop{-1};
  // Refers to itself by reference and is copied into each queued call, so this variable must
  // outlive the last hop.
  std::function<void()> hop = [&] {
    timeAtLastHop = scheduler.elapsed();
    if (++hops < 100) {
      // Alternate Qt's posted events and zero timers: both count as work to do.
      if (hops % 2) {
        QMetaObject::invokeMethod(&context, hop, Qt::QueuedConnection);
      } else {
        QTimer::singleShot(0, &context, hop);
      }
    }
  };
  bool fired = false;
  // Due at 1 ms, so it must wait for all 100 hops at 0 ms. A clock that moved while work was still
  // queued would fire it early.
  auto timer = scheduler.singleShot(1ms, [&] { fired = true; });
  QMetaObject::invokeMethod(&context, hop, Qt::QueuedConnection);
  EXPECT_TRUE(scheduler.runUntil([&] { return fired; }));
  EXPECT_EQ(hops, 100);
  EXPECT_EQ(timeAtLastHop, 0ms);
  EXPECT_EQ(scheduler.elapsed(), 1ms);
}

TEST(VirtualScheduler, SingleShotsDueTogetherFireInSchedulingOrder) {
  VirtualScheduler scheduler;
  std::vector<int> fired;
  // The handles are kept because destroying one cancels its shot.
  std::vector<TimerHandle> handles;
  for (int i = 0; i < 5; ++i) {
    handles.push_back(scheduler.singleShot(i % 2 ? 10ms : 20ms, [&fired, i] { fired.push_back(i); }));
  }
  // Timers due exactly at the target still fire. Odd numbers are due at 10 ms and even ones at 20
  // ms, which gives 1, 3 and then 0, 2, 4.
  scheduler.advanceBy(20ms);
  EXPECT_EQ(fired, (std::vector<int>{1, 3, 0, 2, 4}));
  EXPECT_FALSE(handles.front().isActive());
}

// The request ends after answerAfter, with an exception if answerFails is set; slowNoticeShown is
// the outcome expected once time has run well past the limit.
struct SlowTimerCase {
  const char* name;
  std::chrono::milliseconds answerAfter;
  bool answerFails;
  bool slowNoticeShown;
};

void PrintTo(const SlowTimerCase& c, std::ostream* os) { *os << c.name; }

class SlowSetupTimerTest : public ::testing::TestWithParam<SlowTimerCase> {};

// The 15 s slow-setup notice: a handle scoped to the request, stopped on every way out of it.
TEST_P(SlowSetupTimerTest, TheNoticeAppearsOnlyWhenTheAnswerTakesLongerThanTheLimit) {
  const auto& param = GetParam();
  VirtualScheduler scheduler;
  QString message = QStringLiteral("正在配置线路…");
  auto request = [](Scheduler& scheduler, QString& message, SlowTimerCase param) -> QCoro::Task<void> {
    // Lives in the coroutine frame, so a normal return and an exception both destroy it and cancel
    // the notice. It is set before the delay, so when the answer takes exactly 15 s both are due
    // together and the notice fires first.
    const auto slow = scheduler.singleShot(15s, [&message] { message = QStringLiteral("节点配置下发较慢，请稍候…"); });
    co_await scheduler.delay(param.answerAfter);
    if (param.answerFails) {
      throw std::runtime_error("profile request failed");
    }
  }(scheduler, message, param);
  if (param.answerFails) {
    EXPECT_THROW(scheduler.run(request), std::runtime_error);
  } else {
    scheduler.run(request);
  }
  // Goes far beyond 15 s, so a notice left behind by a finished request would still fire and
  // change the message.
  scheduler.advanceBy(60s);
  EXPECT_EQ(message == QStringLiteral("节点配置下发较慢，请稍候…"), param.slowNoticeShown);
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Async, SlowSetupTimerTest,
                         ::testing::Values(SlowTimerCase{"AnswerAt14_9s", 14'900ms, false, false},
                                           SlowTimerCase{"AnswerAt15s", 15s, false, true},
                                           SlowTimerCase{"AnswerAt16s", 16s, false, true},
                                           SlowTimerCase{"ErrorAt10s", 10s, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualScheduler, ACancelledDelayThrowsAtTheMomentOfCancellationFromTheEventLoop) {
  VirtualScheduler scheduler;
  CancelSource source;
  bool resumed = false;
  auto wait = [](Scheduler& scheduler, CancelToken token, bool& resumed) -> QCoro::Task<void> {
    try {
      co_await scheduler.delay(1h, token);
    } catch (const Cancelled&) {
      resumed = true;
      // Rethrown so that the task itself ends with Cancelled, which the later run() has to report.
      throw;
    }
  }(scheduler, source.token(), resumed);
  scheduler.advanceBy(3s);
  source.cancel();
  EXPECT_FALSE(resumed) << "the waiter must not run inside cancel()";
  // The wake-up is gone as soon as cancel() returns, although the waiter resumes only when the
  // event loop is driven.
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
  EXPECT_THROW(scheduler.run(wait), Cancelled);
  EXPECT_EQ(scheduler.elapsed(), 3s);

  // An already cancelled token fails without waiting at all.
  EXPECT_THROW(scheduler.run(scheduler.delay(1s, source.token())), Cancelled);
  EXPECT_EQ(scheduler.elapsed(), 3s);
}

TEST(VirtualScheduler, ATaskThatCanNeverFinishIsReportedInsteadOfHanging) {
  VirtualScheduler scheduler;
  CancelSource never;
  std::coroutine_handle<> parked;
  auto stuck = [](Scheduler& scheduler, CancelToken token, std::coroutine_handle<>& parked) -> QCoro::Task<void> {
    co_await scheduler.delay(2s);
    // Waits on a registration nothing will trigger; only the test holds the handle.
    struct Forever {
      std::coroutine_handle<>& parked;
      bool await_ready() const noexcept { return false; }
      // Returning void leaves the coroutine suspended. No timer or queued event refers to it, so
      // after 2 s the scheduler has nothing left that could finish the task.
      void await_suspend(std::coroutine_handle<> waiter) noexcept { parked = waiter; }
      void await_resume() const noexcept {}
    };
    Forever park{parked};
    co_await park;
  }(scheduler, never.token(), parked);
  EXPECT_THROW(scheduler.run(stuck), std::runtime_error);
  EXPECT_EQ(scheduler.elapsed(), 2s);

  auto longWait = scheduler.delay(2h);
  // The wake-up lies 2 h ahead, beyond the 1 h limit, so runUntil() gives up before it moves the
  // clock. The delay stays pending and the run() below can still finish it.
  EXPECT_FALSE(scheduler.runUntil([&] { return longWait.isReady(); }, 1h));
  EXPECT_EQ(scheduler.elapsed(), 2s) << "time does not jump past the limit";
  scheduler.run(longWait);

  // Lets the stuck task end, so that its frame is freed with the task.
  if (parked) {
    parked.resume();
  }
}

TEST(VirtualScheduler, WorkThatRequeuesItselfForEverFailsInsteadOfHanging) {
  VirtualScheduler scheduler;
  // Held by pointer so that the test can destroy the receiver, since Qt discards queued calls to a
  // deleted object.
  auto context = std::make_unique<QObject>();
  std::function<void()> again = [&] { QMetaObject::invokeMethod(context.get(), again, Qt::QueuedConnection); };
  again();
  // Each call queues its successor, so no pass is ever idle and the drain gives up at its pass
  // limit.
  EXPECT_THROW(scheduler.runPending(), std::logic_error);
  context.reset();  // drops the queued repost
  EXPECT_NO_THROW(scheduler.runPending());
}

TEST(VirtualScheduler, DrivingFromInsideACallbackIsRefused) {
  VirtualScheduler scheduler;
  bool refused = false;
  // Fires from inside advanceBy(), which has marked the scheduler as driving, so runPending()
  // throws. The exception is caught here because it would otherwise leave through advanceBy().
  auto timer = scheduler.singleShot(1ms, [&] {
    try {
      scheduler.runPending();
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  scheduler.advanceBy(1ms);
  EXPECT_TRUE(refused);
}

TEST(Scheduler, ScopedSchedulersReplaceTheInstanceAndNest) {
  Scheduler& processDefault = Scheduler::instance();
  VirtualScheduler outer;
  {
    ScopedScheduler outerScope(outer);
    EXPECT_EQ(&Scheduler::instance(), &outer);
    // Declared before its scope, so the scope ends first and the instance does not go on pointing
    // at a destroyed scheduler.
    VirtualScheduler inner;
    {
      ScopedScheduler innerScope(inner);
      EXPECT_EQ(&Scheduler::instance(), &inner);
    }
    EXPECT_EQ(&Scheduler::instance(), &outer);
  }
  EXPECT_EQ(&Scheduler::instance(), &processDefault);
}

}  // namespace
}  // namespace platform
