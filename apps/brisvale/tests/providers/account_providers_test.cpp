// The account-bound providers loaded once per session version, over real HTTPS.

#include <gtest/gtest.h>

#include <QString>

#include "account_provider_fixture.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/http/testing/gtest_support.h"

namespace brisvale {
namespace {

using platform::parseJson;
using platform::waitForTask;
using platform::testing::TestResponse;
using namespace std::chrono_literals;

const QString kToken = QStringLiteral("tok-alice");

// The base fixture has built its container and overrides by the time this constructor runs, and no
// provider has been read yet. So the first read in a test body finds tok-alice, unless the test
// signs out first.
class AccountProvidersTest : public testing::AccountProviderFixture {
 protected:
  AccountProvidersTest() { credentials.signIn(kToken); }

  // The same placeholder envelope goes under all three keys, because the tests only ask whether
  // the entries survive, not what they hold.
  void seedAccountCaches() {
    for (const char* key : {CacheKeys::user, CacheKeys::membership, CacheKeys::profile}) {
      seedCache(key, parseJson(R"({"user": {}, "membership": {}})"), "2026-06-01T00:00:00.000Z");
    }
  }
  bool accountCachesPresent() {
    return cacheText(CacheKeys::user) && cacheText(CacheKeys::membership) && cacheText(CacheKeys::profile);
  }
};

// The rows pin two independent ways for an error to end the session. Status 401 is enough with
// another code or with none, and the codes err_invalid_token and err_auth_required are enough
// under another status or without one. Codes are matched by exact case, so ERR_INVALID_TOKEN with
// 400 does not count, and an error with neither status nor code leaves the session alone.
TEST(AuthInvalidTest, Table) {
  using E = MembershipApiException;
  const std::pair<E, bool> cases[] = {
      {E("x", QStringLiteral("err_other"), 401), true},
      {E("x", std::nullopt, 401), true},
      {E("x", QStringLiteral("err_invalid_token")), true},
      {E("x", QStringLiteral("err_auth_required"), 403), true},
      {E("x", QStringLiteral("err_invalid_token"), 500), true},
      {E("x", QStringLiteral("err_other"), 403), false},
      {E("x", std::nullopt, 500), false},
      {E("x"), false},
      {E("x", QStringLiteral("ERR_INVALID_TOKEN"), 400), false},
  };
  for (const auto& [error, ended] : cases)
    EXPECT_EQ(detail::isAuthInvalid(error), ended) << error.toString().toStdString();
}

// The provider keeps its loaded answer, so removing the credential alone does not change it. Code
// that signs out must also bump the version for this value to be built again.
TEST_F(AccountProvidersTest, SignedInFollowsTheSessionVersion) {
  EXPECT_TRUE(waitForTask(container.future(isLoggedInProvider)));
  credentials.signOut();
  EXPECT_TRUE(waitForTask(container.future(isLoggedInProvider)));  // kept until the version changes
  bumpSession();
  EXPECT_FALSE(waitForTask(container.future(isLoggedInProvider)));
}

TEST_F(AccountProvidersTest, DeviceList) {
  server.route("GET", "/api/devices", TestResponse::json(200, parseJson(R"({"devices": [
      {"id": "7", "device_id": "prod-windows-test-device", "device_name": "This PC"},
      {"id": "8", "device_id": "phone", "revoked_at": "2026-06-01T00:00:00Z"}], "remaining_unbind_count": 2})")));
  const DeviceListSnapshot snapshot = waitForTask(container.future(deviceListProvider));
  // Two devices are sent and one comes back: the entry with a revoked_at is left out.
  ASSERT_EQ(snapshot.devices.size(), 1);
  // The answer carries no such flag. It comes from matching device_id with the fixture's
  // kDeviceId, which currentDeviceIdProvider supplies.
  EXPECT_TRUE(snapshot.devices[0].isCurrent);
  EXPECT_EQ(snapshot.remainingUnbindCount, 2);
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer " + kToken.toUtf8());

  server.route("GET", "/api/devices", TestResponse::empty(500));
  // The session version has not changed, so without this the loaded list would be returned and the
  // new route never asked.
  container.invalidate(deviceListProvider);
  // A plain server failure reaches the caller as an exception, whereas an ended session gives an
  // empty snapshot, as the next test shows.
  EXPECT_THROW(waitForTask(container.future(deviceListProvider)), MembershipApiException);

  server.clearLog();
  // The credential goes before the bump, so the build for the new version finds none and answers
  // with an empty snapshot without asking the server.
  credentials.signOut();
  bumpSession();
  EXPECT_EQ(waitForTask(container.future(deviceListProvider)), DeviceListSnapshot{});
  EXPECT_TRUE(server.requests().isEmpty());
}

// The status here is 400, so it is the code in the body that marks the session as ended. The
// provider then drops the credential and returns an empty snapshot, but leaves the cached account
// data and the session version as they were.
TEST_F(AccountProvidersTest, AnEndedSessionInTheDeviceListClearsOnlyTheCredential) {
  seedAccountCaches();
  server.route("GET", "/api/devices", TestResponse::json(400, parseJson(R"({"code": "err_invalid_token"})")));
  const int version = sessionVersion();
  // Loads the sign-in state as true beforehand. The false at the end then shows that the provider
  // was made to load again, since a missing credential alone would have left the kept value in
  // place.
  ASSERT_TRUE(waitForTask(container.future(isLoggedInProvider)));
  EXPECT_EQ(waitForTask(container.future(deviceListProvider)), DeviceListSnapshot{});
  EXPECT_EQ(credentials.stored(), std::nullopt);
  EXPECT_TRUE(accountCachesPresent());
  EXPECT_EQ(sessionVersion(), version);
  // The sign-in state follows without a new session version.
  EXPECT_FALSE(waitForTask(container.future(isLoggedInProvider)));
}

// Errors of the account client all become an empty summary here, but only the 401 row also costs
// the credential. The 403 row has a code that does not end a session, so the user stays signed in.
TEST_F(AccountProvidersTest, InvitationSummary) {
  struct Case {
    const char* name;
    TestResponse answer;
    bool credentialKept;
  };
  const Case cases[] = {
      {"server error", TestResponse::json(500, parseJson(R"({"error": "down"})")), true},
      {"forbidden", TestResponse::json(403, parseJson(R"({"code": "err_not_allowed"})")), true},
      {"ended session", TestResponse::json(401, parseJson(R"({"code": "err_x"})")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one container and one credential store, so each starts by restoring what an
    // earlier row may have removed.
    credentials.signIn(kToken);
    seedAccountCaches();
    server.route("GET", "/api/invite/profile", c.answer);
    // Both providers would otherwise return the previous row's value, because signing in does not
    // bump the session version.
    container.invalidate(inviteProfileSummaryProvider);
    container.invalidate(isLoggedInProvider);
    ASSERT_TRUE(waitForTask(container.future(isLoggedInProvider)));
    EXPECT_EQ(waitForTask(container.future(inviteProfileSummaryProvider)), std::nullopt);
    EXPECT_EQ(credentials.stored().has_value(), c.credentialKept);
    EXPECT_EQ(waitForTask(container.future(isLoggedInProvider)), c.credentialKept);
    EXPECT_TRUE(accountCachesPresent());
  }
  credentials.signIn(kToken);
  server.route("GET", "/api/invite/profile", TestResponse::json(200, parseJson(R"({"invite_code": "AB12"})")));
  container.invalidate(inviteProfileSummaryProvider);
  EXPECT_EQ(waitForTask(container.future(inviteProfileSummaryProvider))->inviteCode, "AB12");

  // Not an account-client error: the provider's error.
  server.route("GET", "/api/invite/profile", TestResponse::json(200, parseJson("[]")));
  // An array where an object is expected raises JsonTypeError, which the provider lets through
  // instead of turning it into an empty summary.
  container.invalidate(inviteProfileSummaryProvider);
  EXPECT_THROW(waitForTask(container.future(inviteProfileSummaryProvider)), platform::JsonTypeError);
}

// A 401 may only remove the credential its request was sent with. The request leaves with
// tok-alice, and tok-bob is stored before the slow answer is complete, so the clean-up has to
// notice the difference and keep tok-bob.
TEST_F(AccountProvidersTest, ALateEndedSessionKeepsANewSignInsCredential) {
  server.route("GET", "/api/devices",
               TestResponse::json(401, parseJson(R"({"code": "err_invalid_token"})")).trickled(4, 30ms));
  (void)container.read(deviceListProvider);
  // Signing in before the server has the request could send it with tok-bob, and the 401 would
  // then rightly belong to the new credential.
  ASSERT_TRUE(server.waitForRequests(1));
  credentials.signIn(QStringLiteral("tok-bob"));
  // The build that got the late 401 has handled it.
  EXPECT_EQ(waitForTask(container.future(deviceListProvider)), DeviceListSnapshot{});
  EXPECT_EQ(credentials.stored(), "tok-bob");
}

TEST_F(AccountProvidersTest, PlansNeedNoCredential) {
  credentials.signOut();
  server.route("GET", "/api/store/products", TestResponse::json(200, parseJson(R"({"products": [
      {"product_code": "public_1m", "price_cents": 999}, {"product_code": "velmora_free"}]})")));
  // Of the two products sent, velmora_free does not appear among the plans.
  const auto plans = waitForTask(container.future(planListProvider));
  ASSERT_EQ(plans.size(), 1);
  EXPECT_EQ(plans[0].productCode, "public_1m");
  EXPECT_EQ(server.requests().back().header("Authorization"), std::nullopt);

  // Not bound to the session version.
  bumpSession();
  (void)waitForTask(container.future(planListProvider));
  // Still the one request from the first load: the bump did not cause a second fetch.
  EXPECT_EQ(server.requests().size(), 1);
}

// The route answers in turn, first 200 and then 500, and the bump brings about the second request.
// The failure becomes an empty list, unlike the device list, which throws on a 500.
TEST_F(AccountProvidersTest, DedicatedLinesNeverFail) {
  server.route("GET", "/api/store/dedicated/instances",
               {TestResponse::json(200, parseJson(R"({"instances": [{"status": "active"}]})")),
                TestResponse::json(500, parseJson(R"({"message": "down"})"))});
  EXPECT_EQ(waitForTask(container.future(dedicatedInstancesProvider)).size(), 1);
  bumpSession();
  EXPECT_TRUE(waitForTask(container.future(dedicatedInstancesProvider)).isEmpty());

  server.clearLog();
  credentials.signOut();
  bumpSession();
  EXPECT_TRUE(waitForTask(container.future(dedicatedInstancesProvider)).isEmpty());
  // An empty list could also come from a failed request, so only the log shows that nothing was
  // asked without a credential.
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace brisvale
