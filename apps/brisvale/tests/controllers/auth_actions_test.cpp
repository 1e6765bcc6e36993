// The account session against the backend simulator over real HTTPS: sign-in, registration by
// e-mail code, password reset, sign-out's ordered wipe, account deletion, device removal and a
// session ended by the server.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <functional>
#include <stdexcept>

#include "account_session_fixture.h"
#include "diagnostics/diagnostic_prefs.h"
#include "models/vpn_profile.h"
#include "platform/core/json.h"
#include "platform/testing/wait_until.h"
#include "providers/nodes_load_provider.h"
#include "services/api_providers.h"
#include "services/node_api.h"

namespace brisvale {
namespace {

using devstack::AccountArea;
using platform::waitForTask;
using namespace std::chrono_literals;

const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);
const QString kAlicePassword = QString::fromLatin1(AccountArea::kAlicePassword);

// Runs the event loop until `done` holds (or 10 s pass).
bool spinUntil(const std::function<bool()>& done) { return platform::testing::waitUntil(done, 10s); }

// Runs the task to its end and returns the E it threw, so a test can look at several fields of one
// error. An exception of another type is not caught here and reaches the test itself. Tasks that
// carry a result must be wrapped in a void coroutine by the caller.
template <typename E>
E failureOf(QCoro::Task<void>&& task) {
  try {
    waitForTask(task);
  } catch (const E& error) {
    // Returned by value, because the caught object is gone once the handler has been left.
    return error;
  }
  // ADD_FAILURE records the failure but does not leave the function, and there is no E to return;
  // the throw below ends the test instead.
  ADD_FAILURE() << "no error";
  throw std::logic_error("no error");
}

// What the two wipes remove, and what they keep.
const QStringList kRemovedKeys = {
    "auth.bearer_credential",      "cache.user.v1",         "cache.membership.v1",    "cache.profile.v1",
    "vpn_recent_profile_cache_v1", "cache.nodes.v1",        "cache.selected_node.v1", "velmora_vpn_had_stable_probe_v1",
    "diag_last_upload_id",         "diag_last_upload_path", "diag_last_upload_ok",    "diag_last_upload_at",
    "diag_last_upload_err"};
// expectWiped requires these to be present, so seedSessionData has to run first: it writes the
// locale and the catalog.
const QStringList kKeptKeys = {"vpn_device_id_v2", "app_locale_code", "cache.dedicated_catalog.v1"};

// The wipe's store changes in order, and the session version raised last.
const QStringList kWipeOrder = {"secret remove auth.bearer_credential", "remove cache.user.v1",
                                "remove cache.membership.v1",           "remove cache.profile.v1",
                                "remove vpn_recent_profile_cache_v1",   "remove cache.nodes.v1",
                                "remove cache.selected_node.v1",        "remove velmora_vpn_had_stable_probe_v1",
                                "remove diag_last_upload_id",           "remove diag_last_upload_path",
                                "remove diag_last_upload_ok",           "remove diag_last_upload_at",
                                "remove diag_last_upload_err",          "session version"};

// The line-list call: one node, counted.
class CountingNodeApi final : public NodeApi {
 public:
  // The override below answers without the base class, so loading the line list never needs the
  // null passed here.
  CountingNodeApi() : NodeApi(nullptr) {}
  QCoro::Task<NodesLoadResult> loadNodesWithFallback() override {
    ++calls;
    NodesLoadResult result;
    NodeInfo node;
    node.id = QStringLiteral("hk-01");
    result.nodes.append(node);
    co_return result;
  }
  // Tests compare this with an earlier reading, not with a fixed number, so a refresh may load the
  // list more than once.
  int calls = 0;
};

class AuthActionsTest : public testing::AccountSessionFixture {
 protected:
  // Set before a test body runs, so that no provider read there can have built the real line-list
  // API first.
  AuthActionsTest() { container.overrideWithValue(nodeApiProvider, std::shared_ptr<NodeApi>(nodeApi)); }

