// The line list: shown from its cache at once, revalidated in the background, kept with a
// failure text when a refresh fails, fetched and stored when there is no cache; results of an
// ended session neither published nor stored. Scripted line-list calls, and the real client over
// HTTPS against the backend simulator.

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "nodes_test_fixture.h"
#include "platform/async/worker_queue.h"
#include "platform/core/utc_time.h"
#include "platform/http/testing/gtest_support.h"
#include "services/api_service.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using platform::AsyncValue;
using testing::legacyList;
using testing::sampleList;
using testing::spinUntil;
using testing::When;

// Expected in lastError whatever went wrong: a scripted failure, a failed cache write or HTTP
// errors from both lists. The cause's own text, such as "offline", does not reach the state.
const QString kRefreshFailed = QStringLiteral("网络异常，已显示上次节点列表");

// Tests script api->answers and seed the cache first, then read or listen to the provider, because
// that first access starts the cache read and the request.
class NodesLoadTest : public testing::NodesFixture {
 protected:
  // Besides returning the current state, the first call starts the build if nothing else has.
  AsyncValue<NodesLoadState> load() { return container.read(nodesLoadProvider); }
  // Settled: data that is fresh or carries a failure text, or an error.
  AsyncValue<NodesLoadState> settled() {
    // A cached value without a failure text is still being revalidated, so it does not count as
    // settled. If the wait runs out, the expectation fails but the test goes on with the state as
    // it is.
    EXPECT_TRUE(spinUntil([&] {
      const auto s = load();
      return s.hasError() || (s.loadedValue() && (!s.loadedValue()->isFromCache() || s.loadedValue()->lastError()));
    }));
    return load();
  }
  // Records every state published from now on (listening starts the first build).
  void record() {
    // The callback gets changes only, so the loading state in place when listening starts is not
    // recorded.
    recording = container.listen(
        nodesLoadProvider, [this](const auto&, const AsyncValue<NodesLoadState>& next) { published.push_back(next); });
  }
  std::vector<AsyncValue<NodesLoadState>> published;
  // Declared after published, so it is destroyed first and the vector the callback writes to
  // outlives it.
  platform::ProviderSubscription recording;
};

TEST_F(NodesLoadTest, WithoutCacheTheListIsFetchedStoredAndShownFresh) {
  const NodesLoadResult list = sampleList();
  api->answers.answer(list);
  // Taken before the first read, so it is a lower bound for the load time checked below.
  const platform::UtcTime before = platform::utcNow();
  // With no cached list there is nothing to show yet, and the answer cannot arrive within this
  // same call.
  EXPECT_TRUE(load().isLoading());
  const auto state = settled();
  ASSERT_TRUE(state.loadedValue());
  const NodesLoadState value = *state.loadedValue();
  EXPECT_EQ(value.result(), list);
  EXPECT_FALSE(value.isFromCache());
  EXPECT_FALSE(value.lastError());
  ASSERT_TRUE(value.loadedAt());
  EXPECT_GE(*value.loadedAt(), before);
  // Stored before the state was published, with the same time.
  const platform::Json envelope = storedEnvelope(CacheKeys::nodes);
  ASSERT_TRUE(envelope.is_object());
  EXPECT_EQ(envelope["saved_at"], platform::toUtf8(platform::formatIso(*value.loadedAt())));
  EXPECT_EQ(decodeNodesLoadResult(envelope["data"]), list);

  // Both derived providers must follow the settled state: one gives the plain nodes, the other the
  // catalogue.
  EXPECT_EQ(platform::waitForTask(container.future(nodesProvider)), list.nodes);
  EXPECT_EQ(container.read(nodeCatalogV2Provider), list.catalog);
}

