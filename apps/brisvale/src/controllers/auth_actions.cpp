/*
 * Carries out the account session changes and the local wipe that goes with them. Sign-in and
 * verified registration call the backend, store the returned token and then refresh the
 * container's providers; sign-out and account deletion clear the token, the account caches and the
 * remaining session data before the same refresh. The coroutines that touch the container after a
 * wait take its lifetime token first and test it on resuming, because the container may be gone by
 * then. Services needed across a wait are read from the container beforehand.
 */
#include "controllers/auth_actions.h"

#include <QLoggingCategory>

#include <utility>
#include <vector>

#include "diagnostics/diagnostic_persistence.h"
#include "diagnostics/diagnostic_prefs.h"
#include "platform/async/spawn.h"
#include "platform/async/when_all.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_provider.h"
#include "services/cache/device_identity_service.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "services/recent_profile_cache.h"
#include "services/vpn_stable_session_prefs.h"

Q_LOGGING_CATEGORY(lcAuthActions, "brisvale.controllers.auth_actions", QtWarningMsg)

namespace brisvale {

namespace {

// The store is obtained asynchronously, so this small coroutine lets run() treat the preference
// wipe as one more step beside the others.
QCoro::Task<void> clearDiagnosticPrefs(PreferenceStoreSource& preferences) {
  platform::PreferenceStore* store = co_await preferences.obtain();
  co_await DiagnosticPrefs::clearAll(*store);
}

}  // namespace

SessionDataWipe::SessionDataWipe(RecentProfileCache& recentProfile, LocalCacheStore& cache,
                                 VpnStableSessionPrefs& stableSession, PreferenceStoreSource& preferences,
                                 DiagnosticPersistence& diagnostics)
    : recentProfile_(recentProfile),
      cache_(cache),
      stableSession_(stableSession),
      preferences_(preferences),
      diagnostics_(diagnostics) {}

// The wipe holds only references to process-wide instances, so separate wipe objects made here act
// on the same data.
std::shared_ptr<SessionDataWipe> SessionDataWipe::processWipe() {
  return std::make_shared<SessionDataWipe>(RecentProfileCache::instance(), LocalCacheStore::instance(),
                                           VpnStableSessionPrefs::instance(), PreferenceStoreSource::process(),
                                           DiagnosticPersistence::instance());
}

QCoro::Task<void> SessionDataWipe::run() const {
  // A QCoro task starts running when it is created, so each removal is under way as soon as it is
  // pushed. The removals therefore overlap and none may rely on another having finished.
  std::vector<QCoro::Task<void>> steps;
  steps.push_back(recentProfile_.clear());
  steps.push_back(cache_.remove(QString::fromLatin1(CacheKeys::nodes)));
  steps.push_back(cache_.remove(QString::fromLatin1(CacheKeys::selectedNode)));
  steps.push_back(stableSession_.clear());
  steps.push_back(clearDiagnosticPrefs(preferences_));
  steps.push_back(diagnostics_.clearPersisted());
  co_await platform::whenAll(std::move(steps));
}

const platform::Provider<std::shared_ptr<SessionDataWipe>> sessionDataWipeProvider{
    QStringLiteral("sessionDataWipeProvider"), [](platform::Ref&) { return SessionDataWipe::processWipe(); }};

QCoro::Task<void> clearLocalSensitiveSessionData() {
  // The local pointer keeps the wipe alive while run() is suspended, since run() goes on using its
  // members.
  const std::shared_ptr<SessionDataWipe> wipe = SessionDataWipe::processWipe();
  co_await wipe->run();
}

namespace {

// Raises the session version of the container.
void bumpSession(platform::ProviderContainer& container) { container.notifier(authSessionVersionProvider).bump(); }

}  // namespace

// Nothing here suspends, so a caller that has just tested the container's lifetime can call it
// without the container vanishing halfway. The three notifier refreshes run detached, each with a
// label for spawn, while the other providers are invalidated.
void AuthActions::refresh() {
  bumpSession(container_);
  platform::spawn(container_.notifier(currentUserProvider).refresh(), QStringLiteral("user refresh"));
  platform::spawn(container_.notifier(membershipInfoProvider).refresh(), QStringLiteral("membership refresh"));
  platform::spawn(container_.notifier(accountProfileProvider).refresh(), QStringLiteral("account profile refresh"));
  container_.invalidate(planListProvider);
  container_.invalidate(deviceListProvider);
  container_.invalidate(inviteProfileSummaryProvider);
  container_.invalidate(isLoggedInProvider);
  container_.invalidate(nodesLoadProvider);
  container_.invalidate(nodesProvider);
}

QCoro::Task<void> AuthActions::signedIn(AuthResult result) {
  const auto alive = container_.lifetime();
  AuthTokenStore* tokens = container_.read(authTokenStoreProvider);
  // The token is stored before refresh() starts, so the reloads it triggers can find the new
  // credential. A failed save throws past the refresh.
  co_await tokens->saveToken(result.token);
  if (!alive) co_return;
  refresh();
}

// Everything taken from the container is read before the first wait. The identity pointer is used
// only to build the call's arguments, while the shared pointer keeps the API service alive during
// the request.
QCoro::Task<void> AuthActions::login(QString account, QString password) {
  const auto alive = container_.lifetime();
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  DeviceIdentityService* identity = container_.read(deviceIdentityServiceProvider);
  const QString deviceId = identity->deviceId();
  AuthResult result = co_await api->login(std::move(account), deviceId, identity->displayName(), std::move(password));
  // The flag lives in the coroutine frame, so testing it touches neither this object nor the
  // container. Once the container is gone the result is dropped and no token is saved.
  if (!alive) co_return;
  co_await signedIn(std::move(result));
}

// No lifetime test is needed here: after the wait the coroutine only returns the result and uses
// nothing from the container.
QCoro::Task<RegisterRequestCodeResult> AuthActions::requestRegisterEmailCode(QString email) {
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  const QString deviceId = container_.read(deviceIdentityServiceProvider)->deviceId();
  co_return co_await api->requestRegisterEmailCode(deviceId, std::move(email));
}

QCoro::Task<void> AuthActions::verifyRegisterEmailCode(QString code, QString email, QString password) {
  const auto alive = container_.lifetime();
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  DeviceIdentityService* identity = container_.read(deviceIdentityServiceProvider);
  const QString deviceId = identity->deviceId();
  AuthResult result = co_await api->verifyRegisterEmailCode(std::move(code), deviceId, identity->displayName(),
                                                            std::move(email), std::move(password));
  // Registration joins the login path from here on, so token storage and refresh follow the same
  // order for both.
  if (!alive) co_return;
  co_await signedIn(std::move(result));
}

QCoro::Task<PasswordResetOkResult> AuthActions::requestPasswordResetCode(QString email) {
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  const QString deviceId = container_.read(deviceIdentityServiceProvider)->deviceId();
  co_return co_await api->requestPasswordResetCode(deviceId, std::move(email));
}

// The backend's result is discarded, so success shows only as normal completion and failure as an
// exception.
QCoro::Task<void> AuthActions::confirmPasswordReset(QString code, QString email, QString newPassword) {
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  (void)co_await api->confirmPasswordReset(std::move(code), std::move(email), std::move(newPassword));
}

// Shared tail of sign-out and account deletion. The token store, cache and wipe are fetched up
// front because the container may disappear during any of the three waits; clearing continues in
// that case and only the refresh is skipped.
QCoro::Task<void> AuthActions::wipeSession() {
  const auto alive = container_.lifetime();
  AuthTokenStore* tokens = container_.read(authTokenStoreProvider);
  LocalCacheStore* cache = container_.read(localCacheStoreProvider);
  const std::shared_ptr<SessionDataWipe> wipe = container_.read(sessionDataWipeProvider);
  // The credential goes first, so an error in a later step cannot leave the old token stored.
  co_await tokens->clearToken();
  co_await clearAccountCaches(*cache);
  co_await wipe->run();
  if (!alive) co_return;
  refresh();
}

QCoro::Task<void> AuthActions::logout() { co_await wipeSession(); }

QCoro::Task<AccountDeletionConfirmResult> AuthActions::deleteAccount(bool ackSubscriptionCancel, QString password) {
  const auto alive = container_.lifetime();
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  const QString deviceId = container_.read(deviceIdentityServiceProvider)->deviceId();
  (void)co_await api->requestAccountDeletion(deviceId);
  // Confirmation is sent only after the deletion request has succeeded. An exception from either
  // call leaves before wipeSession(), so local data stays as it was.
  const AccountDeletionConfirmResult result =
      co_await api->confirmAccountDeletion(ackSubscriptionCancel, deviceId, std::move(password));
  // wipeSession() reads its services from the container, so it cannot be started once the
  // container is gone; the caller still receives the backend's answer.
  if (!alive) co_return result;
  co_await wipeSession();
  co_return result;
}

QCoro::Task<DeviceUnbindResult> AuthActions::deleteDevice(QString deviceId) {
  const auto alive = container_.lifetime();
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  const DeviceUnbindResult result = co_await api->deleteDevice(std::move(deviceId));
  // The list is invalidated only after the backend has accepted the removal, and the result is
  // returned whether or not the container still exists.
  if (alive) container_.invalidate(deviceListProvider);
  co_return result;
}

QCoro::Task<AccountDeletionStatus> AuthActions::fetchAccountDeletionStatus() {
  const std::shared_ptr<MembershipApiService> api = container_.read(membershipApiServiceProvider);
  co_return co_await api->fetchAccountDeletionStatus();
}

// The object keeps a reference to the container that made it, which is why its coroutines guard
// container use after a wait.
const platform::Provider<std::shared_ptr<AuthActions>> authActionsProvider{
    QStringLiteral("authActionsProvider"),
    [](platform::Ref& ref) { return std::make_shared<AuthActions>(ref.container()); }};

}  // namespace brisvale
