// The current user, the membership and the account profile: shown from the cache at once,
// revalidated over real HTTPS, kept with a failure text when the network fails, placeholders
// when signed out or when the server ends the session, and late results of an earlier session
// dropped.

#include <gtest/gtest.h>

#include <QString>

#include "account_provider_fixture.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/core/utc_time.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;
using platform::waitForTask;
using platform::testing::TestResponse;
using testing::spinUntil;
using namespace std::chrono_literals;

// The fixture is signed in with this token; tests that change the account use another one, so the
// stored credential tells whose session it is.
const QString kToken = QStringLiteral("tok-alice");
const char* kAliceJson = R"({"user": {"id": "1", "display_name": "Alice", "email": "alice@example.com"}})";
const char* kBillingJson =
    R"({"status": "active", "plan_code": "public_1m", "can_connect": true, "device_limit": 3, "active_device_count": 1})";
// Kept to the microsecond so that the tests notice a save time rounded on its way through the
// cache.
const char* kSavedAt = "2026-06-01T08:00:00.123456Z";

// The name differs from the "Alice" of the server's answer, so a test can tell from the value
// alone where it came from.
UserInfo cachedAlice() {
  UserInfo user;
  user.id = "1";
  user.displayName = "Alice (cached)";
  user.authStatus = AuthStatus::authenticated;
  return user;
}

class AccountNotifiersTest : public testing::AccountProviderFixture {
 protected:
  // Signs in before a provider is first read; tests of the signed-out state undo it themselves.
  AccountNotifiersTest() { credentials.signIn(kToken); }

  // Waits for the end of a load and not for its first value. A cached value without a failure text
  // is still being revalidated, so it does not count; an error, a fresh value, or a cached value
  // with its text does. Reading the provider also starts the load.
  template <typename P>
  auto settled(const P& provider) {
    // The error is tested first because an errored state may hold no value to dereference. A
    // timeout is reported, but the state is returned all the same.
    EXPECT_TRUE(spinUntil([&] {
      const auto state = container.read(provider);
      return !state.isLoading() &&
             (state.hasError() || !state.valueOrNull()->isFromCache() || state.valueOrNull()->lastError());
    }));
    return container.read(provider);
  }
};

TEST_F(AccountNotifiersTest, CachedUserIsShownAtOnceAndRevalidated) {
  seedCache(CacheKeys::user, encodeUserInfo(cachedAlice()), kSavedAt);
  server.route("GET", "/api/me", TestResponse::json(200, parseJson(kAliceJson)));
  // Recording begins before the first read; otherwise the cached value could pass unseen.
  auto published = record(currentUserProvider);
  // A lower bound for the save time of the fresh value, taken before the request can start.
  const auto before = platform::utcNow();
  (void)container.read(currentUserProvider);

  const auto state = settled(currentUserProvider);
  // At least the cached value and the fresh one; states in between are allowed.
  ASSERT_GE(published->states.size(), 2u);
  const auto& first = *published->states.front().valueOrNull();
  // The first state published already holds the cached user, so nothing empty is shown before it.
  EXPECT_EQ(first.data(), cachedAlice());
  EXPECT_TRUE(first.isFromCache());
  // The time comes from the cache entry, not from the moment of reading.
  EXPECT_EQ(first.savedAt(), platform::parseIso(u"2026-06-01T08:00:00.123456Z"));

  const auto fresh = *state.loadedValue();
  EXPECT_EQ(fresh.data().displayName, "Alice");
  EXPECT_FALSE(fresh.isFromCache());
  EXPECT_GE(*fresh.savedAt(), before);
  EXPECT_EQ(fresh.lastError(), std::nullopt);
  // The fresh user replaced the cache.
  const auto stored = platform::parseJson(cacheText(CacheKeys::user)->toStdString());
  // Read from the raw cache text, so the check does not lean on the provider under test.
  EXPECT_EQ(stored["data"]["display_name"], "Alice");
  // One read and one revalidation make a single request; the repeated reads in settled add none.
  EXPECT_EQ(server.requestsTo("GET", "/api/me").size(), 1);
}