TEST_F(NodesLoadTest, AFirstLoadThatFailsIsAnErrorWithoutCatalogue) {
  api->answers.failWith(QStringLiteral("offline"));
  const auto state = settled();
  EXPECT_TRUE(state.hasError());
  EXPECT_FALSE(state.hasValue());
  // The derived providers treat the failure differently: the node list passes the error on, while
  // the catalogue below is merely absent.
  EXPECT_THROW(platform::waitForTask(container.future(nodesProvider)), std::exception);
  EXPECT_EQ(container.read(nodeCatalogV2Provider), std::nullopt);
  EXPECT_FALSE(stored(CacheKeys::nodes));
}

TEST_F(NodesLoadTest, TheCachedListIsShownAtOnceThenReplacedByTheFreshOne) {
  const NodesLoadResult cached = legacyList({"old-01"});
  seedNodes(cached);
  // A held answer waits for release(), which gives the test time to look at the cached state
  // before the fresh one replaces it.
  api->answers.answer(sampleList(), When::held);
  record();
  ASSERT_TRUE(spinUntil([&] { return load().hasValue(); }));
  const NodesLoadState shown = *load().loadedValue();
  EXPECT_EQ(shown.result(), cached);
  EXPECT_TRUE(shown.isFromCache());
  // The age shown is that of the stored list, not the time it was read.
  EXPECT_EQ(shown.loadedAt(), savedAt());
  EXPECT_EQ(container.read(nodeCatalogV2Provider), std::nullopt);  // a legacy list has none

  api->answers.release();
  const auto fresh = settled();
  EXPECT_EQ(fresh.loadedValue()->result(), sampleList());
  EXPECT_FALSE(fresh.loadedValue()->isFromCache());
  EXPECT_GT(*fresh.loadedValue()->loadedAt(), savedAt());
  EXPECT_EQ(container.read(nodeCatalogV2Provider), sampleList().catalog);
  EXPECT_EQ(decodeNodesLoadResult(storedEnvelope(CacheKeys::nodes)["data"]), sampleList());
  // With a cached list in hand, the change to the fresh one must not pass through a loading or
  // error state, which would take the list off the screen for a moment.
  for (const auto& s : published) EXPECT_FALSE(s.isLoading() || s.hasError());
}

// A restart asks the backend at once, beside the cache read; the cached list is still
// published first, however early the answer comes.
TEST_F(NodesLoadTest, ARestartRequestsBesideTheCacheReadAndShowsTheCachedListFirst) {
  const NodesLoadResult cached = legacyList({"old-01"});
  seedNodes(cached);
  api->answers.answer(sampleList(), When::now);
  // A second container stands for the restarted app. Its cache source stays shut until open(), so
  // the request can be seen to go out before the cache read finishes.
  testing::HeldRestore restart(*this);
  std::vector<AsyncValue<NodesLoadState>> states;
  const platform::ProviderSubscription listening = restart.container.listen(
      nodesLoadProvider, [&states](const auto&, const AsyncValue<NodesLoadState>& next) { states.push_back(next); });
  // Reaching one call while the source is shut proves that the request does not wait for the
  // cache.
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 1; }));
  EXPECT_TRUE(restart.container.read(nodesLoadProvider).isLoading());  // the cache read still waits

  restart.source.open();
  ASSERT_TRUE(spinUntil([&] {
    const auto s = restart.container.read(nodesLoadProvider);
    return s.loadedValue() && !s.loadedValue()->isFromCache();
  }));
  std::vector<NodesLoadState> values;
  for (const auto& s : states) {
    EXPECT_FALSE(s.hasError());
    // Only finished values are kept; states that are still loading say nothing about the order of
    // the two lists.
    if (s.loadedValue() && !s.isLoading()) values.push_back(*s.loadedValue());
  }
  // At least the cached and the fresh list, which also makes front() and back() valid below.
  ASSERT_GE(values.size(), 2u);
  EXPECT_EQ(values.front().result(), cached);
  EXPECT_TRUE(values.front().isFromCache());
  EXPECT_EQ(values.front().loadedAt(), savedAt());
  EXPECT_EQ(values.back().result(), sampleList());
  EXPECT_FALSE(values.back().isFromCache());
  // Everything before the last value must still be from the cache: once the fresh list is out, a
  // late cache read may not replace it.
  for (std::size_t i = 0; i + 1 < values.size(); ++i) EXPECT_TRUE(values[i].isFromCache()) << i;
  // The early request is the one whose answer is used; the cache read must not lead to a second.
  EXPECT_EQ(api->answers.calls(), 1);
  EXPECT_EQ(decodeNodesLoadResult(storedEnvelope(CacheKeys::nodes)["data"]), sampleList());
}

