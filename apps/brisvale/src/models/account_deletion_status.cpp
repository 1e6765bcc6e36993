/*
 * Decodes the answers of the account deletion calls. Only the status answer carries data; the
 * request and confirm answers decode to empty structs whatever the body holds.
 */
#include "models/account_deletion_status.h"

#include "platform/core/lenient.h"

namespace brisvale {

// The "none" fallbacks repeat the member defaults in the header, so change both together or a
// missing key will differ from a default-constructed status.
AccountDeletionStatus AccountDeletionStatus::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  AccountDeletionStatus status;
  status.status = platform::readTextOr(map, "status", QStringLiteral("none"));
  status.confirmationMethods =
      platform::readTextList(platform::field(map, "confirmation_methods"), platform::TextListRule{.skipNulls = true});
  status.hasActiveSubscriptionHint = platform::readFlag(map, "has_active_subscription_hint");
  status.subscriptionManageUrlHint = platform::readTextOr(map, "subscription_manage_url_hint", QStringLiteral("none"));
  status.emailBindRequired = platform::readFlag(map, "email_bind_required");
  status.reauthRequired = platform::readFlag(map, "reauth_required");
  return status;
}

// An exact, case-sensitive match against the listed methods; an empty list gives false.
bool AccountDeletionStatus::canConfirmWithPassword() const {
  return confirmationMethods.contains(QStringLiteral("password"));
}

AccountDeletionRequestResult AccountDeletionRequestResult::fromJson(const platform::Json&) { return {}; }

AccountDeletionConfirmResult AccountDeletionConfirmResult::fromJson(const platform::Json&) { return {}; }

}  // namespace brisvale