// Covers two kinds of failure, an empty 503 and a connection closed without an answer. The user
// and the membership each have their own text.
TEST_F(AccountNotifiersTest, FailedRevalidationKeepsTheCachedValueWithItsText) {
  seedCache(CacheKeys::user, encodeUserInfo(cachedAlice()), kSavedAt);
  seedCache(CacheKeys::membership, encodeMembershipInfo(BillingMembershipParser::fromJson(parseJson(kBillingJson))),
            kSavedAt);
  server.route("GET", "/api/me", TestResponse::empty(503));
  server.route("GET", "/api/billing/membership", TestResponse::closeWithoutAnswer());
  // The membership has a second address that is asked when the first fails, so both must fail for
  // the cached value to remain.
  server.route("GET", "/api/membership", TestResponse::empty(503));

  const auto user = *settled(currentUserProvider).loadedValue();
  EXPECT_EQ(user.data(), cachedAlice());
  EXPECT_TRUE(user.isFromCache());
  // The failed attempt leaves the old save time, so the age shown stays true.
  EXPECT_EQ(user.savedAt(), platform::parseIso(u"2026-06-01T08:00:00.123456Z"));
  EXPECT_EQ(user.lastError(), "网络异常，已显示上次账户数据");

  const auto membership = *settled(membershipInfoProvider).loadedValue();
  EXPECT_EQ(membership.data().planName, "public_1m");
  EXPECT_EQ(membership.lastError(), "网络异常，已显示上次会员状态");

  // The network is back: a refresh gives the fresh value without the text.
  server.route("GET", "/api/me", TestResponse::json(200, parseJson(kAliceJson)));
  // The refresh is awaited, so the state can be read directly afterwards without settled.
  waitForTask(container.notifier(currentUserProvider).refresh());
  const auto fresh = *container.read(currentUserProvider).loadedValue();
  EXPECT_EQ(fresh.data().displayName, "Alice");
  EXPECT_FALSE(fresh.isFromCache());
  EXPECT_EQ(fresh.lastError(), std::nullopt);
}

// With nothing cached there is no value to attach a text to, so the failure itself becomes the
// state.
TEST_F(AccountNotifiersTest, WithoutCacheAFailedLoadIsAnErrorUntilARefreshSucceeds) {
  server.route("GET", "/api/me", TestResponse::json(500, parseJson(R"({"error": "boom"})")));
  const auto failed = settled(currentUserProvider);
  ASSERT_TRUE(failed.hasError());
  // Rethrown to check its type and its message, which is the server's own error field. An
  // exception of another type would leave the try block and fail the test.
  try {
    std::rethrow_exception(failed.error());
  } catch (const MembershipApiException& e) {
    EXPECT_EQ(e.message(), "boom");
  }
  // A failed answer must not leave an entry that a later start would show as data.
  EXPECT_FALSE(cacheText(CacheKeys::user).has_value());

  auto& notifier = container.notifier(currentUserProvider);
  waitForTask(notifier.refreshSilently());  // holds no value: nothing is asked
  // Still the one request of the failed load, so the silent refresh has sent nothing.
  EXPECT_EQ(server.requestsTo("GET", "/api/me").size(), 1);

  server.route("GET", "/api/me", TestResponse::json(200, parseJson(kAliceJson)));
  // The explicit refresh, unlike the silent one, also works from an error and fills the cache.
  waitForTask(notifier.refresh());
  EXPECT_EQ(container.read(currentUserProvider).loadedValue()->data().displayName, "Alice");
  EXPECT_TRUE(cacheText(CacheKeys::user).has_value());
}

TEST_F(AccountNotifiersTest, SignedOutShowsThePlaceholdersWithoutAsking) {
  // Takes back the fixture's sign-in before anything is read.
  credentials.signOut();
  EXPECT_EQ(waitForTask(container.future(currentUserProvider)), CachedLoadState<UserInfo>(UserInfo::guest(), false));
  const auto membership = waitForTask(container.future(membershipInfoProvider));
  EXPECT_EQ(membership, CachedLoadState<MembershipInfo>(MembershipInfo::signedOut(), false));
  // The fields are spelled out because comparing with signedOut() alone would also hold if its
  // contents changed.
  const MembershipInfo& m = membership.data();
  EXPECT_EQ(m.status, MembershipStatus::none);
  EXPECT_EQ(m.planName, "登录后查看会员状态");
  EXPECT_EQ(m.deviceLimit, 1);
  EXPECT_EQ(m.deviceUsed, 0);
  EXPECT_FALSE(m.canConnect);
  EXPECT_EQ(m.dataSource, MembershipDataSource::legacy);
  EXPECT_EQ(membership.savedAt(), std::nullopt);
  const auto profile = waitForTask(container.future(accountProfileProvider));
  EXPECT_EQ(profile.data(), (AccountProfileSnapshot{UserInfo::guest(), MembershipInfo::signedOut()}));
  // None of the three providers has asked the server, which would have no credential to go by.
  EXPECT_TRUE(server.requests().isEmpty());
}