TEST_F(NodesLoadTest, AFailedRefreshKeepsTheListWithTheFailureTextUntilTheNextSuccess) {
  seedNodes(legacyList({"old-01"}));
  api->answers.failWith(QStringLiteral("offline"));
  const auto failed = settled();
  EXPECT_EQ(failed.loadedValue()->result(), legacyList({"old-01"}));
  EXPECT_TRUE(failed.loadedValue()->isFromCache());
  EXPECT_EQ(failed.loadedValue()->lastError(), kRefreshFailed);
  // A failed refresh leaves the load time at that of the list still shown.
  EXPECT_EQ(failed.loadedValue()->loadedAt(), savedAt());

  api->answers.answer(legacyList({"new-01"}), When::held);
  // The task is kept so that it can be awaited after the release; until then the notifier is in
  // the middle of its refresh.
  auto refreshing = container.notifier(nodesLoadProvider).refresh();
  // The failed revalidation was call 1, so call 2 shows that the refresh has reached its request
  // and the state can be inspected.
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 2; }));
  // Revalidating: from the cache, the failure text gone.
  ASSERT_TRUE(load().loadedValue());
  EXPECT_TRUE(load().loadedValue()->isFromCache());
  EXPECT_FALSE(load().loadedValue()->lastError());
  api->answers.release();
  platform::waitForTask(std::move(refreshing));
  EXPECT_EQ(load().loadedValue()->result(), legacyList({"new-01"}));
  EXPECT_FALSE(load().loadedValue()->lastError());
}

TEST_F(NodesLoadTest, AFailingCacheWriteCountsAsAFailedFetch) {
  // The answer itself arrives; only storing it fails. With no earlier list to fall back on, the
  // whole load ends in an error.
  credentials.preferences.setFailWrites(true);
  api->answers.answer(legacyList({"a"}));
  EXPECT_TRUE(settled().hasError());

  // Writes are allowed just long enough to seed the cache, then fail again for the provider's own
  // write.
  credentials.preferences.setFailWrites(false);
  seedNodes(legacyList({"old-01"}));
  credentials.preferences.setFailWrites(true);
  api->answers.answer(legacyList({"a"}));
  // The provider is in its error state from the first half; a rebuild makes it read the list
  // seeded since then.
  container.invalidate(nodesLoadProvider);
  const auto kept = settled();
  EXPECT_EQ(kept.loadedValue()->result(), legacyList({"old-01"}));
  // The fetched list is not shown, because a list that could not be stored is not published
  // either.
  EXPECT_EQ(kept.loadedValue()->lastError(), kRefreshFailed);
}

TEST_F(NodesLoadTest, RefreshSilentlyNeedsAValueWhileRefreshRunsWithoutOne) {
  api->answers.failWith(QStringLiteral("offline"));
  ASSERT_TRUE(settled().hasError());
  auto& notifier = container.notifier(nodesLoadProvider);
  platform::waitForTask(notifier.refreshSilently());
  // Still the single call of the first load: without a value the silent refresh returns before
  // asking the backend.
  EXPECT_EQ(api->answers.calls(), 1);

  api->answers.answer(legacyList({"a"}));
  // An explicit refresh starts from the error state and replaces it with a fresh value.
  platform::waitForTask(notifier.refresh());
  EXPECT_EQ(load().loadedValue()->result(), legacyList({"a"}));
  EXPECT_FALSE(load().loadedValue()->isFromCache());

  api->answers.answer(legacyList({"b"}));
  platform::waitForTask(notifier.refreshSilently());
  EXPECT_EQ(load().loadedValue()->result(), legacyList({"b"}));
}