  // Destroyed before the base destructor waits for background work; the container's own shared_ptr
  // keeps the fake alive for loads still running then.
  std::shared_ptr<CountingNodeApi> nodeApi = std::make_shared<CountingNodeApi>();

  // Puts down every piece of session data the wipes remove, and some they keep.
  void seedSessionData() {
    // This is the recording store, so all the seeding below ends up in the log. A test that checks
    // the wipe's order must clear the log after calling this.
    platform::PreferenceStore& prefs = store();
    // The wipe is checked by key, so an empty data object is enough content for the cache entries.
    waitForTask(
        cache.writeText(QString::fromLatin1(CacheKeys::nodes), R"({"saved_at":"2026-06-01T00:00:00.000Z","data":{}})"));
    waitForTask(cache.writeText(QString::fromLatin1(CacheKeys::selectedNode),
                                R"({"saved_at":"2026-06-01T00:00:00.000Z","data":{}})"));
    waitForTask(cache.writeText(QString::fromLatin1(CacheKeys::dedicatedCatalog),
                                R"({"saved_at":"2026-06-01T00:00:00.000Z","data":{}})"));
    // Saved through its own service, so the wipe is tested against the key that service writes,
    // not one typed in here.
    VpnProfile profile;
    profile.nodeId = "hk-01";
    waitForTask(recentProfile.save(profile));
    waitForTask(stableSession.markHadSuccessfulStableProbe());
    for (const QString& key : DiagnosticPrefs::keys()) waitForTask(prefs.setString(key, QStringLiteral("v")));
    waitForTask(prefs.setString(QStringLiteral("app_locale_code"), QStringLiteral("en")));
    // The ring log and the events are process-wide singletons that outlive the fixture. The wipe
    // has to clear them in memory as well as their files on disk.
    DiagnosticRingLog::instance().line(QStringLiteral("connect"), QStringLiteral("a line before sign-out"));
    DiagnosticEvents::instance().recordStartVpn(1);
  }

  // Reads the file on disk, not the store in memory. preferenceFile() first writes a "flush" key,
  // which adds an entry to the log, so compare the log before calling this.
  void expectWiped() {
    const platform::Json file = platform::parseJson(preferenceFile());
    for (const QString& key : kRemovedKeys) EXPECT_FALSE(file.contains(platform::toUtf8(key))) << key.toStdString();
    for (const QString& key : kKeptKeys) EXPECT_TRUE(file.contains(platform::toUtf8(key))) << key.toStdString();
    // The credential's name is also among the removed keys above, but that looks at the preference
    // file; this looks at protected storage.
    EXPECT_EQ(storedCredential(), std::nullopt);
    EXPECT_EQ(DiagnosticRingLog::instance().lineCount(), 0);
    EXPECT_FALSE(QFile::exists(diagnostics.ringFilePath()));
    EXPECT_FALSE(QFile::exists(diagnostics.eventsFilePath()));
  }

