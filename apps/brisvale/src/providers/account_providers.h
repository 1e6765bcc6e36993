#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "models/dedicated_instance.h"
#include "models/device_info.h"
#include "models/invite_profile.h"
#include "models/plan_info.h"
#include "platform/state/provider.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/device_identity_service.h"
#include "services/cache/local_cache_store.h"
#include "services/dedicated_store_api_service.h"
#include "services/membership_api_exception.h"
#include "services/membership_api_service.h"

// The account-bound providers: the session version they all watch, the account client and
// credential store, and the values loaded once per session version.
namespace brisvale {

// The session version: 0 when the container is made, raised by every account refresh.
class AuthSessionVersionNotifier final : public platform::Notifier<int> {
 public:
  // One more; returns the new version.
  int bump();

 protected:
  int build() override { return 0; }
};
extern const platform::NotifierProvider<AuthSessionVersionNotifier, int> authSessionVersionProvider;

// Where the backend clients of the account talk to: AppConfig's base URL and TLS
// configuration; tests override it.
struct BackendEndpoint {
  QString baseUrl;
  std::optional<QSslConfiguration> tls;
};
extern const platform::Provider<BackendEndpoint> backendEndpointProvider;

// AuthTokenStore::instance(); tests override it.
extern const platform::Provider<AuthTokenStore*> authTokenStoreProvider;
// The one account client, on the credential store of authTokenStoreProvider.
extern const platform::Provider<std::shared_ptr<MembershipApiService>> membershipApiServiceProvider;
// DeviceIdentityService::instance() (initialised at start-up); tests override it.
extern const platform::Provider<DeviceIdentityService*> deviceIdentityServiceProvider;
// This installation's device identifier.
extern const platform::Provider<QString> currentDeviceIdProvider;

// The bound devices as the device screen shows them.
struct DeviceListSnapshot {
  QList<DeviceInfo> devices;
  std::optional<qint64> remainingUnbindCount;
  bool operator==(const DeviceListSnapshot&) const = default;
};

// True while a credential is stored; computed again on a new session version or invalidation.
extern const platform::FutureProvider<bool> isLoggedInProvider;
// Without a credential: empty. An ended session clears the credential and gives empty.
extern const platform::FutureProvider<DeviceListSnapshot> deviceListProvider;
// None without a credential or on any MembershipApiException (an ended session clears the
// credential first).
extern const platform::FutureProvider<std::optional<InviteProfile>> inviteProfileSummaryProvider;
// The public plans; not bound to the session.
extern const platform::FutureProvider<QList<PlanInfo>> planListProvider;
// Makes a new dedicated store client on backendEndpointProvider and the credential store of
// authTokenStoreProvider: each load or screen takes its own, as the store client holds no state.
using DedicatedStoreApiFactory = std::function<std::unique_ptr<DedicatedStoreApiService>()>;
extern const platform::Provider<DedicatedStoreApiFactory> dedicatedStoreApiFactoryProvider;
// The user's dedicated lines; empty when signed out and on any failure.
extern const platform::FutureProvider<QList<DedicatedInstance>> dedicatedInstancesProvider;

namespace detail {
// An error of the account API that ends the session: code "err_invalid_token" or
// "err_auth_required", or status 401.
bool isAuthInvalid(const MembershipApiException& error);

// The session an account fetch starts in: the session version and the credential.
struct AccountSession {
  int version = 0;
  QString token;
  bool operator==(const AccountSession&) const = default;
};
// The session now; none without a credential.
QCoro::Task<std::optional<AccountSession>> currentAccountSession(platform::Ref& ref);
// True while the session version and the credential are still those of `session` (false once
// the container is gone, or when the credential cannot be read).
QCoro::Task<bool> isSessionCurrent(platform::Ref& ref, AccountSession session);
}  // namespace detail

// Removes "cache.user.v1", then "cache.membership.v1", then "cache.profile.v1".
QCoro::Task<void> clearAccountCaches(LocalCacheStore& cache);

}  // namespace brisvale
