#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/account_deletion_status.h"
#include "platform/state/provider.h"
#include "platform/state/provider_container.h"
#include "services/membership_api_service.h"

namespace brisvale {

class DiagnosticPersistence;
class LocalCacheStore;
class PreferenceStoreSource;
class RecentProfileCache;
class VpnStableSessionPrefs;

// The session data other parts of the client keep on disk and in memory, removed by sign-out
// and account deletion after the credential and the account caches: the recent tunnel profile,
// the node-list and selected-line caches, the stable-probe flag, the diagnostic upload
// preferences, and the ring log and event journal with both their files. The device
// identifier, the language choice, the dedicated catalogue cache, the selected line in memory
// and the tunnel itself are left alone.
class SessionDataWipe final {
 public:
  // The process's instances by default.
  explicit SessionDataWipe(RecentProfileCache& recentProfile, LocalCacheStore& cache,
                           VpnStableSessionPrefs& stableSession, PreferenceStoreSource& preferences,
                           DiagnosticPersistence& diagnostics);
  static std::shared_ptr<SessionDataWipe> processWipe();

  // Starts the six removals in that order without waiting between them, then waits for all;
  // when any failed, fails with the first failure (in start order).
  QCoro::Task<void> run() const;

 private:
  RecentProfileCache& recentProfile_;
  LocalCacheStore& cache_;
  VpnStableSessionPrefs& stableSession_;
  PreferenceStoreSource& preferences_;
  DiagnosticPersistence& diagnostics_;
};

// SessionDataWipe::processWipe(); tests override it.
extern const platform::Provider<std::shared_ptr<SessionDataWipe>> sessionDataWipeProvider;

// clearLocalSensitiveSessionData on the process's instances.
QCoro::Task<void> clearLocalSensitiveSessionData();

// The one place where the account session changes: sign-in, registration, password reset,
// sign-out, account deletion, device removal and the account refresh. Reaches the backend
// through membershipApiServiceProvider and keeps the session only as the stored credential.
// Errors of the account client reach the caller unchanged; a failed sign-in, registration or
// deletion changes nothing.
class AuthActions final {
 public:
  explicit AuthActions(platform::ProviderContainer& container) : container_(container) {}
  AuthActions(const AuthActions&) = delete;
  AuthActions& operator=(const AuthActions&) = delete;

  // Parameters by value: the coroutines keep their own copies.
  QCoro::Task<void> login(QString account, QString password);
  QCoro::Task<RegisterRequestCodeResult> requestRegisterEmailCode(QString email);
  // A verified registration signs in.
  QCoro::Task<void> verifyRegisterEmailCode(QString code, QString email, QString password);
  QCoro::Task<PasswordResetOkResult> requestPasswordResetCode(QString email);
  // Sets the new password; no session change (the user signs in afterwards).
  QCoro::Task<void> confirmPasswordReset(QString code, QString email, QString newPassword);
  // Clears the credential, the account caches and the session data, each awaited, then
  // refreshes. A running tunnel keeps running.
  QCoro::Task<void> logout();
  // Requests and confirms the deletion, then wipes as logout does and refreshes. When either
  // request fails nothing is cleared.
  QCoro::Task<AccountDeletionConfirmResult> deleteAccount(bool ackSubscriptionCancel, QString password);
  // Removes a bound device and reloads the device list (not the membership).
  QCoro::Task<DeviceUnbindResult> deleteDevice(QString deviceId);
  QCoro::Task<AccountDeletionStatus> fetchAccountDeletionStatus();

  // Raises the session version by one, starts the refresh of the user, the membership and the
  // account profile without waiting, and reloads the account and line providers. Returns at
  // once; never fails.
  void refresh();

 private:
  QCoro::Task<void> signedIn(AuthResult result);
  QCoro::Task<void> wipeSession();

  platform::ProviderContainer& container_;
};

// One AuthActions per container.
extern const platform::Provider<std::shared_ptr<AuthActions>> authActionsProvider;

}  // namespace brisvale
