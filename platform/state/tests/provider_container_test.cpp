/*
 * Exercises a ProviderContainer through small providers that record what they do. The fixture
 * injects a Probe by overriding probeProvider; builders count their runs in it, and asynchronous
 * ones take their text from its service, whose answers a test can hold back until release(). Many
 * chains hang off versionProvider, so a bump puts their dependents out of date, and the version
 * appended to a fetched text shows which build produced it. Pending rebuilds then run either
 * through a read, which brings the state up to date at once, or through drainEvents(). An answer
 * has to be queued before the build that is meant to fetch it.
 */
#include "platform/state/provider_container.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/async/wait_for.h"
#include "platform/state/tests/state_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {
namespace {

using testing::drainEvents;
using Service = testing::FakeService<QString>;
using When = Service::When;

// What the providers below report to the running test.
struct Probe {
  // Keyed by a short counter name. operator[] inserts 0 for a name no builder has used, so a test
  // can expect 0 before anything has run.
  std::map<std::string, int> builds;
  Service service;
  int disposed = 0;
};

// A container that reads this without an override gets the error instead of a null pointer. The
// explicit return type is needed because a lambda that only throws would be deduced to return
// void.
const Provider<Probe*> probeProvider{"probeProvider",
                                     [](Ref&) -> Probe* { throw ProviderError("the test overrides probeProvider"); }};

class VersionNotifier final : public Notifier<int> {
 public:
  // Goes through setState() so that dependents and listeners learn of the change, then returns the
  // new number.
  int bump() {
    setState(state() + 1);
    return state();
  }
  // Unlike bump(), this can store the value already held, which is how a test shows that an equal
  // state is not delivered.
  void set(int value) { setState(value); }

 protected:
  int build() override { return 0; }
};
const NotifierProvider<VersionNotifier, int> versionProvider{"versionProvider"};

// The probe is fetched with read() and the version with watch(): only the version is meant to
// trigger a rebuild, while the counter is mere bookkeeping.
const Provider<int> doubledProvider{"doubledProvider", [](Ref& ref) {
                                      ref.read(probeProvider)->builds["doubled"]++;
                                      return ref.watch(versionProvider) * 2;
                                    }};

const FutureProvider<QString> loadedProvider{"loadedProvider", [](Ref& ref) -> QCoro::Task<QString> {
                                               Probe* probe = ref.read(probeProvider);
                                               probe->builds["loaded"]++;
                                               // Taken before the co_await, so the result carries
                                               // the version this build started with. An answer "v"
                                               // fetched at version 1 becomes "v1", even if the
                                               // version moves on while the fetch is pending.
                                               const int version = ref.watch(versionProvider);
                                               const QString text = co_await probe->service.fetch();
                                               co_return text + QString::number(version);
                                             }};

// The notifier counterpart of loadedProvider: build() follows the same steps through ref(), and
// publish() additionally lets a test replace the state from outside while a build is running or
// after it has ended.
class AccountNotifier final : public AsyncNotifier<QString> {
 public:
  void publish(QString value) { setState(AsyncValue<QString>::data(std::move(value))); }

 protected:
  QCoro::Task<QString> build() override {
    Probe* probe = ref().read(probeProvider);
    probe->builds["account"]++;
    const int version = ref().watch(versionProvider);
    const QString text = co_await probe->service.fetch();
    co_return text + QString::number(version);
  }
};
const AsyncNotifierProvider<AccountNotifier, QString> accountProvider{"accountProvider"};

class ContainerTest : public ::testing::Test {
 protected:
  // The override must be in place before the first read, because the builders look up the probe as
  // they start. The container gets only a pointer to it.
  ContainerTest() { container->overrideWithValue(probeProvider, &probe); }

