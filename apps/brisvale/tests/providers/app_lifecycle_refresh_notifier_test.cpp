/*
 * Checks which reloads follow when the app returns to the foreground, depending on how long it was
 * away. The mapping from time away to a plan is tested alone as a plain function, and then the
 * notifier is driven through whole leave-and-resume cycles. The fixture hands the notifier
 * counting coroutines as its reload targets and the virtual scheduler's clock as its time, so
 * minutes away pass without real waiting. Leaving the foreground sets a mark, and resuming
 * measures from it, picks the plan and reports the attempt, progress and error through the status.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/async/virtual_scheduler.h"
#include "providers/app_lifecycle_refresh_notifier.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using S = AppLifecycleState;

// The bands start at 30, 120 and 300 seconds, and each bound belongs to the band it opens:
// 29,999,999 µs gives no reload, 30,000,000 µs gives the reconcile. A negative time, as when the
// clock was set back, gives no reload.
TEST(ResolveLifecycleRefreshPlanTest, BandBoundsFallIntoTheLaterBand) {
  struct Case {
    qint64 us;
    AppLifecycleRefreshPlan plan;
  };
  const AppLifecycleRefreshPlan none{}, reconcile{true}, mid{true, true, true, false, false},
      all{true, true, true, true, true};
  for (const Case& c :
       {Case{-5'000'000, none}, Case{29'999'999, none}, Case{30'000'000, reconcile}, Case{119'999'999, reconcile},
        Case{120'000'000, mid}, Case{299'999'999, mid}, Case{300'000'000, all}}) {
    EXPECT_EQ(resolveLifecycleRefreshPlan(std::chrono::microseconds(c.us)), c.plan) << c.us;
  }
}

// Counting targets on virtual time; each refresh takes a second, the nodes one may be held or fail.
struct LifecycleFixture {
  LifecycleFixture()
      : notifier(AppLifecycleRefreshSeams{[this] { return count(reconciles, 0ms); }, [this] { return nodesRefresh(); },
                                          [this] { return count(memberships, 1s); },
                                          [this] { return count(users, 1s); }, [this] { return count(profiles, 1s); }},
                 [this] { return scheduler.now(); }) {}

  // The counter rises before the delay, so it counts reloads started, not finished. It is held by
  // reference across the suspension, which works because the counters are members of the fixture.
  QCoro::Task<void> count(int& counter, std::chrono::milliseconds cost) {
    ++counter;
    co_await scheduler.delay(cost);
  }
  // The cost is read when the reload starts but the failure flag only after the delay, so a test
  // must leave nodesFail alone until the plan has ended.
  QCoro::Task<void> nodesRefresh() {
    ++nodes;
    co_await scheduler.delay(nodesCost);
    if (nodesFail) throw std::runtime_error("nodes down");
  }
  // Plays one full cycle and returns once no plan is in flight. Virtual time then stands at the
  // time away plus whatever the reloads took.
  void awayFor(std::chrono::milliseconds away) {
    notifier.onAppLifecycleStateChanged(S::inactive);
    scheduler.advanceBy(away);
    notifier.onAppLifecycleStateChanged(S::resumed);
    scheduler.runUntil([this] { return !notifier.status().refreshInFlight; });
  }

  platform::VirtualScheduler scheduler;
  int reconciles = 0, nodes = 0, memberships = 0, users = 0, profiles = 0;
  std::chrono::milliseconds nodesCost = 1s;
  bool nodesFail = false;
  // Declared last because its callbacks use the scheduler and counters above: they exist before it
  // is built and outlive it.
  AppLifecycleRefreshNotifier notifier;
};

TEST(AppLifecycleRefreshNotifierTest, FourBandsReloadMoreTheLongerAway) {
  struct Band {
    std::chrono::milliseconds away;
    int reconciles, nodes, memberships, users;
    bool attempted;
  };
  for (const Band& b : {Band{10s, 0, 0, 0, 0, false}, Band{45s, 1, 0, 0, 0, true}, Band{120s, 1, 1, 1, 0, true},
                        Band{600s, 1, 1, 1, 1, true}}) {
    // A new fixture per band keeps the thirty-second guard of one row from blocking the next.
    LifecycleFixture f;
    f.awayFor(b.away);
    EXPECT_EQ(f.reconciles, b.reconciles) << b.away.count();
    EXPECT_EQ(f.nodes, b.nodes) << b.away.count();
    EXPECT_EQ(f.memberships, b.memberships) << b.away.count();
    EXPECT_EQ(f.users, b.users) << b.away.count();
    // Users and profiles reload in the same band, so one expected number serves both.
    EXPECT_EQ(f.profiles, b.users) << b.away.count();
    EXPECT_EQ(f.notifier.status().lastRefreshAttemptAt.has_value(), b.attempted) << b.away.count();
    EXPECT_FALSE(f.notifier.status().refreshInFlight);
  }
}

TEST(AppLifecycleRefreshNotifierTest, OneAttemptPerThirtySecondsAndOnePlanAtATime) {
  LifecycleFixture f;
  f.awayFor(45s);
  ASSERT_EQ(f.reconciles, 1);
  const auto firstAttempt = *f.notifier.status().lastRefreshAttemptAt;
  f.awayFor(29s);  // 29 s after the attempt: guarded, even though 29 s away alone would do nothing
  f.scheduler.advanceBy(0ms);
  f.notifier.onAppLifecycleStateChanged(S::inactive);
  f.scheduler.advanceBy(500ms);
  f.notifier.onAppLifecycleStateChanged(S::resumed);  // 29.5 s after the attempt
  f.scheduler.runPending();
  EXPECT_EQ(f.reconciles, 1);
  EXPECT_EQ(*f.notifier.status().lastRefreshAttemptAt, firstAttempt);

  // A long plan in flight: a second resume starts nothing.
  f.nodesCost = 20s;
  f.notifier.onAppLifecycleStateChanged(S::paused);
  // 130 s away falls in the 120 to 300 s band, so the plan includes the slow nodes reload, and the
  // last attempt is long past the guard.
  f.scheduler.advanceBy(130s);
  f.notifier.onAppLifecycleStateChanged(S::resumed);
  // One second into a 20 s reload, so the plan must still be running when the next resume arrives.
  f.scheduler.advanceBy(1s);
  ASSERT_TRUE(f.notifier.status().refreshInFlight);
  f.notifier.onAppLifecycleStateChanged(S::resumed);
  f.scheduler.runUntil([&] { return !f.notifier.status().refreshInFlight; });
  // One reconcile from the 45 s cycle and one from the 130 s plan; the resume in between added
  // none.
  EXPECT_EQ(f.reconciles, 2);
  EXPECT_EQ(f.nodes, 1);
}

TEST(AppLifecycleRefreshNotifierTest, FailureIsKeptUntilTheNextPlanAndIgnoredStatesKeepTheMark) {
  LifecycleFixture f;
  f.notifier.onAppLifecycleStateChanged(S::resumed);  // no background mark yet
  f.scheduler.runPending();
  EXPECT_FALSE(f.notifier.status().lastRefreshAttemptAt);

  f.nodesFail = true;
  f.awayFor(200s);
  EXPECT_EQ(f.notifier.status().lastError, QStringLiteral("nodes down"));
  EXPECT_EQ(f.memberships, 1);  // side by side: the others still ran
  EXPECT_FALSE(f.notifier.status().refreshInFlight);

  // Resuming does not clear the mark, and neither hidden nor detached moves it, so the next resume
  // still measures from the moment of inactive.
  const auto mark = f.notifier.status().lastBackgroundAt;
  f.notifier.onAppLifecycleStateChanged(S::hidden);
  f.notifier.onAppLifecycleStateChanged(S::detached);
  EXPECT_EQ(f.notifier.status().lastBackgroundAt, mark);

  f.nodesFail = false;
  f.scheduler.advanceBy(40s);  // the old mark is still used: 240 s away
  // The last attempt lies more than 40 s back, so the guard lets this one through, and the time
  // since the mark is still in the band that reloads the nodes.
  f.notifier.onAppLifecycleStateChanged(S::resumed);
  f.scheduler.runUntil([&] { return !f.notifier.status().refreshInFlight; });
  EXPECT_FALSE(f.notifier.status().lastError);
  EXPECT_EQ(f.nodes, 2);
}

}  // namespace
}  // namespace brisvale
