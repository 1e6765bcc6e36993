// The container used the way the account and line providers use it: a notifier that shows a
// cached value at once, revalidates it in the background and keeps it when that fails; a session
// version that account-bound providers watch; providers derived from the notifier.

#include <gtest/gtest.h>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/state/provider_container.h"
#include "platform/state/tests/state_test_support.h"

namespace platform {
namespace {

using testing::drainEvents;
using testing::FakeService;

struct UserInfo {
  QString id;
  QString displayName;
  bool operator==(const UserInfo&) const = default;
};

struct CachedUser {
  UserInfo data;
  bool isFromCache = false;
  std::optional<QString> lastError;
  bool operator==(const CachedUser&) const = default;
};

const QString kRefreshFailed = QStringLiteral("网络异常，已显示上次账户数据");

// What the notifier talks to; each test injects its own through an override.
struct Backend {
  FakeService<UserInfo> users;
  FakeService<int> devices;
  std::optional<UserInfo> cache;
  int userBuilds = 0;
};

const Provider<Backend*> backendProvider{
    "backendProvider", [](Ref&) -> Backend* { throw ProviderError("tests override backendProvider"); }};

class SessionVersionNotifier final : public Notifier<int> {
 public:
  int bump() {
    setState(state() + 1);
    return state();
  }

 protected:
  int build() override { return 0; }
};
const NotifierProvider<SessionVersionNotifier, int> sessionVersionProvider{"sessionVersionProvider"};

class CurrentUserNotifier final : public AsyncNotifier<CachedUser> {
 public:
  // Revalidates with the loaded value (none while a load runs or after a failed load).
  QCoro::Task<void> refresh() { co_await refreshInBackground(state().loadedValue()); }

  // Only when a value is held, loaded or kept while a reload runs.
  QCoro::Task<void> refreshSilently() {
    if (state().hasValue()) {
      co_await refresh();
    }
  }

 protected:
  QCoro::Task<CachedUser> build() override {
    ref().watch(sessionVersionProvider);  // every watch before the first co_await
    Backend* backend = ref().read(backendProvider);
    ++backend->userBuilds;
    if (backend->cache) {
      const CachedUser cached{*backend->cache, true, std::nullopt};
      spawn(refreshInBackground(cached), QStringLiteral("user revalidation"));
      co_return cached;
    }
    UserInfo fresh = co_await fetch(backend);  // not inside the aggregate: g++ 12 mishandles that
    co_return CachedUser{std::move(fresh), false, std::nullopt};
  }

 private:
  static QCoro::Task<UserInfo> fetch(Backend* backend) {
    UserInfo user = co_await backend->users.fetch();
    backend->cache = user;
    co_return user;
  }

  QCoro::Task<void> refreshInBackground(std::optional<CachedUser> previous) {
    const auto alive = lifetime();
    Backend* backend = ref().read(backendProvider);
    if (previous) {
      setState(AsyncValue<CachedUser>::data({previous->data, true, std::nullopt}));
    }
    std::optional<UserInfo> fresh;
    std::exception_ptr error;
    try {
      fresh = co_await fetch(backend);
    } catch (...) {
      error = std::current_exception();
    }
    if (!alive) {
      co_return;  // the container, and this notifier with it, is gone
    }
    if (fresh) {
      setState(AsyncValue<CachedUser>::data({*fresh, false, std::nullopt}));
    } else if (previous) {
      setState(AsyncValue<CachedUser>::data({previous->data, true, kRefreshFailed}));
    } else {
      setState(AsyncValue<CachedUser>::failure(error));
    }
  }
};
const AsyncNotifierProvider<CurrentUserNotifier, CachedUser> currentUserProvider{"currentUserProvider"};

// Follows every change of the user; the name while any value is held.
const Provider<QString> userNameProvider{"userNameProvider", [](Ref& ref) {
                                           const auto user = ref.watch(currentUserProvider);
                                           const CachedUser* value = user.valueOrNull();
                                           return value ? value->data.displayName : QStringLiteral("未登录用户");
                                         }};

// Awaits the user's value; rebuilt when the user is rebuilt or published anew.
const FutureProvider<QString> greetingProvider{"greetingProvider", [](Ref& ref) -> QCoro::Task<QString> {
                                                 const CachedUser user = co_await ref.watchFuture(currentUserProvider);
                                                 co_return QStringLiteral("Hello, ") + user.data.displayName;
                                               }};

// Loaded once per session version, like the device list.
const FutureProvider<int> deviceCountProvider{"deviceCountProvider", [](Ref& ref) -> QCoro::Task<int> {
                                                ref.watch(sessionVersionProvider);
                                                Backend* backend = ref.read(backendProvider);
                                                co_return co_await backend->devices.fetch();
                                              }};

// The account refresh after a sign-in: raise the version, start the user's refresh without
// waiting, reload the session-bound providers.
void accountRefresh(ProviderContainer& container) {
  container.notifier(sessionVersionProvider).bump();
  spawn(container.notifier(currentUserProvider).refresh(), QStringLiteral("user refresh"));
  container.invalidate(deviceCountProvider);
}

const UserInfo kAlice{QStringLiteral("1"), QStringLiteral("Alice")};
const UserInfo kAliceRenamed{QStringLiteral("1"), QStringLiteral("Alice B.")};

class ExampleTest : public ::testing::Test {
 protected:
  ExampleTest() { container.overrideWithValue(backendProvider, &backend); }