// A refresh that started in one session and ends in another neither publishes nor stores.
struct SessionChange {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*change)(testing::NodesFixture&);
};
// Found by GoogleTest when it prints the parameter; otherwise a failure would show the struct's
// raw bytes.
void PrintTo(const SessionChange& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one NodesLoadTest already has.
class NodesSessionChange : public NodesLoadTest, public ::testing::WithParamInterface<SessionChange> {};

TEST_P(NodesSessionChange, ALateRefreshOfTheEndedSessionIsDropped) {
  credentials.signIn(QStringLiteral("tok-alice"));
  seedNodes(legacyList({"old-01"}));
  api->answers.answer(legacyList({"alice-01"}), When::held);
  record();
  // The request has to be under way before the session changes; otherwise it would belong to the
  // new session and its answer would be valid.
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 1; }));

  // Sign-out: the credential goes, then the wipe removes the cached list.
  GetParam().change(*this);
  // With the entry removed, a list found in the cache at the end can only have been written by the
  // late refresh.
  platform::waitForTask(cache.remove(QString::fromLatin1(CacheKeys::nodes)));
  api->answers.release();
  ASSERT_TRUE(work.waitUntilEnded());  // the late answer has been handled

  EXPECT_FALSE(stored(CacheKeys::nodes)) << "the ended session's list was stored again";
  const NodesLoadState shown = *load().loadedValue();
  EXPECT_EQ(shown.result(), legacyList({"old-01"}));  // the revalidating state, not alice's list
  EXPECT_TRUE(shown.isFromCache());
}