  Probe probe;  // outlives the container
  // Held by pointer so that a test can destroy the container midway and go on using the probe and
  // its service.
  std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
};

TEST_F(ContainerTest, PlainProviderIsBuiltLazilyOnceAndFollowsWhatItWatches) {
  // Has to come before the first read, since reading is what creates the entry.
  EXPECT_FALSE(container->contains(doubledProvider));
  EXPECT_EQ(probe.builds["doubled"], 0);
  EXPECT_EQ(container->read(doubledProvider), 0);
  EXPECT_EQ(container->read(doubledProvider), 0);
  EXPECT_EQ(probe.builds["doubled"], 1);

  container->notifier(versionProvider).bump();
  // The bump took the version from 0 to 1, so the value is 1 * 2. The second read must reuse it,
  // which leaves the count at 2 rather than 3.
  EXPECT_EQ(container->read(doubledProvider), 2);
  EXPECT_EQ(container->read(doubledProvider), 2);
  EXPECT_EQ(probe.builds["doubled"], 2);
}

// Integer division makes versions 0 and 1 both give 0, so a rebuild can end in an unchanged value;
// version 2 is the first to give 1.
const Provider<int> halfProvider{"halfProvider", [](Ref& ref) {
                                   ref.read(probeProvider)->builds["half"]++;
                                   return ref.watch(versionProvider) / 2;
                                 }};
const Provider<int> halfPlusOneProvider{"halfPlusOneProvider", [](Ref& ref) {
                                          ref.read(probeProvider)->builds["halfPlusOne"]++;
                                          return ref.watch(halfProvider) + 1;
                                        }};

TEST_F(ContainerTest, AnUnchangedValueStopsThePropagationAndReadsAreNeverStale) {
  std::vector<int> heard;
  // Listening builds the whole chain once, so both counters stand at 1 before the first bump.
  auto subscription = container->listen(halfPlusOneProvider, [&](auto&, const int& next) { heard.push_back(next); });
  auto& version = container->notifier(versionProvider);

  version.bump();  // 0 -> 1: half stays 0
  drainEvents();
  // Half had to run again to find out that its value is still 0. Since it is, halfPlusOne keeps
  // its single build and the listener hears nothing.
  EXPECT_EQ(probe.builds["half"], 2);
  EXPECT_EQ(probe.builds["halfPlusOne"], 1);
  EXPECT_TRUE(heard.empty());

  version.bump();                                      // 1 -> 2: half becomes 1
  EXPECT_EQ(container->read(halfPlusOneProvider), 2);  // up to date before the next turn
  drainEvents();
  // The read above already did the rebuild, so draining must not add a third. The listener hears
  // the one change, from 0 + 1 to 1 + 1.
  EXPECT_EQ(probe.builds["halfPlusOne"], 2);
  EXPECT_EQ(heard, std::vector<int>{2});
}

const Provider<int> evenOnlyProvider{"evenOnlyProvider", [](Ref& ref) {
                                       const int version = ref.watch(versionProvider);
                                       // Fails for odd versions only, so single bumps alternate
                                       // between a value and an error.
                                       if (version % 2 != 0) {
                                         throw std::runtime_error("odd version");
                                       }
                                       return version;
                                     }};
const Provider<int> evenPlusOneProvider{"evenPlusOneProvider",
                                        [](Ref& ref) { return ref.watch(evenOnlyProvider) + 1; }};

TEST_F(ContainerTest, BuildErrorIsTheProvidersErrorAndDependentsRecoverWithIt) {
  EXPECT_EQ(container->read(evenPlusOneProvider), 1);
  container->notifier(versionProvider).bump();
  EXPECT_THROW(container->read(evenOnlyProvider), std::runtime_error);
  // The dependent has no error handling of its own: the exception comes out of its ref.watch()
  // call and becomes its error too.
  EXPECT_THROW(container->read(evenPlusOneProvider), std::runtime_error);
  container->notifier(versionProvider).bump();
  // Version 2 is even again, so the dependent gives 2 + 1. An earlier error must not stick to
  // either provider.
  EXPECT_EQ(container->read(evenPlusOneProvider), 3);
}

// A dependency change and an explicit invalidation in one turn give one rebuild; without a
// listener nothing is rebuilt until the next read.
struct CoalesceCase {
  const char* name;
  // Key into Probe::builds for the provider under test.
  const char* counter;
  bool listened;
  // Left null in the unlistened rows, so it may be called only when listened is true.
  std::function<ProviderSubscription(ProviderContainer&)> listen;
  std::function<QString(ProviderContainer&)> read;  // the state as text
  // Points at a provider with static storage, so the row can be copied freely without the pointer
  // going stale.
  const ProviderBase* target;
  // Expected text at version 0; the field below holds the one at version 1. For the doubled
  // provider these are "0" and "2", for the fetched texts "v0" and "v1".
  const char* before;
  const char* after;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const CoalesceCase& c, std::ostream* os) { *os << c.name; }

class Coalescing : public ContainerTest, public ::testing::WithParamInterface<CoalesceCase> {};

TEST_P(Coalescing, VersionBumpAndInvalidateInOneTurnRebuildOnce) {
  const CoalesceCase& c = GetParam();
  // The asynchronous rows use one answer for each of the two expected builds. The third is spare,
  // so a surplus build would have an answer to fetch and show up in the counter; the plain rows
  // use none.
  for (int i = 0; i < 3; ++i) {
    probe.service.answer(QStringLiteral("v"), When::now);
  }
  EXPECT_EQ(c.read(*container), QString::fromLatin1(c.before));
  ProviderSubscription subscription;
  if (c.listened) {
    subscription = c.listen(*container);
  }
  // Starting to listen after the read must not have caused a second build, otherwise the counts
  // below would be off by one.
  ASSERT_EQ(probe.builds[c.counter], 1);

  // Three reasons to rebuild arrive without the event loop running in between: one changed
  // dependency and two explicit invalidations.
  container->notifier(versionProvider).bump();
  container->invalidate(*c.target);
  container->invalidate(*c.target);
  drainEvents();
  // A listener makes the rebuild run on the drained turn. Without one the provider stays out of
  // date and the read below does the work, so both kinds of row end at 2.
  EXPECT_EQ(probe.builds[c.counter], c.listened ? 2 : 1);

  EXPECT_EQ(c.read(*container), QString::fromLatin1(c.after));
  EXPECT_EQ(probe.builds[c.counter], 2);
  // Catches a rebuild that was scheduled earlier and is still queued although the read has already
  // done its work.
  drainEvents();
  EXPECT_EQ(probe.builds[c.counter], 2);
}

// A state without a value becomes a marker that matches no expected text, so a row fails with a
// readable difference instead of by calling value() on nothing. A value kept during a reload is
// returned as it is.
QString text(const AsyncValue<QString>& value) { return value.hasValue() ? value.value() : QStringLiteral("<none>"); }

const auto kCoalesceCases = ::testing::Values(
    CoalesceCase{"plain_listened", "doubled", true,
                 [](ProviderContainer& c) { return c.listen(doubledProvider, [](auto&, auto&) {}); },
                 [](ProviderContainer& c) { return QString::number(c.read(doubledProvider)); }, &doubledProvider, "0",
                 "2"},
    CoalesceCase{"plain_unlistened", "doubled", false, nullptr,
                 [](ProviderContainer& c) { return QString::number(c.read(doubledProvider)); }, &doubledProvider, "0",
                 "2"},
    CoalesceCase{"future_listened", "loaded", true,
                 [](ProviderContainer& c) { return c.listen(loadedProvider, [](auto&, auto&) {}); },
                 [](ProviderContainer& c) { return text(c.read(loadedProvider)); }, &loadedProvider, "v0", "v1"},
    CoalesceCase{"future_unlistened", "loaded", false, nullptr,
                 [](ProviderContainer& c) { return text(c.read(loadedProvider)); }, &loadedProvider, "v0", "v1"},
    CoalesceCase{"async_notifier_listened", "account", true,
                 [](ProviderContainer& c) { return c.listen(accountProvider, [](auto&, auto&) {}); },
                 [](ProviderContainer& c) { return text(c.read(accountProvider)); }, &accountProvider, "v0", "v1"},
    CoalesceCase{"async_notifier_unlistened", "account", false, nullptr,
                 [](ProviderContainer& c) { return text(c.read(accountProvider)); }, &accountProvider, "v0", "v1"});

INSTANTIATE_TEST_SUITE_P(Table, Coalescing, kCoalesceCases,
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, ReadRunsAPendingRebuildFirst) {
  probe.service.answer(QStringLiteral("a"), When::now);
  ASSERT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("a0"));