  // Records every published user state.
  ProviderSubscription record() {
    return container.listen(currentUserProvider,
                            [this](auto&, const AsyncValue<CachedUser>& next) { published.push_back(next); });
  }

  Backend backend;
  ProviderContainer container;
  std::vector<AsyncValue<CachedUser>> published;
};

TEST_F(ExampleTest, WithoutCacheTheFirstLoadFetchesAndWritesTheCache) {
  backend.users.answer(kAlice);
  EXPECT_TRUE(container.read(currentUserProvider).isLoading());
  auto subscription = record();
  drainEvents();
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), (CachedUser{kAlice, false, std::nullopt}));
  EXPECT_EQ(backend.cache, kAlice);
  EXPECT_EQ(published.size(), 1u);
  EXPECT_EQ(backend.users.calls(), 1);
}

// The same outcome whether the service answers at once (in-memory fakes: the background
// publish lands before build() returns) or on a later turn (real I/O).
struct RevalidateCase {
  const char* name;
  FakeService<UserInfo>::When when;
  CachedUser rightAfterRead;
};
void PrintTo(const RevalidateCase& c, std::ostream* os) { *os << c.name; }

class Revalidation : public ExampleTest, public ::testing::WithParamInterface<RevalidateCase> {};

TEST_P(Revalidation, CachedValueFirstThenTheFreshOne) {
  backend.cache = kAlice;
  backend.users.answer(kAliceRenamed, GetParam().when);
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), GetParam().rightAfterRead);
  drainEvents();
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), (CachedUser{kAliceRenamed, false, std::nullopt}));
  EXPECT_EQ(backend.users.calls(), 1);
  EXPECT_EQ(backend.cache, kAliceRenamed);
}

INSTANTIATE_TEST_SUITE_P(Table, Revalidation,
                         ::testing::Values(RevalidateCase{"service_answers_next_turn",
                                                          FakeService<UserInfo>::When::nextTurn,
                                                          CachedUser{kAlice, true, std::nullopt}},
                                           RevalidateCase{"service_answers_at_once", FakeService<UserInfo>::When::now,
                                                          CachedUser{kAliceRenamed, false, std::nullopt}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExampleTest, AFailedRevalidationKeepsTheValueWithTheFailureText) {
  backend.cache = kAlice;
  backend.users.failWith(QStringLiteral("offline"));
  auto subscription = record();
  (void)container.read(currentUserProvider);
  drainEvents();
  const auto state = container.read(currentUserProvider);
  EXPECT_EQ(state.loadedValue(), (CachedUser{kAlice, true, kRefreshFailed}));

  backend.users.answer(kAliceRenamed);
  waitForTask(container.notifier(currentUserProvider).refresh());
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), (CachedUser{kAliceRenamed, false, std::nullopt}));
  // With the failure text, revalidating, fresh: never loading or an error. (The cached state
  // came with the first build, before anything was published.)
  ASSERT_EQ(published.size(), 3u);
  for (const auto& s : published) {
    EXPECT_FALSE(s.isLoading());
    EXPECT_FALSE(s.hasError());
  }
}