// Holds the shared worker until released, so a test decides when handed-over work runs.
class HeldWorker final {
 public:
  HeldWorker() {
    // The task blocks the worker on the gate, so later posts queue up behind it. A shared future
    // can be copied along with the closure, and it keeps the gate's state alive even if this
    // object goes first.
    platform::WorkerQueue::shared().post([gate = gate_.get_future().share()] { gate.wait(); });
  }
  // A failed ASSERT leaves the test early; without this release the shared worker would stay
  // blocked for the tests that follow.
  ~HeldWorker() { release(); }
  void release() {
    // Setting a promise twice throws, and a test that releases by hand is followed by the
    // destructor's release.
    if (!released_) gate_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> gate_;
  bool released_ = false;
};

// A list large enough to be encoded on the worker.
NodesLoadResult largeList() {
  NodesLoadResult result = legacyList({"big"});
  const NodeInfo first = result.nodes.first();
  // Starts at 1 because the list already holds the node "big"; with big-1 to big-199 that makes
  // 200 nodes. Apart from the id, they are copies of the first.
  for (int i = 1; i < 200; ++i) {
    NodeInfo node = first;
    node.id = QStringLiteral("big-%1").arg(i);
    result.nodes.append(node);
  }
  return result;
}

TEST_P(NodesSessionChange, ALargeListOfASessionThatEndsWhileTheWorkerEncodesItIsDropped) {
  credentials.signIn(QStringLiteral("tok-alice"));
  seedNodes(legacyList({"old-01"}));
  api->answers.answer(largeList());
  // Must hold the worker before the provider starts, or the encoding could be finished before the
  // session changes.
  HeldWorker worker;
  record();
  ASSERT_TRUE(spinUntil([&] { return platform::detail::handOversInFlight() > 0; }));  // queued behind the hold

  GetParam().change(*this);
  platform::waitForTask(cache.remove(QString::fromLatin1(CacheKeys::nodes)));
  worker.release();
  // First the worker hands its result back, then the provider's tasks run to their end. Checking
  // the cache before both are done could miss a late write.
  ASSERT_TRUE(spinUntil([&] { return platform::detail::handOversInFlight() == 0; }));
  ASSERT_TRUE(work.waitUntilEnded());  // the encoded list has been handled

  EXPECT_FALSE(stored(CacheKeys::nodes)) << "the ended session's list was stored again";
  EXPECT_EQ(load().loadedValue()->result(), legacyList({"old-01"}));
  // The list must not appear even briefly, so all recorded states are checked and not just the
  // final one.
  for (const auto& s : published) {
    if (const auto* v = s.valueOrNull()) EXPECT_NE(v->result(), largeList());
  }
}

// The three rows call for different checks: no credential at all, the same credential under a
// raised session version, and a credential that is present but belongs to someone else. Comparing
// credentials alone would miss the second, and testing for presence alone the third.
INSTANTIATE_TEST_SUITE_P(
    Table, NodesSessionChange,
    ::testing::Values(SessionChange{"credential_cleared", [](testing::NodesFixture& f) { f.credentials.signOut(); }},
                      SessionChange{
                          "session_version_raised",
                          [](testing::NodesFixture& f) { f.container.notifier(authSessionVersionProvider).bump(); }},
                      SessionChange{"other_credential",
                                    [](testing::NodesFixture& f) { f.credentials.signIn(QStringLiteral("tok-bob")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A large fresh list replacing a cached one: the list published and stored is the fresh one,
// and its unchanged nodes are the cached list's own data.
TEST_F(NodesLoadTest, ALargeFreshListIsStoredAsItIsAndSharesItsUnchangedNodes) {
  const NodesLoadResult cached = largeList();
  seedNodes(cached);
  NodesLoadResult fresh = largeList();
  // One changed node among 200: node 5 must come out new while its neighbour, node 4, is still the
  // cached one.
  fresh.nodes[5].name = QStringLiteral("新的名字");
  api->answers.answer(fresh, When::held);
  record();
  ASSERT_TRUE(spinUntil([&] { return load().hasValue(); }));
  // This copy keeps the cached list's data alive after the provider has moved on, so that buffers
  // can be compared below.
  const NodesLoadResult shown = load().loadedValue()->result();
  ASSERT_EQ(shown, cached);

  api->answers.release();
  const NodesLoadResult published = settled().loadedValue()->result();
  EXPECT_EQ(published, fresh);
  EXPECT_EQ(decodeNodesLoadResult(storedEnvelope(CacheKeys::nodes)["data"]), fresh);
  // The fresh list was built separately and had its own buffer for this id, so sharing shows that
  // the provider put the cached node in its place.
  EXPECT_TRUE(published.nodes.at(4).id.isSharedWith(shown.nodes.at(4).id));
  EXPECT_FALSE(published.nodes.at(5).name.isSharedWith(shown.nodes.at(5).name));
}

// An unchanged version-2 list: each of its three lists is the cached list's own, so the publish
// compares shared data.
TEST_F(NodesLoadTest, AnUnchangedLargeFreshListIsTheCachedListsOwnData) {
  const NodesLoadResult cached = testing::listOfAnswer(devstack::generatedLinesAnswer(100, 2));
  // 100 lines of 2 nodes give 200, so the list is well above this bound.
  ASSERT_GE(cached.nodes.size(), 64);
  seedNodes(cached);
  // Generated anew and not copied from cached, so the sharing found below cannot come from the
  // test itself.
  api->answers.answer(testing::listOfAnswer(devstack::generatedLinesAnswer(100, 2)), When::held);
  record();
  ASSERT_TRUE(spinUntil([&] { return load().hasValue(); }));
  const NodesLoadResult shown = load().loadedValue()->result();

  api->answers.release();
  const auto state = settled();
  ASSERT_FALSE(state.loadedValue()->isFromCache());
  const NodesLoadResult published = state.loadedValue()->result();
  EXPECT_EQ(published, cached);
  // Stronger than equal nodes: the list objects themselves share one buffer, which lets a
  // comparison finish without visiting the elements.
  EXPECT_TRUE(published.nodes.isSharedWith(shown.nodes));
  EXPECT_TRUE(published.v2->lines.isSharedWith(shown.v2->lines));
  EXPECT_TRUE(published.catalog->items.isSharedWith(shown.catalog->items));
  EXPECT_EQ(decodeNodesLoadResult(storedEnvelope(CacheKeys::nodes)["data"]), cached);
}

TEST_F(NodesLoadTest, AFirstLoadOfTheEndedSessionIsNotStoredAndTheReloadIs) {
  credentials.signIn(QStringLiteral("tok-alice"));
  // Held answers are handed out in the order scripted: alice's load takes the first, the reload
  // after sign-out the second, and release() lets them go in that order.
  api->answers.answer(legacyList({"alice-01"}), When::held);
  api->answers.answer(legacyList({"public-01"}), When::held);
  record();
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 1; }));

  credentials.signOut();
  accountRefresh();
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 2; }));
  // The ended session's load is not cancelled; it runs on beside the reload, and its answer has to
  // be dropped when it comes.
  ASSERT_EQ(work.running(), 2u);  // alice's load and the reload, both waiting for their answers
  api->answers.release();         // alice's late answer
  // Her load has handled it, and what its end queued has run.
  ASSERT_TRUE(work.waitUntilOnly(1));
  // Checked while the reload is still held, so an entry found here could only be alice's.
  EXPECT_FALSE(stored(CacheKeys::nodes));
  api->answers.release();
  const auto state = settled();
  EXPECT_EQ(state.loadedValue()->result(), legacyList({"public-01"}));
  EXPECT_EQ(decodeNodesLoadResult(storedEnvelope(CacheKeys::nodes)["data"]), legacyList({"public-01"}));
  for (const auto& s : published) {
    if (const auto* v = s.valueOrNull()) EXPECT_NE(v->result(), legacyList({"alice-01"}));
  }
}

