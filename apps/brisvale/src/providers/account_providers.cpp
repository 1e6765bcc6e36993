/*
 * Wires the account's client, credential store and loaded values into providers that react to the
 * session version. The device and invitation loads take the session (version and credential)
 * before their request and compare it again afterwards, so an answer that arrives after a sign-out
 * or an account switch is discarded. An answer that ends the session clears the credential and
 * invalidates the sign-in state, on which the dedicated-line load depends. Code that resumes after
 * a wait tests the lifetime token before it uses the container again.
 */
#include "providers/account_providers.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

#include "models/membership_info.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "services/app_config.h"
#include "services/backend_client_options.h"
#include "services/dedicated_store_api_service.h"

// Warnings are on by default, while the debug messages below stay off until a logging rule enables
// them: an unreadable credential is reported, a missing invitation summary is not.
Q_LOGGING_CATEGORY(lcAccountProviders, "brisvale.providers.account", QtWarningMsg)

namespace brisvale {

using platform::Ref;

// A bump from 0 to 1 makes the sign-in, device, invitation and dedicated-line loads run again,
// since they watch the version; the plan list does not.
int AuthSessionVersionNotifier::bump() {
  setState(state() + 1);
  return state();
}

const platform::NotifierProvider<AuthSessionVersionNotifier, int> authSessionVersionProvider{
    QStringLiteral("authSessionVersionProvider")};

const platform::Provider<BackendEndpoint> backendEndpointProvider{
    QStringLiteral("backendEndpointProvider"), [](Ref&) {
      return BackendEndpoint{AppConfig::resolveBaseUrl(), AppConfig::tlsConfiguration()};
    }};

const platform::Provider<AuthTokenStore*> authTokenStoreProvider{QStringLiteral("authTokenStoreProvider"),
                                                                 [](Ref&) { return &AuthTokenStore::instance(); }};

const platform::Provider<std::shared_ptr<MembershipApiService>> membershipApiServiceProvider{
    QStringLiteral("membershipApiServiceProvider"), [](Ref& ref) {
      // Watched, not just read, so a replaced store or endpoint gives a new client instead of one
      // that keeps the old base URL.
      AuthTokenStore* tokens = ref.watch(authTokenStoreProvider);
      const BackendEndpoint endpoint = ref.watch(backendEndpointProvider);
      return std::make_shared<MembershipApiService>(*tokens, backendClientOptions(endpoint.baseUrl, endpoint.tls));
    }};

const platform::Provider<DeviceIdentityService*> deviceIdentityServiceProvider{
    QStringLiteral("deviceIdentityServiceProvider"), [](Ref&) { return &DeviceIdentityService::instance(); }};

const platform::Provider<QString> currentDeviceIdProvider{QStringLiteral("currentDeviceIdProvider"), [](Ref& ref) {
                                                            return ref.watch(deviceIdentityServiceProvider)->deviceId();
                                                          }};

namespace detail {

bool isAuthInvalid(const MembershipApiException& error) {
  // One match is enough: a 401 with an unknown code ends the session, and so does
  // "err_invalid_token" sent with status 400.
  return error.code() == QStringLiteral("err_invalid_token") || error.code() == QStringLiteral("err_auth_required") ||
         error.statusCode() == 401;
}

QCoro::Task<std::optional<AccountSession>> currentAccountSession(Ref& ref) {
  // Read before the wait. If the version goes from 3 to 4 while the credential is being read, the
  // session keeps 3 and isSessionCurrent later rejects it.
  const int version = ref.read(authSessionVersionProvider);
  AuthTokenStore* tokens = ref.read(authTokenStoreProvider);
  const std::optional<QString> token = co_await tokens->readToken();
  if (!token) co_return std::nullopt;
  co_return AccountSession{version, *token};
}

// The version is compared before the credential read, which saves that read for an outdated
// session, and again after it. `session` is passed by value so the coroutine frame owns it across
// the wait.
QCoro::Task<bool> isSessionCurrent(Ref& ref, AccountSession session) {
  const auto alive = ref.lifetime();
  if (ref.read(authSessionVersionProvider) != session.version) co_return false;
  AuthTokenStore* tokens = ref.read(authTokenStoreProvider);
  const platform::Attempt<std::optional<QString>> read = co_await platform::attempt(tokens->readToken());
  // An unreadable credential counts as a changed session: the loads drop their result, and
  // clearCredentialOfEndedSession leaves the credential stored.
  if (read.error) {
    platform::handleError(read.error, [](const std::exception& error) {
      qCWarning(lcAccountProviders) << "credential unreadable while checking the session:" << error.what();
    });
    co_return false;
  }
  // Must come before the version read below, as `ref` cannot be used once the container is gone.
  if (!alive) co_return false;
  // A removed credential is an empty optional, which equals no token, so the result is false even
  // at an unchanged version. The second version check catches a bump during the read that left the
  // same token in place.
  co_return *read.value == session.token&& ref.read(authSessionVersionProvider) == session.version;
}

}  // namespace detail

namespace {

// After an ended session found by a list load: clears the credential, unless the session has
// moved on in the meantime (a new sign-in's credential stays), and has the sign-in state
// computed again, so the screens switch to their sign-in prompts.
QCoro::Task<void> clearCredentialOfEndedSession(Ref& ref, detail::AccountSession session) {
  const auto alive = ref.lifetime();
  AuthTokenStore* tokens = ref.read(authTokenStoreProvider);
  const bool current = co_await detail::isSessionCurrent(ref, session);
  if (!alive || !current) co_return;
  co_await tokens->clearToken();
  // Invalidation leaves the session version alone; raising it here would restart the very device
  // or invitation load that is waiting for this task.
  if (alive) ref.invalidate(isLoggedInProvider);
}

}  // namespace

// The removals run one after another, so one that throws ends the task with the later entries
// still stored. `cache` is held by reference and must outlive the task.
QCoro::Task<void> clearAccountCaches(LocalCacheStore& cache) {
  co_await cache.remove(QString::fromLatin1(CacheKeys::user));
  co_await cache.remove(QString::fromLatin1(CacheKeys::membership));
  co_await cache.remove(QString::fromLatin1(CacheKeys::profile));
}

const platform::FutureProvider<bool> isLoggedInProvider{QStringLiteral("isLoggedInProvider"),
                                                        [](Ref& ref) -> QCoro::Task<bool> {
                                                          // The value is not needed; the watch alone makes a
                                                          // new session version repeat the credential check.
                                                          ref.watch(authSessionVersionProvider);
                                                          AuthTokenStore* tokens = ref.watch(authTokenStoreProvider);
                                                          co_return co_await tokens->hasToken();
                                                        }};

const platform::FutureProvider<DeviceListSnapshot> deviceListProvider{
    QStringLiteral("deviceListProvider"), [](Ref& ref) -> QCoro::Task<DeviceListSnapshot> {
      ref.watch(authSessionVersionProvider);
      ref.watch(authTokenStoreProvider);
      const std::shared_ptr<MembershipApiService> api = ref.watch(membershipApiServiceProvider);
      const QString deviceId = ref.read(currentDeviceIdProvider);
      const auto alive = ref.lifetime();
      const std::optional<detail::AccountSession> session = co_await detail::currentAccountSession(ref);
      if (!session || !alive) co_return DeviceListSnapshot{};
      // The error handler is a plain lambda that cannot wait, so it only records the ended session
      // and the clearing happens after it returns.
      bool ended = false;
      const platform::Attempt<DeviceListResult> result = co_await platform::attempt(api->devices(deviceId));
      if (result.error) {
        platform::handleError(result.error, [&](const MembershipApiException& error) {
          // Other API errors are rethrown and become this provider's error, so a server failure is
          // not mistaken for an empty device list.
          if (!detail::isAuthInvalid(error)) throw;
          ended = true;
        });
      }
      if (!alive) co_return DeviceListSnapshot{};
      if (ended) {
        co_await clearCredentialOfEndedSession(ref, *session);
        co_return DeviceListSnapshot{};
      }
      // A list of a session that has ended meanwhile is not shown.
      if (!co_await detail::isSessionCurrent(ref, *session)) co_return DeviceListSnapshot{};
      co_return DeviceListSnapshot{result.value->devices, result.value->remainingUnbindCount};
    }};

const platform::FutureProvider<std::optional<InviteProfile>> inviteProfileSummaryProvider{
    QStringLiteral("inviteProfileSummaryProvider"), [](Ref& ref) -> QCoro::Task<std::optional<InviteProfile>> {
      ref.watch(authSessionVersionProvider);
      ref.watch(authTokenStoreProvider);
      const std::shared_ptr<MembershipApiService> api = ref.watch(membershipApiServiceProvider);
      const auto alive = ref.lifetime();
      const std::optional<detail::AccountSession> session = co_await detail::currentAccountSession(ref);
      if (!session || !alive) co_return std::nullopt;
      bool ended = false;
      platform::Attempt<InviteProfile> fetched = co_await platform::attempt(api->getInviteProfile());
      if (fetched.error) {
        platform::handleError(fetched.error, [&](const MembershipApiException& error) {
          // Unlike in the device list, nothing is rethrown here: a status 500 leaves `ended` false
          // and the profile empty, which gives none and keeps the credential.
          ended = detail::isAuthInvalid(error);
          qCDebug(lcAccountProviders) << "no invitation summary:" << error.toString();
        });
      }
      std::optional<InviteProfile> profile = std::move(fetched.value);
      if (!alive) co_return std::nullopt;
      if (ended) {
        co_await clearCredentialOfEndedSession(ref, *session);
        co_return std::nullopt;
      }
      // Without a profile there is nothing to withhold, so the session check and its credential
      // read are skipped.
      if (profile && !co_await detail::isSessionCurrent(ref, *session)) co_return std::nullopt;
      co_return profile;
    }};

const platform::FutureProvider<QList<PlanInfo>> planListProvider{
    QStringLiteral("planListProvider"), [](Ref& ref) -> QCoro::Task<QList<PlanInfo>> {
      const std::shared_ptr<MembershipApiService> api = ref.watch(membershipApiServiceProvider);
      co_return co_await api->storeProducts();
    }};

const platform::Provider<DedicatedStoreApiFactory> dedicatedStoreApiFactoryProvider{
    QStringLiteral("dedicatedStoreApiFactoryProvider"), [](Ref& ref) -> DedicatedStoreApiFactory {
      AuthTokenStore* tokens = ref.read(authTokenStoreProvider);
      const BackendEndpoint endpoint = ref.read(backendEndpointProvider);
      // The factory can be called long after this build, so it captures the store pointer and a
      // copy of the endpoint, not `ref`.
      return [tokens, endpoint] {
        return std::make_unique<DedicatedStoreApiService>(*tokens,
                                                          backendClientOptions(endpoint.baseUrl, endpoint.tls));
      };
    }};

const platform::FutureProvider<QList<DedicatedInstance>> dedicatedInstancesProvider{
    QStringLiteral("dedicatedInstancesProvider"), [](Ref& ref) -> QCoro::Task<QList<DedicatedInstance>> {
      ref.watch(authSessionVersionProvider);
      const DedicatedStoreApiFactory makeStore = ref.read(dedicatedStoreApiFactoryProvider);
      // Watching the sign-in future reruns this load when that state is computed anew, for
      // instance after another load has cleared an ended session's credential.
      const platform::Attempt<bool> signedIn =
          co_await platform::attempt([&] { return ref.watchFuture(isLoggedInProvider); });
      if (signedIn.error) {
        platform::handleError(signedIn.error, [](const std::exception& error) {
          qCDebug(lcAccountProviders) << "sign-in state unknown:" << error.what();
        });
      }
      // An unknown sign-in state counts as signed out, so no request is sent.
      const bool loggedIn = signedIn.value.value_or(false);
      if (!loggedIn) co_return QList<DedicatedInstance>{};
      // A new client for each load; it lives as long as this build's frame.
      const std::unique_ptr<DedicatedStoreApiService> store = makeStore();
      platform::Attempt<QList<DedicatedInstance>> listed = co_await platform::attempt(store->listInstances());
      if (listed.error) {
        platform::handleError(listed.error, [](const std::exception& error) {
          qCDebug(lcAccountProviders) << "dedicated lines unavailable:" << error.what();
        });
      }
      QList<DedicatedInstance> instances = std::move(listed.value).value_or(QList<DedicatedInstance>{});
      co_return instances;
    }};

}  // namespace brisvale
