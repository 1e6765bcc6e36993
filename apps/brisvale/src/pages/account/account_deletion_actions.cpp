/*
 * Runs the account deletion screen's two flows, loading the status and submitting the deletion,
 * and reports each new state through the show seam. A flow copies what it needs before its first
 * wait, because the page that owns these actions may be destroyed meanwhile. After a wait it asks
 * the guard first and touches members only if the page is still shown.
 */
#include "pages/account/account_deletion_actions.h"

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"

namespace brisvale {

// Stores before it reports, so a show callback that reads state() or calls back in sees the new
// state.
void AccountDeletionActions::setState(AccountDeletionState state) {
  state_ = std::move(state);
  if (seams_.show) seams_.show(state_);
}

QCoro::Task<void> AccountDeletionActions::loadStatus() {
  // Taken before the wait, while the page surely exists; fetch is copied for the same reason.
  const std::function<bool()> shown = seams_.watchShown();
  const auto fetch = seams_.fetchStatus;
  AccountDeletionState next = state_;
  next.loading = true;
  next.message.reset();
  setState(next);
  platform::Attempt<AccountDeletionStatus> fetched = co_await platform::attempt([&] { return fetch(); });
  std::optional<AccountDeletionStatus> status = std::move(fetched.value);
  std::optional<QString> failure;
  if (fetched.error) {
    failure = platform::handleError(
        fetched.error, [](const MembershipApiException& error) { return accountDeletionLoadErrorMessage(error); },
        [] { return QString::fromUtf16(kDeletionLoadFailed); });
  }
  if (!shown()) co_return;  // the page, and these actions with it, may be gone
  // Read again, since the state may have changed during the wait. Reusing the old copy would undo
  // that change. After a failed load an earlier status is kept.
  next = state_;
  next.loading = false;
  if (status) {
    next.status = status;
    if (deletionBlocked(*status)) next.message = QString::fromUtf16(kDeletionBindRequired);
  } else {
    next.message = failure;
  }
  setState(next);
}

void AccountDeletionActions::setAcknowledged(bool acknowledged) {
  AccountDeletionState next = state_;
  next.acknowledged = acknowledged;
  setState(next);
}

QCoro::Task<void> AccountDeletionActions::submit(QString password) {
  if (!state_.status || deletionBlocked(*state_.status) || state_.submitting) co_return;
  // True just when a subscription is hinted. The check below then demands the tick, so
  // deleteAccount gets true for an acknowledged subscription and false when there was none to
  // acknowledge.
  const bool ack = state_.status->hasActiveSubscriptionHint;
  if (ack && !state_.acknowledged) {
    AccountDeletionState next = state_;
    next.message = QString::fromUtf16(kDeletionAckMissing);
    setState(next);
    co_return;
  }
  if (password.isEmpty()) {
    AccountDeletionState next = state_;
    next.message = QString::fromUtf16(kDeletionPasswordMissing);
    setState(next);
    co_return;
  }
  const Seams seams = seams_;  // a copy: the page may go during a wait
  const std::function<bool()> shown = seams.watchShown();
  const std::optional<bool> answer = co_await seams.confirmDeletion();
  // Both "no" and a dismissed question stop here, with the state untouched.
  if (answer != true || !shown()) co_return;
  AccountDeletionState next = state_;
  next.submitting = true;
  next.message.reset();
  setState(next);
  const platform::StepError refused = co_await platform::attempt([&] { return seams.deleteAccount(ack, password); });
  const bool deleted = !refused;
  std::optional<QString> failure;
  if (refused) {
    failure = platform::handleError(
        refused, [](const MembershipApiException& error) { return accountDeletionSubmitErrorMessage(error); },
        [] { return QString::fromUtf16(kDeletionSubmitFailed); });
  }

  if (!shown()) co_return;
  if (deleted) {
    seams.showSnackBar(QStringLiteral("账号已删除"));
    seams.showSignIn();
  }
  // Checked again because showSignIn may have removed the page. If it is still there, submitting
  // is cleared so that the button can work again.
  if (!shown()) co_return;  // the sign-in page replaced this one
  next = state_;
  next.submitting = false;
  next.message = failure;
  setState(next);
}

}  // namespace brisvale
