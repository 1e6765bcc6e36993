#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/json.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {

// The account endpoints of the simulated backend, with two users, mailed codes readable by
// tests, device limits, deletion, invitations and the plan lists:
//   POST   /api/auth/login                          "login"
//   POST   /api/auth/register/request-code          "register_code"
//   POST   /api/auth/register/verify                "register_verify"
//   POST   /api/auth/password/reset/request-code    "reset_code"
//   POST   /api/auth/password/reset/confirm         "reset_confirm"
//   GET    /api/me                                  "me"
//   GET    /api/billing/membership                  "billing_membership"
//   GET    /api/membership                          "membership"
//   GET    /api/devices                             "devices"
//   DELETE /api/devices/<id, one encoded segment>   "delete_device"
//   GET    /api/account/deletion/status             "deletion_status"
//   POST   /api/account/deletion/request            "deletion_request"
//   POST   /api/account/deletion/confirm            "deletion_confirm"
//   GET    /api/invite/profile | rewards | children "invite_profile" | "invite_rewards" | "invite_children"
//   GET    /api/store/products                      "store_products"
// (The dedicated store lives in DedicatedStoreArea, which takes emailOfToken as its account
// resolver.)
// Error answers carry "error" (a readable text) and "code", and where they apply "retry_after",
// "next_allowed_at" and "remaining_unbind_count". A bearer request without a credential is
// 401 "err_auth_required"; with one the backend does not know (or revoked), 401
// "err_invalid_token". Sign-in and registration hand out fresh credentials, which the whole
// simulator accepts (BackendState). Any endpoint fails on demand through
// BackendSimulator::failNext / setFault with the names above.
class AccountArea final : public BackendArea {
 public:
  static constexpr char kAliceEmail[] = "alice@example.com";
  static constexpr char kAlicePassword[] = "alice-pass-1";
  static constexpr char kBobEmail[] = "bob@example.com";
  static constexpr char kBobPassword[] = "bob-pass-1";
  // Seconds between two codes to one address.
  static constexpr int kCodeCooldownSeconds = 60;
  // Seconds between two unbinds of one user (at most 3 in 30 days: remainingUnbinds).
  static constexpr int kUnbindCooldownSeconds = 24 * 3600;

  struct Device {
    QString id;        // the backend's id of the binding
    QString deviceId;  // the client's device identifier
    QString name;
    QString platform;
    QDateTime lastSeenAt;
    std::optional<QDateTime> revokedAt;
  };

  struct User {
    QString id;
    QString email;
    QString password;
    QString displayName;
    QString role = QStringLiteral("user");
    bool disabled = false;
    // Membership: a plan code for a paid plan, none for the free tier.
    std::optional<QString> planCode;
    QString planName;
    QDateTime planEndsAt;
    int deviceLimit = 1;
    QList<Device> devices;
    int remainingUnbinds = 3;
    std::optional<QDateTime> nextUnbindAllowedAt;  // when no unbinds remain
    std::optional<QDateTime> lastUnbindAt;         // the day's cool-down runs from it
    QString deletionStatus = QStringLiteral("none");
    bool activeSubscription = false;
    // What the deletion status says besides the status (available false: 404 "err_not_found").
    struct Deletion {
      bool available = true;
      QStringList confirmationMethods{QStringLiteral("password")};
      QString manageHint = QStringLiteral("apple");  // sent while a subscription is active
      bool emailBindRequired = false;
      bool reauthRequired = false;
    } deletion;
    QString inviteCode;
    bool pointsEnabled = true;
    int pendingReviewCount = 0;
    QList<platform::Json> inviteChildren;
    QList<platform::Json> inviteRewards;
  };

  // Alice: a paid monthly member (3 devices, one phone bound, two invited users). Bob: free
  // tier, one device.
  AccountArea();

  void install(BackendRoutes& routes, BackendState& state) override;

  // `count` invitees for a user's inviteChildren (every other one connected, 3 days each).
  static QList<platform::Json> sampleInvitees(int count);

  // The user with this e-mail address (any case), or null.
  User* user(const QString& email);
  // The last registration or password-reset code mailed to the address.
  std::optional<QString> registrationCode(const QString& email) const;
  std::optional<QString> resetCode(const QString& email) const;
  // Forgets the time of the last code to every address (the cool-down restarts).
  void resetCodeCooldowns();
  // The e-mail address of the user a live credential belongs to; none for any other.
  std::optional<QString> emailOfToken(const QString& token) const;
  // The credentials handed out so far to the user, oldest first.
  QList<QString> tokensOf(const QString& email) const;
  // Ends every session of the user: its credentials get 401 "err_invalid_token" from now on.
  void revokeSessions(const QString& email);
  // The billing membership endpoint answers 404 while off (the client falls back).
  void setBillingAvailable(bool available) { billingAvailable_ = available; }
  // Replaces the plan list answer's "products".
  void setProducts(platform::Json products) { products_ = std::move(products); }

 private:
  using Handler = BackendRoutes::Handler;

  TestResponse login(const RecordedRequest& request);
  TestResponse requestCode(const RecordedRequest& request, bool registration);
  TestResponse verifyRegistration(const RecordedRequest& request);
  TestResponse confirmReset(const RecordedRequest& request);
  TestResponse me(User& user) const;
  TestResponse billing(User& user) const;
  TestResponse legacy(User& user) const;
  TestResponse devices(User& user) const;
  TestResponse deleteDevice(User& user, const QString& id);
  TestResponse deletionStatus(User& user) const;
  TestResponse requestDeletion(User& user);
  TestResponse confirmDeletion(User& user, const RecordedRequest& request);
  TestResponse inviteProfile(User& user) const;
  TestResponse inviteRewards(User& user) const;
  TestResponse inviteChildren(User& user, const RecordedRequest& request) const;
  TestResponse storeProducts() const;

  // Wraps a handler of a bearer endpoint: finds the signed-in user or answers 401.
  Handler authorized(std::function<TestResponse(User&, const RecordedRequest&)> handler);
  // Binds the client's device to the user; false when the device limit is reached.
  bool bindDevice(User& user, const QString& deviceId, const QString& name, const QString& platform);
  void addDeleteRoute(const Device& device);
  QString issueToken(User& user);
  User& addUser(User user);

  BackendRoutes* routes_ = nullptr;
  BackendState* state_ = nullptr;
  std::vector<std::unique_ptr<User>> users_;  // a deleted account is removed
  QHash<QString, QString> tokenOwner_;        // credential -> user id
  QHash<QString, QString> registrationCodes_;
  QHash<QString, QString> resetCodes_;
  QHash<QString, QDateTime> lastCodeAt_;
  int nextUserId_ = 1001;
  int nextDeviceId_ = 501;
  bool billingAvailable_ = true;
  platform::Json products_;
};

// An account error answer: {"error": error, "code": code} and the extra members.
TestResponse accountError(int status, const QString& code, const QString& error,
                          const platform::Json& extra = platform::Json::object());

}  // namespace devstack