TEST_F(ExampleTest, RefreshSilentlyNeedsAValueWhileRefreshLoadsWithoutOne) {
  backend.users.failWith(QStringLiteral("offline"));
  (void)container.read(currentUserProvider);
  drainEvents();
  ASSERT_TRUE(container.read(currentUserProvider).hasError());

  auto& notifier = container.notifier(currentUserProvider);
  waitForTask(notifier.refreshSilently());
  EXPECT_EQ(backend.users.calls(), 1);

  backend.users.answer(kAlice);
  waitForTask(notifier.refresh());
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), (CachedUser{kAlice, false, std::nullopt}));
}

TEST_F(ExampleTest, AnAccountRefreshRebuildsEachSessionProviderOnce) {
  backend.users.answer(kAlice);
  backend.devices.answer(1);
  auto userScreen = record();
  auto deviceScreen = container.listen(deviceCountProvider, [](auto&, auto&) {});
  drainEvents();
  ASSERT_EQ(backend.userBuilds, 1);
  ASSERT_EQ(backend.devices.calls(), 1);

  // The rebuild (cache present: revalidation) and the explicit refresh both fetch.
  backend.users.answer(kAliceRenamed);
  backend.users.answer(kAliceRenamed);
  backend.devices.answer(2);
  accountRefresh(container);
  drainEvents();
  EXPECT_EQ(backend.userBuilds, 2);
  EXPECT_EQ(backend.devices.calls(), 2);  // version change and invalidation: one request
  EXPECT_EQ(container.read(deviceCountProvider).loadedValue(), 2);
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), (CachedUser{kAliceRenamed, false, std::nullopt}));
  EXPECT_TRUE(backend.users.scriptDone());
}

TEST_F(ExampleTest, DerivedProvidersFollowTheUser) {
  backend.cache = kAlice;
  backend.users.answer(kAliceRenamed);
  std::vector<QString> names;
  auto nameScreen = container.listen(userNameProvider, [&](auto&, const QString& next) { names.push_back(next); });
  EXPECT_EQ(container.read(userNameProvider), QStringLiteral("Alice"));
  EXPECT_EQ(waitForTask(container.future(greetingProvider)), QStringLiteral("Hello, Alice"));

  drainEvents();
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Alice B.")}));  // one change, no flicker
  EXPECT_EQ(waitForTask(container.future(greetingProvider)), QStringLiteral("Hello, Alice B."));
}

// Fixed waits go through the scheduler the container provides, so tests drive them in virtual
// time.
const Provider<Scheduler*> schedulerProvider{"schedulerProvider", [](Ref&) { return &Scheduler::instance(); }};

const FutureProvider<int> slowSummaryProvider{"slowSummaryProvider", [](Ref& ref) -> QCoro::Task<int> {
                                                const int version = ref.watch(sessionVersionProvider);
                                                co_await ref.read(schedulerProvider)->delay(std::chrono::seconds(15));
                                                co_return 100 + version;
                                              }};

TEST(ExampleVirtualTime, DelayedBuildsRunInVirtualTime) {
  VirtualScheduler scheduler;
  ProviderContainer container;
  container.overrideWithValue(schedulerProvider, static_cast<Scheduler*>(&scheduler));
  EXPECT_EQ(scheduler.run(container.future(slowSummaryProvider)), 100);
  EXPECT_EQ(scheduler.elapsed(), std::chrono::seconds(15));

  auto screen = container.listen(slowSummaryProvider, [](auto&, auto&) {});
  container.notifier(sessionVersionProvider).bump();
  scheduler.advanceBy(std::chrono::seconds(14));
  EXPECT_TRUE(container.read(slowSummaryProvider).isRefreshing());
  scheduler.advanceBy(std::chrono::seconds(1));
  EXPECT_EQ(container.read(slowSummaryProvider).loadedValue(), 101);
}

}  // namespace
}  // namespace platform