// The server's refusal ends the session from inside a fetch. The credential and all three caches
// go, although only the membership was asked for.
TEST_F(AccountNotifiersTest, AnEndedSessionClearsTheCredentialAndCachesWithoutANewVersion) {
  seedCache(CacheKeys::user, encodeUserInfo(cachedAlice()), kSavedAt);
  // An entry that is only there to be removed; its empty parts are not read by this test.
  seedCache(CacheKeys::profile, parseJson(R"({"user": {}, "membership": {}})"), kSavedAt);
  server.route("GET", "/api/billing/membership",
               TestResponse::json(401, parseJson(R"({"error": "expired", "code": "err_invalid_token"})")));
  // Taken before the fetch, to show at the end that ending a session this way does not raise the
  // version.
  const int version = sessionVersion();
  // Read as true first, so that the false below is a change and not a provider that was never
  // signed in.
  ASSERT_TRUE(waitForTask(container.future(isLoggedInProvider)));

  const auto state = waitForTask(container.future(membershipInfoProvider));
  // A value and not an error: the ended session has its own placeholder, distinct from the
  // signed-out one that follows the next refresh.
  EXPECT_EQ(state.data(), MembershipInfo::sessionEnded());
  EXPECT_FALSE(waitForTask(container.future(isLoggedInProvider)));  // follows without a new version
  EXPECT_EQ(state.data().planName, "登录已失效");
  EXPECT_FALSE(state.isFromCache());
  EXPECT_EQ(credentials.stored(), std::nullopt);
  for (const char* key : {CacheKeys::user, CacheKeys::membership, CacheKeys::profile}) {
    EXPECT_FALSE(cacheText(key).has_value()) << key;
  }
  EXPECT_EQ(sessionVersion(), version);
  // A refusal for an invalid token is final; unlike a plain failure it does not lead on to the
  // second address.
  EXPECT_TRUE(server.requestsTo("GET", "/api/membership").isEmpty());

  // The next refresh finds no credential: the signed-out value.
  waitForTask(container.notifier(membershipInfoProvider).refresh());
  EXPECT_EQ(container.read(membershipInfoProvider).loadedValue()->data(), MembershipInfo::signedOut());
}

// Here the cached user is shown first and the refusal comes with the revalidation. The status is
// 403 with another code, yet it ends the session too, so the cached value is replaced and not kept
// with a text.
TEST_F(AccountNotifiersTest, AnEndedSessionOnRevalidationShowsTheGuest) {
  seedCache(CacheKeys::user, encodeUserInfo(cachedAlice()), kSavedAt);
  server.route("GET", "/api/me", TestResponse::json(403, parseJson(R"({"code": "err_auth_required"})")));
  const auto state = *settled(currentUserProvider).loadedValue();
  EXPECT_EQ(state.data(), UserInfo::guest());
  EXPECT_FALSE(state.isFromCache());
  EXPECT_EQ(credentials.stored(), std::nullopt);
  EXPECT_FALSE(cacheText(CacheKeys::user).has_value());
}