TEST_F(NodesLoadTest, AnAccountRefreshRebuildsFromTheCacheAndRevalidates) {
  api->answers.answer(legacyList({"a"}));
  record();
  // Settling here also puts list a in the cache, which the rebuild below depends on.
  ASSERT_EQ(settled().loadedValue()->result(), legacyList({"a"}));
  api->answers.answer(legacyList({"b"}), When::held);
  credentials.signIn(QStringLiteral("tok"));
  accountRefresh();
  // The request starts beside the cache read; the stored list shows while the answer is held.
  ASSERT_TRUE(spinUntil([&] {
    // One copy of the state serves the whole check, since valueOrNull points into it. Both
    // conditions must hold together: the second request is out and the cached list is showing.
    const auto current = load();
    const auto* shown = current.valueOrNull();
    return api->answers.calls() == 2 && shown != nullptr && shown->isFromCache();
  }));
  EXPECT_EQ(load().valueOrNull()->result(), legacyList({"a"}));
  api->answers.release();
  EXPECT_EQ(settled().loadedValue()->result(), legacyList({"b"}));
}

// The real client over HTTPS against the backend simulator.
class NodesOverHttpsTest : public NodesLoadTest {
 protected:
  NodesOverHttpsTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    // The standard limits: no request here is meant to time out.
    const ApiTimeouts timeouts;
    auto service = std::make_shared<ApiService>(
        ApiService::buildHttpClient(sim.origin(), sim.clientConfiguration(), timeouts.client), credentials.tokens,
        timeouts);
    // Tokens and cache are those of the scripted fixture, so signIn, seedNodes and storedEnvelope
    // work on this container too; only the node API is the real one.
    https.overrideWithValue(authTokenStoreProvider, &credentials.tokens);
    https.overrideWithValue(localCacheStoreProvider, &cache);
    https.overrideWithValue(nodeApiProvider, std::make_shared<NodeApi>(service));
  }
  AsyncValue<NodesLoadState> httpsSettled() {
    // The same rule for being settled as in settled(), applied to the HTTPS container.
    EXPECT_TRUE(spinUntil([&] {
      const auto s = https.read(nodesLoadProvider);
      return s.hasError() || (s.loadedValue() && (!s.loadedValue()->isFromCache() || s.loadedValue()->lastError()));
    }));
    return https.read(nodesLoadProvider);
  }

  // Declared before the container, so the simulator is still there while the container and the
  // client it holds are destroyed.
  devstack::BackendSimulator sim;
  platform::ProviderContainer https;
};

