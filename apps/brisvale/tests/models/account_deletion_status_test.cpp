/*
 * Checks how an account deletion answer is read: missing or malformed fields fall back to defaults
 * instead of failing.
 */
#include <gtest/gtest.h>

#include "models/account_deletion_status.h"
#include "platform/core/json.h"

namespace brisvale {
namespace {

using platform::parseJson;

TEST(AccountDeletionStatusTest, ConfirmationMethods) {
  const auto status = AccountDeletionStatus::fromJson(
      parseJson(R"({"status": "pending", "confirmation_methods": ["password", null, "", "email_code"]})"));
  // Null and empty entries are dropped and the rest keep their order.
  EXPECT_EQ(status.confirmationMethods, (QStringList{"password", "email_code"}));
  EXPECT_TRUE(status.canConfirmWithPassword());

  // No list, a bare text in place of a list, and a name with a leading blank: the method must
  // match exactly, as an item of a list.
  for (const char* body :
       {"{}", R"({"confirmation_methods": "password"})", R"({"confirmation_methods": [" password"]})"}) {
    EXPECT_FALSE(AccountDeletionStatus::fromJson(parseJson(body)).canConfirmWithPassword()) << body;
  }
}

TEST(AccountDeletionStatusTest, Defaults) {
  const auto status = AccountDeletionStatus::fromJson(parseJson("{}"));
  // Ties the reader's defaults to those of the struct, so the two must change together.
  EXPECT_EQ(status, AccountDeletionStatus{});
  EXPECT_EQ(status.status, "none");
  EXPECT_EQ(status.subscriptionManageUrlHint, "none");
  const auto flags = AccountDeletionStatus::fromJson(parseJson(R"({"has_active_subscription_hint": true,
      "email_bind_required": "true", "reauth_required": true, "subscription_manage_url_hint": "https://x"})"));
  EXPECT_TRUE(flags.hasActiveSubscriptionHint);
  // The text "true" does not set a flag; only the JSON value true does.
  EXPECT_FALSE(flags.emailBindRequired);
  EXPECT_TRUE(flags.reauthRequired);
  EXPECT_EQ(flags.subscriptionManageUrlHint, "https://x");
}

}  // namespace
}  // namespace brisvale
