#include "models/account_deletion_status.h"

#include "models/account_json.h"
#include "platform/core/lenient.h"

namespace brisvale {

namespace aj = account_json;

AccountDeletionStatus AccountDeletionStatus::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  AccountDeletionStatus status;
  status.status = aj::textOr(map, "status", QStringLiteral("none"));
  status.confirmationMethods =
      platform::readTextList(platform::field(map, "confirmation_methods"), platform::TextListRule{.skipNulls = true});
  status.hasActiveSubscriptionHint = aj::flag(map, "has_active_subscription_hint");
  status.subscriptionManageUrlHint = aj::textOr(map, "subscription_manage_url_hint", QStringLiteral("none"));
  status.emailBindRequired = aj::flag(map, "email_bind_required");
  status.reauthRequired = aj::flag(map, "reauth_required");
  return status;
}

bool AccountDeletionStatus::canConfirmWithPassword() const {
  return confirmationMethods.contains(QStringLiteral("password"));
}

AccountDeletionRequestResult AccountDeletionRequestResult::fromJson(const platform::Json&) { return {}; }

AccountDeletionConfirmResult AccountDeletionConfirmResult::fromJson(const platform::Json&) { return {}; }

}  // namespace brisvale
