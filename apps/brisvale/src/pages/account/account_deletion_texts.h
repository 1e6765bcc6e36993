#pragma once

#include <QString>

#include <optional>

#include "models/account_deletion_status.h"
#include "services/membership_api_exception.h"

namespace brisvale {

// The account deletion screen's texts and what it shows, without widgets (Chinese only).

// Status 404 or code "err_not_found".
bool isAccountDeletionDisabled(const MembershipApiException& error);
// Code "err_email_bind_required" or "err_deletion_reauth_required".
bool isAccountDeletionBindRequired(const MembershipApiException& error);
QString accountDeletionLoadErrorMessage(const MembershipApiException& error);
QString accountDeletionSubmitErrorMessage(const MembershipApiException& error);
// By the hint in lower case ("apple", "google"/"android", anything else).
QString accountDeletionSubscriptionHint(const QString& manageHint);

inline constexpr char16_t kDeletionBindRequired[] = u"删除账号前需先完成邮箱验证，请联系客服协助。";
inline constexpr char16_t kDeletionLoadFailed[] = u"加载失败，请检查网络后重试。";
inline constexpr char16_t kDeletionSubmitFailed[] = u"操作失败，请检查网络后重试。";
inline constexpr char16_t kDeletionAckMissing[] = u"请先确认已在应用商店管理订阅后再继续。";
inline constexpr char16_t kDeletionPasswordMissing[] = u"请输入当前密码以确认删除。";

// The screen's state (the password stays in its field).
struct AccountDeletionState {
  bool loading = true;
  bool submitting = false;
  bool acknowledged = false;
  std::optional<QString> message;
  std::optional<AccountDeletionStatus> status;
  bool operator==(const AccountDeletionState&) const = default;
};

// A loaded status that needs an e-mail binding or a new sign-in first.
bool deletionBlocked(const AccountDeletionStatus& status);

struct AccountDeletionView {
  bool loading = true;  // the spinner alone
  QString subscriptionHint;
  bool acknowledgeShown = false;
  std::optional<QString> message;
  bool confirmationShown = false;
  bool pendingNoticeShown = false;
  bool submitEnabled = true;
  bool operator==(const AccountDeletionView&) const = default;
};
AccountDeletionView accountDeletionView(const AccountDeletionState& state);

}  // namespace brisvale