  // Queued before the read below starts the rebuild, and held so that the state between start and
  // result can be inspected.
  probe.service.answer(QStringLiteral("b"), When::held);
  container->notifier(versionProvider).bump();  // marks the account notifier; nothing ran yet
  EXPECT_EQ(probe.builds["account"], 1);
  const auto state = container->read(accountProvider);
  EXPECT_EQ(probe.builds["account"], 2);
  EXPECT_TRUE(state.isRefreshing());
  EXPECT_EQ(*state.valueOrNull(), QStringLiteral("a0"));  // value kept while reloading
  EXPECT_EQ(state.loadedValue(), std::nullopt);           // but nothing loaded

  probe.service.release();
  // The suffix is 1 because the rebuild started after the bump; "b0" would mean that it had used
  // the old version.
  EXPECT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("b1"));
}

// Keeps its counters in plain fields beside the state. They show whether a rebuild reuses the
// object, and whether what an earlier build registered is still active.
class SelectionNotifier final : public Notifier<QString> {
 public:
  int builds = 0;
  bool restoreStarted = false;
  int heard = 0;

 protected:
  QString build() override {
    ++builds;
    restoreStarted = true;
    // Registered anew by each build. If the container did not end the previous registration,
    // listeners would pile up and one bump would be counted twice after one rebuild.
    ref().listen(versionProvider, [this](const auto&, const int&) { ++heard; });
    // Belongs to the build that registers it, so replacing the first build must run it exactly
    // once.
    ref().onDispose([this] { ref().read(probeProvider)->disposed++; });
    return QStringLiteral("build %1").arg(builds);
  }
};
const NotifierProvider<SelectionNotifier, QString> selectionProvider{"selectionProvider"};