TEST_F(NodesOverHttpsTest, CachedAtOnceRevalidatedAndKeptWithTheFailureText) {
  seedNodes(legacyList({"old-01"}));
  credentials.signIn(QStringLiteral("tok-https"));
  (void)https.read(nodesLoadProvider);
  ASSERT_TRUE(spinUntil([&] { return https.read(nodesLoadProvider).hasValue(); }));
  EXPECT_EQ(https.read(nodesLoadProvider).valueOrNull()->result(), legacyList({"old-01"}));

  const auto fresh = httpsSettled();
  ASSERT_TRUE(fresh.loadedValue());
  EXPECT_TRUE(fresh.loadedValue()->result().usedV2);
  EXPECT_EQ(fresh.loadedValue()->result().nodes.first().id, "hk-01");
  EXPECT_FALSE(fresh.loadedValue()->isFromCache());
  ASSERT_TRUE(https.read(nodeCatalogV2Provider));
  // Shows that the credential set through the fixture reaches the wire by way of the shared token
  // store.
  EXPECT_EQ(sim.requests().last().header("Authorization"), QByteArray("Bearer tok-https"));
  const NodesLoadResult served = fresh.loadedValue()->result();
  EXPECT_EQ(decodeNodesLoadResult(storedEnvelope(CacheKeys::nodes)["data"]), served);

  // Both lists fail: the fresh list stays, from the cache, with the failure text.
  sim.setFault(QString::fromLatin1(devstack::VpnArea::kNodesV2), devstack::serverError(502));
  // With both routes failing, neither list can stand in for the other, and the refresh as a whole
  // has to fail.
  sim.setFault(QString::fromLatin1(devstack::VpnArea::kNodesLegacy), devstack::serverError(503));
  platform::waitForTask(https.notifier(nodesLoadProvider).refresh(), 10s);
  const NodesLoadState kept = *https.read(nodesLoadProvider).loadedValue();
  EXPECT_EQ(kept.result(), served);
  // The list came from the network moments ago, yet it counts as cached now: after a failed
  // refresh it is no longer confirmed as current.
  EXPECT_TRUE(kept.isFromCache());
  EXPECT_EQ(kept.lastError(), kRefreshFailed);
  EXPECT_EQ(kept.loadedAt(), fresh.loadedValue()->loadedAt());

  sim.clearFaults();
  platform::waitForTask(https.notifier(nodesLoadProvider).refresh(), 10s);
  // One successful refresh clears both marks of the failure, the text and the cached flag.
  EXPECT_FALSE(https.read(nodesLoadProvider).loadedValue()->lastError());
  EXPECT_FALSE(https.read(nodesLoadProvider).loadedValue()->isFromCache());
}

TEST_F(NodesOverHttpsTest, AFirstStartWithoutNetworkIsAnError) {
  // The connection closes without an HTTP status, unlike the 502 and 503 above. With nothing
  // cached there is no list to keep, so the state is an error.
  sim.setFault(QString::fromLatin1(devstack::VpnArea::kNodesV2), devstack::closeWithoutAnswer());
  sim.setFault(QString::fromLatin1(devstack::VpnArea::kNodesLegacy), devstack::closeWithoutAnswer());
  const auto state = httpsSettled();
  EXPECT_TRUE(state.hasError());
  EXPECT_EQ(https.read(nodeCatalogV2Provider), std::nullopt);
  EXPECT_FALSE(stored(CacheKeys::nodes));
}

}  // namespace
}  // namespace brisvale
