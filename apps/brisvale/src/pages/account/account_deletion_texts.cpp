/*
 * Turns the loaded deletion status and API errors into what the deletion screen shows, without
 * touching a widget. The error functions map a failure to a Chinese sentence, and
 * accountDeletionView() derives visibility, hint and button state from the screen state. All of it
 * is pure: the same input gives the same result, and nothing is stored between calls.
 */
#include "pages/account/account_deletion_texts.h"

namespace brisvale {

// Either sign is enough: a 404 without a code counts, and so does this code under another status.
bool isAccountDeletionDisabled(const MembershipApiException& error) {
  return error.statusCode() == 404 || error.code() == u"err_not_found";
}

bool isAccountDeletionBindRequired(const MembershipApiException& error) {
  return error.code() == u"err_email_bind_required" || error.code() == u"err_deletion_reauth_required";
}

QString accountDeletionLoadErrorMessage(const MembershipApiException& error) {
  // Tested before the binding codes, so a 404 gives this text whatever its code is.
  if (isAccountDeletionDisabled(error)) return QStringLiteral("账号删除功能暂未开放，请联系客服。");
  if (isAccountDeletionBindRequired(error)) return QString::fromUtf16(kDeletionBindRequired);
  return QString::fromUtf16(kDeletionLoadFailed);
}

QString accountDeletionSubmitErrorMessage(const MembershipApiException& error) {
  // Only the code is read here, not the HTTP status. A missing code becomes an empty string,
  // matches no branch and ends in the general failure text.
  const QString code = error.code().value_or(QString());
  if (code == u"err_not_found" || code == u"err_deletion_not_allowed") {
    return QStringLiteral("账号删除功能暂未开放，请联系客服。");
  }
  if (code == u"err_email_bind_required" || code == u"err_deletion_reauth_required") {
    return QString::fromUtf16(kDeletionBindRequired);
  }
  if (code == u"err_deletion_confirm_invalid") return QStringLiteral("密码不正确，请重试。");
  if (code == u"err_subscription_ack_required") return QString::fromUtf16(kDeletionAckMissing);
  if (code == u"err_deletion_not_pending") return QStringLiteral("操作失败，请稍后重试。");
  if (code == u"err_deletion_rate_limited") return QStringLiteral("操作过于频繁，请稍后再试。");
  return QString::fromUtf16(kDeletionSubmitFailed);
}

QString accountDeletionSubscriptionHint(const QString& manageHint) {
  // Lower case first, so "Apple" and "apple" choose the same text; an empty or unknown hint falls
  // through to the sentence that names both stores.
  const QString hint = manageHint.toLower();
  if (hint == u"apple") {
    return QStringLiteral(
        "检测到您可能有 App Store 自动续费订阅。删除账号不会自动取消订阅，请先在 iPhone「设置 → Apple ID → "
        "订阅」中取消后再继续。");
  }
  if (hint == u"google" || hint == u"android") {
    return QStringLiteral(
        "检测到您可能有 Google Play 自动续费订阅。删除账号不会自动取消订阅，请先在 Google "
        "Play「订阅」中取消后再继续。");
  }
  return QStringLiteral(
      "如有自动续费订阅，请先在对应应用商店（App Store 或 Google Play）管理并取消订阅，再申请删除账号。");
}

bool deletionBlocked(const AccountDeletionStatus& status) { return status.emailBindRequired || status.reauthRequired; }

AccountDeletionView accountDeletionView(const AccountDeletionState& state) {
  AccountDeletionView view;
  view.loading = state.loading;
  view.message = state.message;
  // Only a running submit turns the button off; `acknowledged` has no part in it.
  view.submitEnabled = !state.submitting;
  // Without a status the acknowledgement and the confirmation card keep their false defaults, so
  // only the general hint is filled in.
  if (!state.status) {
    view.subscriptionHint = QStringLiteral("如有自动续费订阅，请先在对应应用商店管理并取消订阅，再申请删除账号。");
    return view;
  }
  const AccountDeletionStatus& status = *state.status;
  view.subscriptionHint = accountDeletionSubscriptionHint(status.subscriptionManageUrlHint);
  view.acknowledgeShown = status.hasActiveSubscriptionHint;
  view.confirmationShown = !deletionBlocked(status) && status.canConfirmWithPassword();
  // Tied to the confirmation: a "pending" status that also has emailBindRequired shows neither.
  view.pendingNoticeShown = view.confirmationShown && status.status == u"pending";
  return view;
}

}  // namespace brisvale