TEST_F(ContainerTest, InvalidateRebuildsTheSameNotifierAndEndsWhatTheOldBuildSetUp) {
  SelectionNotifier& notifier = container->notifier(selectionProvider);
  EXPECT_EQ(container->read(selectionProvider), QStringLiteral("build 1"));
  EXPECT_EQ(container->listenerCount(versionProvider), 1);

  container->invalidate(selectionProvider);
  EXPECT_EQ(container->read(selectionProvider), QStringLiteral("build 2"));
  // References handed out earlier stay valid: build() runs again on the same object, and its own
  // counter therefore goes on to 2.
  EXPECT_EQ(&container->notifier(selectionProvider), &notifier);
  EXPECT_TRUE(notifier.restoreStarted);  // fields survive a rebuild
  EXPECT_EQ(probe.disposed, 1);
  EXPECT_EQ(container->listenerCount(versionProvider), 1);  // the old build's listen ended

  container->notifier(versionProvider).bump();
  EXPECT_EQ(notifier.heard, 1);
}

TEST_F(ContainerTest, ListenDeliversOnlyLaterDistinctChangesWithThePreviousValue) {
  auto& version = container->notifier(versionProvider);
  // Moves the state away from its initial 0 before anyone listens, so a replayed first delivery or
  // a wrong previous value would be noticed.
  version.set(3);
  std::vector<std::pair<std::optional<int>, int>> heard;
  auto subscription = container->listen(versionProvider, [&](const std::optional<int>& previous, const int& next) {
    heard.emplace_back(previous, next);
  });
  EXPECT_TRUE(heard.empty());  // not the state it had when listening began

  version.bump();
  version.set(4);  // equal: not delivered
  version.bump();
  subscription.close();
  version.bump();
  // The states were 3, 4, 4, 5 and 6. The repeated 4 is skipped and the 6 comes after close(),
  // which leaves two pairs. No events are drained, so a notifier's change must have been delivered
  // by the time its setter returns.
  EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{3, 4}, {4, 5}}));
  EXPECT_EQ(container->listenerCount(versionProvider), 0);
}