// One fetch of the profile also fills the entries of the user and the membership, so the three
// caches agree.
TEST_F(AccountNotifiersTest, ProfileFetchWritesThreeEnvelopesWithOneSaveTime) {
  server.route("GET", "/api/me", TestResponse::json(200, parseJson(kAliceJson)));
  server.route("GET", "/api/billing/membership", TestResponse::json(200, parseJson(kBillingJson)));
  const auto profile = waitForTask(container.future(accountProfileProvider));
  EXPECT_EQ(profile.data().user.displayName, "Alice");
  EXPECT_EQ(profile.data().membership.deviceUsageLabel(), "已绑定 1 / 3 台设备");
  EXPECT_FALSE(profile.isFromCache());

  std::optional<Json> savedAt;
  for (const char* key : {CacheKeys::user, CacheKeys::membership, CacheKeys::profile}) {
    ASSERT_TRUE(cacheText(key).has_value()) << key;
    const Json stored = parseJson(cacheText(key)->toStdString());
    // The first entry sets the time that the other two must repeat exactly.
    if (!savedAt) savedAt = stored["saved_at"];
    EXPECT_EQ(stored["saved_at"], *savedAt) << key;
  }
  // The stored time and the published one are the same instant, so reading it back from the cache
  // would show no difference.
  EXPECT_EQ(platform::parseIso(platform::fromUtf8(savedAt->get<std::string>())), profile.savedAt());
  // Both requests were under way together (two connections).
  EXPECT_EQ(server.requests().size(), 2);
}

// Everything fails, so the error has to be chosen: the user's wins over both membership addresses,
// whichever answer arrives first.
TEST_F(AccountNotifiersTest, ProfileFailsWithTheFirstFailure) {
  server.route("GET", "/api/me", TestResponse::json(500, parseJson(R"({"error": "me down"})")));
  server.route("GET", "/api/billing/membership", TestResponse::json(500, parseJson(R"({"error": "billing down"})")));
  server.route("GET", "/api/membership", TestResponse::json(500, parseJson(R"({"error": "legacy down"})")));
  const auto state = settled(accountProfileProvider);
  ASSERT_TRUE(state.hasError());
  try {
    std::rethrow_exception(state.error());
  } catch (const MembershipApiException& e) {
    EXPECT_EQ(e.message(), "me down");  // the user's request was started first
  }
  // Neither half could be loaded, so no profile is written.
  EXPECT_FALSE(cacheText(CacheKeys::profile).has_value());
}

// A slow answer: the body arrives in pieces for about half a second, long enough to change the
// session while the request is under way.
TestResponse slow(int status, const char* body) {
  return TestResponse::json(status, parseJson(body)).trickled(4, 30ms);
}

// The dangerous order is request, sign-out, answer: without a check of the session the late answer
// would put Alice back into the cache and on the screen.
TEST_F(AccountNotifiersTest, AFetchOfAnEndedSessionNeitherPublishesNorWritesTheCache) {
  server.route("GET", "/api/me", slow(200, kAliceJson));
  auto published = record(currentUserProvider);
  (void)container.read(currentUserProvider);
  // The request must have reached the server before the session changes; otherwise the test would
  // not have an old fetch to drop.
  ASSERT_TRUE(server.waitForRequests(1));

  // Sign-out while the answer is under way: credential, caches, new session version.
  credentials.signOut();
  // The caches are emptied before the version rises, so the new session's load cannot pick up the
  // old user.
  waitForTask(clearAccountCaches(cache));
  bumpSession();
  ASSERT_TRUE(work.waitUntilEnded());  // the old fetch's answer has come and been dropped

  // The sign-out had emptied this entry, so a user found here could only have been written by the
  // old fetch.
  EXPECT_FALSE(cacheText(CacheKeys::user).has_value());
  EXPECT_EQ(container.read(currentUserProvider).loadedValue(), CachedLoadState<UserInfo>(UserInfo::guest(), false));
  // The final state alone would miss a brief appearance, so each recorded state is checked.
  for (const auto& state : published->states) {
    if (const auto* value = state.valueOrNull()) EXPECT_NE(value->data().displayName, "Alice");
  }
}

