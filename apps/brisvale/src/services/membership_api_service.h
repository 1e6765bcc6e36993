#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/account_deletion_status.h"
#include "models/device_info.h"
#include "models/invite_lists.h"
#include "models/invite_profile.h"
#include "models/membership_info.h"
#include "models/plan_info.h"
#include "models/user_info.h"
#include "platform/async/scheduler.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"
#include "services/backend_request.h"
#include "services/cache/auth_token_store.h"
#include "services/membership_api_exception.h"

namespace brisvale {

// The credential of a sign-in or registration, as received (never empty).
struct AuthResult {
  QString token;
  bool operator==(const AuthResult&) const = default;
};

struct RegisterRequestCodeResult {
  qint64 retryAfter = 0;  // seconds; 0 when the answer has none
  bool operator==(const RegisterRequestCodeResult&) const = default;
};

struct PasswordResetOkResult {
  qint64 retryAfter = 0;  // seconds; 0 when the answer has none
  bool operator==(const PasswordResetOkResult&) const = default;
};

struct DeviceListResult {
  QList<DeviceInfo> devices;  // answer order, revoked devices left out
  std::optional<qint64> remainingUnbindCount;
  bool operator==(const DeviceListResult&) const = default;
};

struct DeviceUnbindResult {
  std::optional<qint64> remainingUnbindCount;
  bool operator==(const DeviceUnbindResult&) const = default;
};

// The HTTP client of the account part of the backend: membership, user, devices, the public
// plan list, sign-in, registration, password reset, account deletion and invitations. Holds no
// account state; the credential is read anew before every authenticated request.
//
// Failures: an HTTP failure becomes MembershipApiException (_mapTransportError); a missing
// credential fails with MembershipApiException::missingCredential() before anything is sent;
// a success answer whose body is present but not a JSON object (or a list member that is not
// a list) fails with platform::JsonTypeError. Nothing is retried.
class MembershipApiService final {
 public:
  // `options`: backendClientOptions. `scheduler` gives the current time (a device's default last-seen time).
  MembershipApiService(AuthTokenStore& tokens, platform::HttpClientOptions options,
                       platform::Scheduler& scheduler = platform::Scheduler::instance());
  ~MembershipApiService();
  MembershipApiService(const MembershipApiService&) = delete;
  MembershipApiService& operator=(const MembershipApiService&) = delete;

  AuthTokenStore& tokenStore() const { return sender_.tokens(); }

  // The billing membership; on any failure but one with status 401, the legacy membership.
  QCoro::Task<MembershipInfo> membership();
  QCoro::Task<MembershipInfo> billingMembership();
  QCoro::Task<MembershipInfo> membershipLegacy();
  QCoro::Task<UserInfo> me();
  // The bound devices; the one whose "device_id" equals `currentDeviceId` is marked current.
  QCoro::Task<DeviceListResult> devices(QString currentDeviceId);
  // Removes a listed device by its `id`, sent as one percent-encoded path segment. A blank id
  // throws std::invalid_argument before anything is sent.
  QCoro::Task<DeviceUnbindResult> deleteDevice(QString deviceId);
  QCoro::Task<QList<PlanInfo>> storeProducts();

  QCoro::Task<AuthResult> login(QString account, QString deviceId, std::optional<QString> deviceName, QString password);
  QCoro::Task<RegisterRequestCodeResult> requestRegisterEmailCode(QString deviceId, QString email);
  QCoro::Task<AuthResult> verifyRegisterEmailCode(QString code, QString deviceId, std::optional<QString> deviceName,
                                                  QString email, QString password);
  QCoro::Task<PasswordResetOkResult> requestPasswordResetCode(QString deviceId, QString email);
  QCoro::Task<PasswordResetOkResult> confirmPasswordReset(QString code, QString email, QString newPassword);

  QCoro::Task<AccountDeletionStatus> fetchAccountDeletionStatus();
  QCoro::Task<AccountDeletionRequestResult> requestAccountDeletion(QString deviceId);
  QCoro::Task<AccountDeletionConfirmResult> confirmAccountDeletion(bool ackSubscriptionCancel, QString deviceId,
                                                                   QString password);

  QCoro::Task<InviteProfile> getInviteProfile();
  QCoro::Task<InviteRewardsList> getInviteRewards();
  // One page of 20 invited users from `offset` (the number already shown).
  QCoro::Task<InviteChildrenList> getInviteChildren(int offset);

  // The object rule: an object as it is, anything else an empty object.
  static const platform::Json& asMap(const platform::Json& value);

 private:
  static UserInfo _userFromJson(const platform::Json& object);
  // `now` stands in for a missing or unreadable "last_seen_at".
  static DeviceInfo _deviceFromJson(const platform::Json& object, const QString& currentDeviceId,
                                    platform::UtcTime now);
  // Throws MembershipApiException::missingToken() for a missing or empty "token".
  static AuthResult _authResultFromJson(const platform::Json& body);
  static MembershipApiException _mapTransportError(const platform::TransportError& failure);

  platform::Scheduler& scheduler_;
  backend_request::Sender<MembershipApiException> sender_;
};

}  // namespace brisvale