TEST_F(ContainerTest, AListenerThatThrowsDoesNotStopTheOthers) {
  int heard = 0;
  // Registered before the counting listener, so that one would normally be called after the
  // failure. The exception must not escape from bump() either, as the test would then fail there.
  auto failing = container->listen(versionProvider, [](auto&, auto&) { throw std::runtime_error("bad"); });
  auto counting = container->listen(versionProvider, [&](auto&, auto&) { ++heard; });
  container->notifier(versionProvider).bump();
  EXPECT_EQ(heard, 1);
}

struct SupersedeCase {
  const char* name;
  // Handed to release() to choose which of the two held fetches finishes first.
  bool newerFirst;
};
void PrintTo(const SupersedeCase& c, std::ostream* os) { *os << c.name; }

class Superseding : public ContainerTest, public ::testing::WithParamInterface<SupersedeCase> {};

TEST_P(Superseding, TheResultOfAnOlderBuildIsDropped) {
  std::vector<QString> seen;
  probe.service.answer(QStringLiteral("old"), When::held);
  auto subscription = container->listen(accountProvider, [&](auto&, const auto& next) {
    seen.push_back(next.hasValue() ? next.value() : QStringLiteral("loading"));
  });
  // The first build began when the subscription was made and took "old". Queuing "new" only now
  // ties it to the second build.
  probe.service.answer(QStringLiteral("new"), When::held);
  container->invalidate(accountProvider);
  drainEvents();  // the rebuild starts: two builds are now pending
  ASSERT_EQ(probe.builds["account"], 2);

  probe.service.release(GetParam().newerFirst);
  probe.service.release();
  // The same result is required in either order. The suffix is 0 because the version is never
  // bumped; the rebuild comes from the invalidation alone.
  EXPECT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("new0"));
  // The final state alone would not show a stale result that appeared briefly and was then
  // replaced, so the listener's record is checked as well.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), QStringLiteral("old0")), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Superseding,
                         ::testing::Values(SupersedeCase{"older_completes_first", false},
                                           SupersedeCase{"newer_completes_first", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, ADirectSetAlwaysAppliesAndDropsTheResultOfTheRunningBuild) {
  probe.service.answer(QStringLiteral("built"), When::held);
  auto& notifier = container->notifier(accountProvider);
  // Makes sure that the held build is really running before the publish overtakes it.
  ASSERT_TRUE(container->read(accountProvider).isLoading());

  notifier.publish(QStringLiteral("published"));
  EXPECT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("published"));
  probe.service.release();  // the build ends after the publish: its value is dropped
  EXPECT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("published"));

  // A published value does not block later builds: after an invalidation the new result replaces
  // it, and a further publish applies with no build running.
  probe.service.answer(QStringLiteral("rebuilt"), When::now);
  container->invalidate(accountProvider);
  EXPECT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("rebuilt0"));
  notifier.publish(QStringLiteral("later"));
  EXPECT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("later"));
}

// A synchronous notifier whose restore sets the state before build() returns "nothing yet".
class RestoringNotifier final : public Notifier<std::optional<QString>> {
 protected:
  // The state set by the helper has to survive the std::nullopt returned afterwards; taking the
  // return value unconditionally would erase what was restored.
  std::optional<QString> build() override {
    restoreFromMemory();
    return std::nullopt;
  }

 private:
  void restoreFromMemory() { setState(QStringLiteral("restored")); }
};
const NotifierProvider<RestoringNotifier, std::optional<QString>> restoringProvider{"restoringProvider"};

TEST_F(ContainerTest, AStateSetWhileASynchronousBuildRunsWinsOverItsReturnValue) {
  int notified = 0;
  auto subscription = container->listen(restoringProvider, [&](auto&, auto&) { ++notified; });
  EXPECT_EQ(container->read(restoringProvider), QStringLiteral("restored"));
  // The second build restores an equal value. Listeners must see neither that nor the passing
  // std::nullopt.
  container->invalidate(restoringProvider);
  EXPECT_EQ(container->read(restoringProvider), QStringLiteral("restored"));
  EXPECT_EQ(notified, 0);  // the state never changed for listeners
}

