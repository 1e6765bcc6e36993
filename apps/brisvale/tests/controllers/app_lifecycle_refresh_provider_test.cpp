// The lifecycle refresh inside a container, on virtual time: the root view's lifecycle listener reaches the
// provider's notifier, the clock comes from the process scheduler, and a plan revalidates only
// the notifiers that already exist. The five targets are counting stand-ins declared here and
// bound through the same binding as the real providers.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "controllers/app_lifecycle_refresh_provider.h"
#include "platform/async/scheduler.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/state/provider_container.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using S = AppLifecycleState;

struct Calls {
  int reconciles = 0, nodes = 0, memberships = 0, users = 0, profiles = 0;
  bool operator==(const Calls&) const = default;
};
Calls calls;

class FakeController final : public platform::Notifier<int> {
 public:
  QCoro::Task<void> reconcileWithPlatform() {
    ++calls.reconciles;
    co_return;
  }

 protected:
  int build() override { return 0; }
};

// A loaded notifier whose revalidation takes a second of virtual time.
template <int Calls::*Counter>
class FakeRefreshable final : public platform::AsyncNotifier<int> {
 public:
  QCoro::Task<void> refreshSilently() {
    ++(calls.*Counter);
    co_await platform::Scheduler::instance().delay(1s);
  }

 protected:
  QCoro::Task<int> build() override { co_return 1; }
};

const platform::NotifierProvider<FakeController, int> controllerStandIn{"controllerStandIn"};
const platform::AsyncNotifierProvider<FakeRefreshable<&Calls::nodes>, int> nodesStandIn{"nodesStandIn"};
const platform::AsyncNotifierProvider<FakeRefreshable<&Calls::memberships>, int> membershipStandIn{"membershipStandIn"};
const platform::AsyncNotifierProvider<FakeRefreshable<&Calls::users>, int> userStandIn{"userStandIn"};
const platform::AsyncNotifierProvider<FakeRefreshable<&Calls::profiles>, int> profileStandIn{"profileStandIn"};

class LifecycleRefreshProviderTest : public ::testing::Test {
 protected:
  LifecycleRefreshProviderTest() {
    calls = {};
    useStandIns(container);
  }

  static void useStandIns(platform::ProviderContainer& c) {
    c.overrideWith(appLifecycleRefreshProvider, [] {
      return std::make_unique<AppLifecycleRefreshStatusNotifier>(
          lifecycleRefreshSeamsOver(controllerStandIn, nodesStandIn, membershipStandIn, userStandIn, profileStandIn));
    });
  }

  // Creates the chosen notifiers, as the screens that show them would.
  void load(platform::ProviderContainer& c, bool nodes, bool membership, bool user, bool profile) {
    if (nodes) c.read(nodesStandIn);
    if (membership) c.read(membershipStandIn);
    if (user) c.read(userStandIn);
    if (profile) c.read(profileStandIn);
    scheduler.runPending();
  }

  void runPlan(platform::ProviderContainer& c) {
    scheduler.runUntil([&c] { return !c.read(appLifecycleRefreshProvider).refreshInFlight; });
  }

  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler scoped{scheduler};
  platform::ProviderContainer container;
};

TEST_F(LifecycleRefreshProviderTest, TimeAwayPicksTheTargetsAndSkipsNotifiersNeverCreated) {
  struct Case {
    const char* what;
    std::chrono::milliseconds away;
    bool nodes, membership, user, profile;  // created before going away
    Calls expected;
  };
  const Case cases[] = {
      {"10 s away", 10s, true, true, true, true, {}},
      {"45 s away", 45s, true, true, true, true, {.reconciles = 1}},
      {"exactly 120 s", 120s, true, true, true, true, {.reconciles = 1, .nodes = 1, .memberships = 1}},
      {"10 min, membership never loaded",
       10min,
       true,
       false,
       true,
       true,
       {.reconciles = 1, .nodes = 1, .users = 1, .profiles = 1}},
      {"10 min, nothing loaded", 10min, false, false, false, false, {.reconciles = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = {};
    platform::ProviderContainer fresh;
    useStandIns(fresh);
    load(fresh, c.nodes, c.membership, c.user, c.profile);

    forwardAppLifecycleState(fresh, S::inactive);
    scheduler.advanceBy(c.away);
    forwardAppLifecycleState(fresh, S::resumed);
    runPlan(fresh);

    EXPECT_EQ(calls, c.expected);
    // A skipped target stays uncreated: the lifecycle change loads nothing for the first time.
    EXPECT_EQ(fresh.contains(membershipStandIn), c.membership);
    EXPECT_EQ(fresh.contains(nodesStandIn), c.nodes);
  }
}

TEST_F(LifecycleRefreshProviderTest, StatusIsThePublishedStateAndTheAttemptGuardHolds) {
  load(container, true, true, true, true);
  std::vector<AppLifecycleRefreshStatus> seen;
  auto subscription =
      container.listen(appLifecycleRefreshProvider,
                       [&seen](const auto&, const AppLifecycleRefreshStatus& next) { seen.push_back(next); });

  const platform::UtcTime leftAt = scheduler.now();
  forwardAppLifecycleState(container, S::inactive);
  EXPECT_EQ(container.read(appLifecycleRefreshProvider).lastBackgroundAt, leftAt);
  scheduler.advanceBy(5min);
  const platform::UtcTime backAt = scheduler.now();
  forwardAppLifecycleState(container, S::resumed);
  EXPECT_TRUE(container.read(appLifecycleRefreshProvider).refreshInFlight);
  runPlan(container);

  const AppLifecycleRefreshStatus done = container.read(appLifecycleRefreshProvider);
  EXPECT_EQ(done.lastRefreshAttemptAt, backAt);
  EXPECT_FALSE(done.lastError.has_value());
  ASSERT_EQ(seen.size(), 3u);  // background mark, plan started, plan ended
  EXPECT_TRUE(seen[1].refreshInFlight);
  EXPECT_EQ(calls, (Calls{1, 1, 1, 1, 1}));

  // Back again 20 s after that attempt, though 5 min after the mark: guarded.
  scheduler.advanceBy(20s);
  forwardAppLifecycleState(container, S::resumed);
  scheduler.runPending();
  EXPECT_EQ(calls, (Calls{1, 1, 1, 1, 1}));
  // Hidden and detached leave the mark alone; past the guard the same mark measures again.
  forwardAppLifecycleState(container, S::hidden);
  forwardAppLifecycleState(container, S::detached);
  scheduler.advanceBy(15s);
  forwardAppLifecycleState(container, S::resumed);
  runPlan(container);
  EXPECT_EQ(container.read(appLifecycleRefreshProvider).lastBackgroundAt, leftAt);
  EXPECT_EQ(calls, (Calls{2, 2, 2, 2, 2}));
}

TEST_F(LifecycleRefreshProviderTest, ClockProviderOverrideMeasuresTheTimeAway) {
  load(container, true, true, false, false);
  platform::UtcTime fakeNow = scheduler.now();
  container.overrideWithValue(lifecycleClockProvider, LifecycleClock([&fakeNow] { return fakeNow; }));
  forwardAppLifecycleState(container, S::paused);
  fakeNow += 150s;  // the scheduler's own time does not move
  forwardAppLifecycleState(container, S::resumed);
  runPlan(container);
  EXPECT_EQ(calls, (Calls{.reconciles = 1, .nodes = 1, .memberships = 1}));
}

}  // namespace
}  // namespace brisvale