// The same 401 that ends a session must do nothing when it belongs to a session already replaced;
// acting on it would sign Bob out.
TEST_F(AccountNotifiersTest, ALate401DoesNotClearANewSignInsCredential) {
  server.route("GET", "/api/billing/membership", slow(401, R"({"error": "expired", "code": "err_invalid_token"})"));
  (void)container.read(membershipInfoProvider);
  // Makes sure that the old request has got the slow 401 before the route is changed for the new
  // session.
  ASSERT_TRUE(server.waitForRequests(1));

  // Another sign-in completes before the old request's 401 arrives.
  server.route("GET", "/api/billing/membership", TestResponse::json(200, parseJson(kBillingJson)));
  credentials.signIn(QStringLiteral("tok-bob"));
  bumpSession();
  auto screen = container.listen(membershipInfoProvider, [](const auto&, const auto&) {});
  // Both fetches have ended: the new session's, and the old one with its late 401.
  ASSERT_TRUE(work.waitUntilEnded());

  // An unchecked 401 would have removed this credential, as it does when the session is still the
  // current one.
  EXPECT_EQ(credentials.stored(), "tok-bob");
  const auto state = container.read(membershipInfoProvider).loadedValue();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->data().planName, "public_1m");
  // The new session's entry survives too; clearing the caches is the other half of what a 401
  // does.
  EXPECT_TRUE(cacheText(CacheKeys::membership).has_value());
}

// Two loads overlap here, the reload after the new version and the explicit refresh, and both
// fail. The value on the screen must survive either order of their ends.
TEST_F(AccountNotifiersTest, ARefreshDuringAReloadKeepsTheShownValueOnFailure) {
  server.route("GET", "/api/me", TestResponse::json(200, parseJson(kAliceJson)));
  // Keeps the provider in use throughout, as a visible page would, so its value is there when the
  // reload begins.
  auto screen = container.listen(currentUserProvider, [](const auto&, const auto&) {});
  const auto shown = waitForTask(container.future(currentUserProvider));
  ASSERT_EQ(shown.data().displayName, "Alice");

  // The same account refreshed (as the account hub does): a new session version reloads the
  // user while an explicit refresh runs, and the network is down.
  server.route("GET", "/api/me", TestResponse::empty(503));
  waitForTask(cache.remove(QString::fromLatin1(CacheKeys::user)));  // the reload finds no cache
  bumpSession();
  // Checks the starting point: the reload is under way and has not ended before the refresh is
  // called.
  ASSERT_TRUE(container.read(currentUserProvider).isRefreshing());
  waitForTask(container.notifier(currentUserProvider).refresh());
  ASSERT_TRUE(work.waitUntilEnded());  // the reload has ended as well

  const auto state = container.read(currentUserProvider);
  ASSERT_TRUE(state.loadedValue().has_value()) << state.errorText().toStdString();
  EXPECT_EQ(state.loadedValue()->data().displayName, "Alice");
  // The value was loaded from the server and its cache entry is gone; once kept after a failure it
  // is marked as from the cache and carries the text.
  EXPECT_TRUE(state.loadedValue()->isFromCache());
  EXPECT_EQ(state.loadedValue()->lastError(), "网络异常，已显示上次账户数据");
}

// The counterpart of the test before: the failure is the same, but the account has changed, so
// keeping the shown value would present Alice's data to Bob.
TEST_F(AccountNotifiersTest, AValueOfAnotherAccountIsNotKeptByARefresh) {
  server.route("GET", "/api/me", TestResponse::json(200, parseJson(kAliceJson)));
  auto screen = container.listen(currentUserProvider, [](const auto&, const auto&) {});
  ASSERT_EQ(waitForTask(container.future(currentUserProvider)).data().displayName, "Alice");

  // Bob signs in; his user cannot be loaded.
  server.route("GET", "/api/me", TestResponse::empty(503));
  // Emptied as at a real change of account, so Alice could only come from the value held in
  // memory.
  waitForTask(clearAccountCaches(cache));
  credentials.signIn(QStringLiteral("tok-bob"));
  bumpSession();
  waitForTask(container.notifier(currentUserProvider).refresh());
  ASSERT_TRUE(work.waitUntilEnded());  // the reload of the new session has ended as well
  const auto state = container.read(currentUserProvider);
  // A former value may still be reachable beside the error, so only one that also counts as loaded
  // is checked for the name.
  if (const auto* value = state.valueOrNull(); value && state.loadedValue()) {
    EXPECT_NE(value->data().displayName, "Alice");
  }
  // With nothing of Bob's to show, the failure is the state, as in the case without a cache.
  EXPECT_TRUE(state.hasError());
}

}  // namespace
}  // namespace brisvale