TEST_F(ContainerTest, LoadingAndErrorKeepThePreviousValueAndAFirstFailureHasNone) {
  probe.service.answer(QStringLiteral("a"), When::now);
  ASSERT_EQ(container->read(accountProvider).loadedValue(), QStringLiteral("a0"));

  probe.service.failWith(QStringLiteral("network down"), When::held);
  container->invalidate(accountProvider);
  // Reading starts the invalidated build, whose held failure leaves the notifier reloading with
  // "a0" still available.
  EXPECT_TRUE(container->read(accountProvider).isRefreshing());
  probe.service.release();
  const auto failed = container->read(accountProvider);
  EXPECT_TRUE(failed.hasError());
  EXPECT_EQ(failed.errorText(), QStringLiteral("network down"));
  EXPECT_EQ(*failed.valueOrNull(), QStringLiteral("a0"));
  // The two accessors differ here: valueOrNull() still gives the old value beside the error, while
  // loadedValue() answers only for a state that has finished loading successfully.
  EXPECT_EQ(failed.loadedValue(), std::nullopt);

  // A second container has its own account state without any earlier value, yet shares the probe
  // and so the service whose failure is queued next.
  ProviderContainer fresh;
  fresh.overrideWithValue(probeProvider, &probe);
  probe.service.failWith(QStringLiteral("offline"), When::now);
  const auto first = fresh.read(accountProvider);
  EXPECT_TRUE(first.hasError());
  EXPECT_FALSE(first.hasValue());
}

TEST_F(ContainerTest, FutureAwaitsTheNewestBuildAndFailsWithTheProvidersError) {
  probe.service.answer(QStringLiteral("x"), When::held);
  // Asks for the result while the first build is pending. The same task must later yield the
  // second build's result, not "x0".
  auto pending = container->future(loadedProvider);
  probe.service.answer(QStringLiteral("y"), When::held);
  container->invalidate(loadedProvider);
  drainEvents();            // someone awaits it, so the rebuild starts on the next turn
  probe.service.release();  // the superseded build
  probe.service.release();
  EXPECT_EQ(waitForTask(std::move(pending)), QStringLiteral("y0"));

  probe.service.failWith(QStringLiteral("down"), When::nextTurn);
  container->invalidate(loadedProvider);
  // The task is expected to rethrow the build's failure to whoever awaits it, rather than return a
  // value or wait for ever.
  EXPECT_THROW(waitForTask(container->future(loadedProvider)), std::runtime_error);
}

const FutureProvider<bool> signedInProvider{"signedInProvider", [](Ref& ref) -> QCoro::Task<bool> {
                                              Probe* probe = ref.read(probeProvider);
                                              // The value is ignored on purpose: watching alone
                                              // makes a bump rebuild this provider and fetch the
                                              // token again.
                                              ref.watch(versionProvider);
                                              const QString token = co_await probe->service.fetch();
                                              co_return !token.isEmpty();
                                            }};

const FutureProvider<QString> linesProvider{"linesProvider", [](Ref& ref) -> QCoro::Task<QString> {
                                              Probe* probe = ref.read(probeProvider);
                                              // Counts builds that start, whereas "linesRequest"
                                              // counts those that get past the await. Comparing
                                              // the two shows whether a build was started and then
                                              // abandoned.
                                              probe->builds["lines"]++;
                                              const bool signedIn = co_await ref.watchFuture(signedInProvider);
                                              probe->builds["linesRequest"]++;  // must go out once per session change
                                              co_return signedIn ? QStringLiteral("lines") : QStringLiteral("none");
                                            }};

