#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/json.h"

namespace brisvale {

// The answer of "/api/account/deletion/status".
struct AccountDeletionStatus {
  QString status = QStringLiteral("none");
  QStringList confirmationMethods;
  bool hasActiveSubscriptionHint = false;
  QString subscriptionManageUrlHint = QStringLiteral("none");
  bool emailBindRequired = false;
  bool reauthRequired = false;

  static AccountDeletionStatus fromJson(const platform::Json& object);
  // The deletion can be confirmed with the password.
  bool canConfirmWithPassword() const;

  bool operator==(const AccountDeletionStatus&) const = default;
};

// The answer of "/api/account/deletion/request": what counts is that the call succeeded.
struct AccountDeletionRequestResult {
  static AccountDeletionRequestResult fromJson(const platform::Json& object);
  bool operator==(const AccountDeletionRequestResult&) const = default;
};

// The answer of "/api/account/deletion/confirm": what counts is that the call succeeded.
struct AccountDeletionConfirmResult {
  static AccountDeletionConfirmResult fromJson(const platform::Json& object);
  bool operator==(const AccountDeletionConfirmResult&) const = default;
};

}  // namespace brisvale