  // Waits for the fresh (network) value of an account notifier.
  template <typename P>
  auto freshValue(const P& provider) {
    // Listens as an open screen would while the value loads; the subscription ends when this
    // function returns.
    auto screen = container.listen(provider, [](const auto&, const auto&) {});
    EXPECT_TRUE(spinUntil([&] {
      // A cached value may arrive first, so having a value is not enough: the wait goes on until
      // one comes that is not from the cache.
      const auto state = container.read(provider).loadedValue();
      return state && !state->isFromCache();
    }));
    return container.read(provider).loadedValue()->data();
  }
};

TEST_F(AuthActionsTest, SignInSavesTheCredentialAndLoadsTheAccount) {
  const int version = sessionVersion();
  signInAlice();
  ASSERT_TRUE(storedCredential().has_value());
  // The server holds exactly one token for Alice and it equals the stored one, so signing in
  // opened one session and saved that session's credential.
  EXPECT_EQ(account->tokensOf(kAlice), QList<QString>{*storedCredential()});
  EXPECT_EQ(sessionVersion(), version + 1);
  EXPECT_TRUE(waitForTask(container.future(isLoggedInProvider)));

  EXPECT_EQ(freshValue(currentUserProvider).displayName, "Alice");
  const MembershipInfo membership = freshValue(membershipInfoProvider);
  EXPECT_EQ(membership.status, MembershipStatus::active);
  EXPECT_EQ(membership.dataSource, MembershipDataSource::billing);
  EXPECT_EQ(membership.deviceUsageLabel(), "已绑定 2 / 3 台设备");  // the phone and this PC

  // The sign-in bound this installation under its identifier.
  const auto& devices = account->user(kAlice)->devices;
  ASSERT_EQ(devices.size(), 2);
  // Expects the fixture's fixed identifier behind its prefix:
  // prod-windows-0f8fad5b-d9cb-469f-a165-70867728950e. The new device is last in the list, after
  // the phone that was there before.
  EXPECT_EQ(devices.back().deviceId, "prod-windows-" + QString::fromLatin1(kDeviceUuid));
  EXPECT_EQ(devices.back().platform, "android");
  const DeviceListSnapshot list = waitForTask(container.future(deviceListProvider));
  ASSERT_EQ(list.devices.size(), 2);
  EXPECT_TRUE(list.devices.back().isCurrent);
  EXPECT_FALSE(list.devices.front().isCurrent);
}

// The version must stay put along with the empty credential store: a raised version would announce
// a session change that never took place.
TEST_F(AuthActionsTest, AFailedSignInChangesNothing) {
  const int version = sessionVersion();
  const auto error = failureOf<MembershipApiException>(actions().login(kAlice, QStringLiteral("wrong")));
  EXPECT_EQ(error.code(), "err_invalid_credentials");
  EXPECT_EQ(error.statusCode(), 401);
  EXPECT_EQ(error.message(), "账号或密码不正确");
  EXPECT_EQ(storedCredential(), std::nullopt);
  EXPECT_EQ(sessionVersion(), version);
}

TEST_F(AuthActionsTest, RegistrationByEmailCodeSignsIn) {
  const RegisterRequestCodeResult sent =
      waitForTask(actions().requestRegisterEmailCode(QStringLiteral("  New@Example.COM ")));
  EXPECT_EQ(sent.retryAfter, AccountArea::kCodeCooldownSeconds);
  const std::optional<QString> code = account->registrationCode(QStringLiteral("new@example.com"));
  ASSERT_TRUE(code.has_value());

  // Asked again at once: the server's cool-down comes back with its seconds and time.
  const auto again = failureOf<MembershipApiException>(
      [&]() -> QCoro::Task<void> { co_await actions().requestRegisterEmailCode(QStringLiteral("new@example.com")); }());
  EXPECT_EQ(again.code(), "err_email_rate_limited");
  EXPECT_EQ(again.statusCode(), 429);
  ASSERT_TRUE(again.retryAfter().has_value());
  // The seconds left shrink as time passes, so the check asks for more than zero, not for the full
  // cool-down.
  EXPECT_GT(*again.retryAfter(), 0);
  EXPECT_TRUE(again.nextAllowedAt().has_value());

  // A wrong code neither signs in nor uses up the right one, which is accepted a few lines further
  // down.
  const auto wrong = failureOf<MembershipApiException>(actions().verifyRegisterEmailCode(
      QStringLiteral("000000x"), QStringLiteral("new@example.com"), QStringLiteral("password-1")));
  EXPECT_EQ(wrong.code(), "err_invalid_code");
  EXPECT_EQ(storedCredential(), std::nullopt);

  const int version = sessionVersion();
  // Spaces around the code and capitals in the address are tolerated, as people paste them from an
  // e-mail.
  waitForTask(actions().verifyRegisterEmailCode(" " + *code + " ", QStringLiteral("NEW@example.com"),
                                                QStringLiteral("password-1")));
  EXPECT_TRUE(storedCredential().has_value());
  EXPECT_EQ(sessionVersion(), version + 1);
  EXPECT_EQ(freshValue(currentUserProvider).email, "new@example.com");
  EXPECT_EQ(freshValue(membershipInfoProvider).status, MembershipStatus::free);
}

TEST_F(AuthActionsTest, PasswordResetChangesOnlyThePassword) {
  const PasswordResetOkResult sent = waitForTask(actions().requestPasswordResetCode(kAlice.toUpper()));
  EXPECT_EQ(sent.retryAfter, AccountArea::kCodeCooldownSeconds);
  const std::optional<QString> code = account->resetCode(kAlice);
  ASSERT_TRUE(code.has_value());

  const int version = sessionVersion();
  waitForTask(actions().confirmPasswordReset(*code, kAlice, QStringLiteral("new-pass-123")));
  // A reset does not sign in: no credential is stored and the version stays, so the user still has
  // to log in with the new password.
  EXPECT_EQ(sessionVersion(), version);
  EXPECT_EQ(storedCredential(), std::nullopt);

  // Trying both passwords shows that the reset replaced the old one and did not merely add a
  // second.
  EXPECT_EQ(failureOf<MembershipApiException>(actions().login(kAlice, kAlicePassword)).code(),
            "err_invalid_credentials");
  waitForTask(actions().login(kAlice, QStringLiteral("new-pass-123")));
  EXPECT_TRUE(storedCredential().has_value());
}

TEST_F(AuthActionsTest, SignOutWipesInOrderAndRaisesTheVersionLast) {
  signInAlice();
  EXPECT_EQ(freshValue(accountProfileProvider).user.displayName, "Alice");  // writes the three caches
  seedSessionData();
  // The wipe's checks look for absence, so the file and the cache keys must be seen to exist
  // first. The log alone would not prove it, since a removal is logged whether or not the key was
  // there.
  ASSERT_TRUE(QFile::exists(diagnostics.ringFilePath()));
  for (const char* key : {CacheKeys::user, CacheKeys::membership, CacheKeys::profile}) {
    ASSERT_TRUE(store().contains(QString::fromLatin1(key))) << key;
  }
  // The sign-in's own refreshes and their cache writes end before the log starts.
  ASSERT_TRUE(work.waitUntilEnded());

  const int version = sessionVersion();
  // Puts the version change into the same log as the store changes, which makes their relative
  // order testable. The subscription must stay alive until the sign-out has finished.
  auto versions = container.listen(authSessionVersionProvider,
                                   [this](const auto&, int) { log.append(QStringLiteral("session version")); });
  log.clear();
  waitForTask(actions().logout());

  // Compares the whole sequence of 14 entries, so an extra, missing or swapped step fails. The
  // credential goes first and the version last: whatever reloads on the new version then finds the
  // old session's data already gone.
  EXPECT_EQ(log.join(u'\n').toStdString(), kWipeOrder.join(u'\n').toStdString());
  EXPECT_EQ(sessionVersion(), version + 1);
  expectWiped();
  EXPECT_EQ(waitForTask(container.future(membershipInfoProvider)).data(), MembershipInfo::signedOut());
  EXPECT_EQ(waitForTask(container.future(currentUserProvider)).data(), UserInfo::guest());
  EXPECT_FALSE(waitForTask(container.future(isLoggedInProvider)));
}

TEST_F(AuthActionsTest, TheAccountRefreshReloadsTheLineList) {
  // Stands in for an open line-list screen, so the list is in use when the account changes.
  auto lines = container.listen(nodesLoadProvider, [](const auto&, const auto&) {});
  (void)waitForTask(container.future(nodesLoadProvider));
  const int calls = nodeApi->calls;
  signInAlice();
  // The reload runs in the background after the sign-in has returned, so the count is polled. The
  // same holds for the sign-out below.
  ASSERT_TRUE(spinUntil([&] { return nodeApi->calls > calls; }));
  const int afterSignIn = nodeApi->calls;
  waitForTask(actions().logout());
  EXPECT_TRUE(spinUntil([&] { return nodeApi->calls > afterSignIn; }));
}

// Without a credential there is no session to end, but leftover data is still cleared and the
// version still goes up by one.
TEST_F(AuthActionsTest, SignOutWhileSignedOutStillWipes) {
  seedSessionData();
  const int version = sessionVersion();
  waitForTask(actions().logout());
  EXPECT_EQ(sessionVersion(), version + 1);
  expectWiped();
}

TEST_F(AuthActionsTest, AccountDeletionRequestsConfirmsAndWipes) {
  signInAlice();
  EXPECT_EQ(freshValue(accountProfileProvider).user.displayName, "Alice");
  seedSessionData();

  // A wrong password: nothing is cleared.
  const int version = sessionVersion();
  // deleteAccount returns a result, so a void coroutine wraps it for failureOf. The closure is a
  // temporary whose captures the coroutine uses; it lives until the end of this statement, by
  // which time failureOf has waited for the task.
  const auto refused = failureOf<MembershipApiException>(
      [&]() -> QCoro::Task<void> { co_await actions().deleteAccount(true, QStringLiteral("wrong")); }());
  EXPECT_EQ(refused.code(), "err_deletion_confirm_invalid");
  EXPECT_TRUE(storedCredential().has_value());
  EXPECT_TRUE(store().contains(QString::fromLatin1(CacheKeys::user)));
  EXPECT_TRUE(store().contains(QString::fromLatin1(CacheKeys::nodes)));
  EXPECT_EQ(sessionVersion(), version);

  // Still pending after the refused confirmation: the wrong password did not withdraw the request
  // made just before it.
  const AccountDeletionStatus status = waitForTask(actions().fetchAccountDeletionStatus());
  EXPECT_EQ(status.status, "pending");
  EXPECT_TRUE(status.canConfirmWithPassword());
  EXPECT_TRUE(status.hasActiveSubscriptionHint);

  ASSERT_TRUE(work.waitUntilEnded());  // the sign-in's refreshes and cache writes, before the log starts
  log.clear();
  auto versions = container.listen(authSessionVersionProvider,
                                   [this](const auto&, int) { log.append(QStringLiteral("session version")); });
  (void)waitForTask(actions().deleteAccount(true, kAlicePassword));
  // Deletion must leave the same trace as signing out, step for step. As there, the log is
  // compared before expectWiped adds its own entry.
  EXPECT_EQ(log.join(u'\n').toStdString(), kWipeOrder.join(u'\n').toStdString());
  expectWiped();
  EXPECT_EQ(account->user(kAlice), nullptr);
  // Two of each: one pair from the refused attempt and one from the accepted one, since each call
  // to deleteAccount sends a new request.
  EXPECT_EQ(sim.hits(QStringLiteral("deletion_request")), 2);
  EXPECT_EQ(sim.hits(QStringLiteral("deletion_confirm")), 2);
  // The request went out before each confirmation.
  QList<QByteArray> order;
  // Keeps the deletion paths alone, so requests from background refreshes cannot disturb the
  // order.
  for (const auto& request : sim.requests()) {
    if (request.path.startsWith("/api/account/deletion/")) order.append(request.path);
  }
  EXPECT_EQ(order, (QList<QByteArray>{"/api/account/deletion/request", "/api/account/deletion/confirm",
                                      "/api/account/deletion/status", "/api/account/deletion/request",
                                      "/api/account/deletion/confirm"}));
}

TEST_F(AuthActionsTest, RemovingADeviceReloadsOnlyTheDeviceList) {
  signInAlice();
  (void)freshValue(membershipInfoProvider);
  auto listScreen = container.listen(deviceListProvider, [](const auto&, const auto&) {});
  const DeviceListSnapshot before = waitForTask(container.future(deviceListProvider));
  ASSERT_EQ(before.devices.size(), 2);
  EXPECT_EQ(before.remainingUnbindCount, 3);
  // The sign-in's membership requests have all been answered and handled.
  ASSERT_TRUE(work.waitUntilEnded());
  // Taken once the background work has ended; a late answer to the sign-in's own refresh would
  // otherwise be counted against the removal.
  const int membershipRequests = sim.hits(QStringLiteral("billing_membership"));

  // The first device is the phone, so this installation stays bound. The allowance drops from 3 to
  // 2.
  const DeviceUnbindResult result = waitForTask(actions().deleteDevice(before.devices.front().id));
  EXPECT_EQ(result.remainingUnbindCount, 2);
  // The removal returns before the list has been reloaded, so wait until the open list shows a
  // single device.
  ASSERT_TRUE(spinUntil([&] {
    const auto list = container.read(deviceListProvider).loadedValue();
    return list && list->devices.size() == 1;
  }));
  EXPECT_EQ(container.read(deviceListProvider).loadedValue()->remainingUnbindCount, 2);
  ASSERT_TRUE(work.waitUntilEnded());  // whatever the removal started has ended: no membership request among it
  EXPECT_EQ(sim.hits(QStringLiteral("billing_membership")), membershipRequests);

  // No unbinds left: the server's next time and count come with the error.
  account->user(kAlice)->remainingUnbinds = 0;
  const auto limited = failureOf<MembershipApiException>([&]() -> QCoro::Task<void> {
    co_await actions().deleteDevice(container.read(deviceListProvider).loadedValue()->devices.front().id);
  }());
  // With the allowance at 0 the server refuses, and the error carries the count and the next
  // allowed time, which a screen needs to explain the wait.
  EXPECT_EQ(limited.code(), "err_device_unbind_cooldown");
  EXPECT_EQ(limited.statusCode(), 429);
  EXPECT_EQ(limited.remainingUnbindCount(), 0);
  EXPECT_TRUE(limited.nextAllowedAt().has_value());
}

TEST_F(AuthActionsTest, ASessionEndedByTheServerShowsTheEndedValuesWithoutANewVersion) {
  signInAlice();
  EXPECT_EQ(freshValue(accountProfileProvider).membership.status, MembershipStatus::active);
  const int version = sessionVersion();
  EXPECT_TRUE(waitForTask(container.future(isLoggedInProvider)));
  // No answer of the sign-in's refreshes writes a cache after the ended session cleared them.
  ASSERT_TRUE(work.waitUntilEnded());

  // Ends the sessions on the server alone. The client still holds its credential and learns of the
  // end from the next request it makes.
  account->revokeSessions(kAlice);
  waitForTask(container.notifier(membershipInfoProvider).refresh());
  const auto membership = container.read(membershipInfoProvider).loadedValue();
  ASSERT_TRUE(membership.has_value());
  EXPECT_EQ(membership->data().planName, "登录已失效");
  // The ended value counts as fresh, so a screen does not take it for an old cached state.
  EXPECT_FALSE(membership->isFromCache());
  EXPECT_EQ(storedCredential(), std::nullopt);
  // The three account caches must go too, or the ended account could be shown again from them.
  for (const char* key : {CacheKeys::user, CacheKeys::membership, CacheKeys::profile}) {
    EXPECT_FALSE(store().contains(QString::fromLatin1(key))) << key;
  }
  // Unlike a sign-out, a session ended by the server leaves the version alone.
  EXPECT_EQ(sessionVersion(), version);
  EXPECT_FALSE(waitForTask(container.future(isLoggedInProvider)));  // follows without a new version
}

}  // namespace
}  // namespace brisvale