TEST_F(ContainerTest, ADependentAwaitingAnotherBuildRebuildsOncePerChange) {
  probe.service.answer(QStringLiteral("token"), When::nextTurn);
  std::vector<QString> seen;
  auto subscription = container->listen(linesProvider, [&](auto&, const auto& next) {
    // Loading states are skipped, so the record holds only finished results.
    if (!next.isLoading()) {
      seen.push_back(next.value());
    }
  });
  drainEvents();
  EXPECT_EQ(probe.builds["lines"], 1);
  EXPECT_EQ(probe.builds["linesRequest"], 1);

  // A default-constructed QString is empty, so the second session counts as signed out and the
  // lines provider must finish with "none".
  probe.service.answer(QString(), When::nextTurn);
  container->notifier(versionProvider).bump();
  drainEvents();
  // The watched provider first starts over and only later finishes, but the dependent must treat
  // this as one change. A count of 3 would mean it had reacted to both steps.
  EXPECT_EQ(probe.builds["lines"], 2);
  EXPECT_EQ(probe.builds["linesRequest"], 2);
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("lines"), QStringLiteral("none")}));
}

struct RttKey {
  std::optional<QString> host;
  std::optional<QString> nodeId;
  // Compares both optionals member by member, so separately built keys with the same contents
  // count as equal.
  bool operator==(const RttKey&) const = default;
};

// Both co_return paths finish without suspending, so one read is enough to get a loaded state. A
// blank host or an absent node id gives std::nullopt; otherwise the result is the length of the
// trimmed host.
const FutureProviderFamily<std::optional<int>, RttKey> rttProvider{
    "rttProvider", [](Ref& ref, RttKey key) -> QCoro::Task<std::optional<int>> {
      ref.read(probeProvider)->builds["rtt"]++;
      if (!key.host || key.host->trimmed().isEmpty() || !key.nodeId) {
        co_return std::nullopt;
      }
      co_return static_cast<int>(key.host->trimmed().size());
    }};

TEST_F(ContainerTest, FamilyMembersAreSharedByEqualKeys) {
  const RttKey a{QStringLiteral("10.0.0.1"), QStringLiteral("hk-01")};
  const RttKey b{QStringLiteral(" "), QStringLiteral("hk-01")};
  // The second key is a separate temporary with equal contents, so identical addresses show that
  // lookup goes by value.
  EXPECT_EQ(&rttProvider(a), &rttProvider(RttKey{QStringLiteral("10.0.0.1"), QStringLiteral("hk-01")}));
  EXPECT_NE(&rttProvider(a), &rttProvider(b));

  EXPECT_EQ(container->read(rttProvider(a)).loadedValue(), std::optional<std::optional<int>>(8));
  // The outer optional says that loading finished, the inner one is the result. A blank host is
  // thus a loaded "no number", not a state without a value.
  EXPECT_EQ(container->read(rttProvider(b)).loadedValue(), std::make_optional(std::optional<int>()));
  container->read(rttProvider(a));
  // One build for each distinct key; the repeated read of the first key adds none.
  EXPECT_EQ(probe.builds["rtt"], 2);
}

class GreetingNotifier final : public AsyncNotifier<QString> {
 public:
  explicit GreetingNotifier(QString greeting) : greeting_(std::move(greeting)) {}

 protected:
  QCoro::Task<QString> build() override {
    QString greeting = greeting_;  // co_return of a member would move from it
    co_return greeting;
  }

 private:
  QString greeting_;
};
// The notifier has no default constructor, so the provider needs a factory that supplies the
// greeting.
const AsyncNotifierProvider<GreetingNotifier, QString> greetingProvider{
    "greetingProvider", [] { return std::make_unique<GreetingNotifier>(QStringLiteral("hello")); }};

TEST_F(ContainerTest, OverridesReplaceBuildersAndNotifiersBeforeFirstUseOnly) {
  container->overrideWith(greetingProvider, [] { return std::make_unique<GreetingNotifier>(QStringLiteral("fake")); });
  container->overrideWith(loadedProvider, [](Ref&) -> QCoro::Task<QString> { co_return QStringLiteral("stub"); });
  EXPECT_EQ(container->read(greetingProvider).loadedValue(), QStringLiteral("fake"));
  EXPECT_EQ(container->read(loadedProvider).loadedValue(), QStringLiteral("stub"));
  // The provider was read just above, so its builder is already in use and a late override must be
  // refused rather than silently ignored.
  EXPECT_THROW(container->overrideWith(loadedProvider, [](Ref&) -> QCoro::Task<QString> { co_return QString(); }),
               ProviderError);

  ProviderContainer plain;  // no override: the declared factory
  EXPECT_EQ(plain.read(greetingProvider).loadedValue(), QStringLiteral("hello"));
}

TEST_F(ContainerTest, ExistingNotifierCreatesNothing) {
  // Asked before anything has touched the provider: the lookup must return null without creating
  // an entry or starting a build.
  EXPECT_EQ(container->existingNotifier(accountProvider), nullptr);
  EXPECT_FALSE(container->contains(accountProvider));
  EXPECT_EQ(probe.builds["account"], 0);

  probe.service.answer(QStringLiteral("a"), When::now);
  AccountNotifier& created = container->notifier(accountProvider);
  EXPECT_EQ(container->existingNotifier(accountProvider), &created);
}

// Lets the first lambda name a provider defined after it. The lambdas run only when read, by which
// time both objects have been constructed.
extern const Provider<int> cycleBProvider;
const Provider<int> cycleAProvider{"cycleAProvider", [](Ref& ref) { return ref.watch(cycleBProvider) + 1; }};
const Provider<int> cycleBProvider{"cycleBProvider", [](Ref& ref) { return ref.watch(cycleAProvider) + 1; }};

TEST_F(ContainerTest, ADependencyCycleIsAnErrorNotARecursion) {
  EXPECT_THROW(container->read(cycleAProvider), ProviderError);
  // Entering the cycle from the other end, after the first failure, must report the error again
  // rather than recurse without end.
  EXPECT_THROW(container->read(cycleBProvider), ProviderError);
}

const StateProvider<int> counterProvider{"counterProvider", [](Ref&) { return 5; }};

TEST_F(ContainerTest, StateProviderIsSetFromOutsideAndInvalidateRestoresItsStart) {
  EXPECT_EQ(container->read(counterProvider), 5);
  container->notifier(counterProvider).setState(7);
  // Works on the current state: 5 was replaced by 7, and the update makes it 8.
  container->notifier(counterProvider).update([](int v) { return v + 1; });
  EXPECT_EQ(container->read(counterProvider), 8);
  EXPECT_EQ(container->refresh(counterProvider), 5);
}

// What is allocated while it lives is not reported as a leak: a wait that a test abandons on
// purpose keeps its coroutine frame for ever.
struct AbandonedOnPurpose {
#if defined(__SANITIZE_ADDRESS__)
  // LeakSanitizer ignores what the current thread allocates between these two calls. They must
  // stay paired, or later real leaks would go unreported.
  AbandonedOnPurpose() { __lsan_disable(); }
  ~AbandonedOnPurpose() { __lsan_enable(); }
#endif
};

TEST_F(ContainerTest, DestroyingTheContainerWithPendingWorkIsSafe) {
  probe.service.answer(QStringLiteral("late"), When::held);
  int heard = 0;
  auto subscription = container->listen(loadedProvider, [&](auto&, auto&) { ++heard; });
  // Called on the spot so that the guard covers only the creation of the waiting task; allocations
  // made after it are checked for leaks as usual.
  auto waiting = [&] {
    const AbandonedOnPurpose abandoned;
    return container->future(loadedProvider);  // never resumes once the container is gone
  }();
  // Obtained while the container still exists, because afterwards there is nothing left to ask.
  const auto lifetime = container->lifetime();

  container.reset();
  EXPECT_FALSE(lifetime.isAlive());
  probe.service.release();  // the build's late result finds no container
  drainEvents();
  EXPECT_EQ(heard, 0);
  // The handle outlives its container: it must report itself inactive, and closing it must do no
  // harm.
  EXPECT_FALSE(subscription.isActive());
  subscription.close();
}

}  // namespace
}  // namespace platform
