/*
 * Routes a tap on the account hub: navigation goes through `open`, refreshes call their seam
 * directly, and sign-out and copy run as spawned coroutines. Both coroutines take the shown test
 * before they wait and ask it afterwards, before they touch the object again. makeAccountHubPage()
 * is the other half, mapping a navigation action to its page.
 */
#include "pages/account/account_hub_actions.h"

#include <exception>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"

namespace brisvale {

QWidget* makeAccountHubPage(AccountHubAction action, const PageFactories& factories,
                            platform::ProviderContainer& container) {
  // No default here, so a compiler that warns about unhandled enumerators points at a new action
  // that has no case yet.
  switch (action) {
    case AccountHubAction::signIn:
      return factories.loginPage(container);
    case AccountHubAction::registration:
      return factories.registerEmailPage(container);
    case AccountHubAction::membership:
      return factories.membershipPage(container);
    case AccountHubAction::invite:
      return factories.invitePage(container);
    case AccountHubAction::security:
      return factories.accountSecurityPage(container);
    case AccountHubAction::devices:
      return factories.deviceManagementPage(container);
    case AccountHubAction::orders:
      return factories.ordersPage(container);
    case AccountHubAction::helpCenter:
      return factories.helpCenterPage(container);
    case AccountHubAction::about:
      return factories.aboutPage(container);
    case AccountHubAction::refreshAccount:
    case AccountHubAction::signOut:
    case AccountHubAction::copyUserId:
    case AccountHubAction::language:
    case AccountHubAction::retryUser:
    case AccountHubAction::retryMembership:
      break;
  }
  return nullptr;
}

void AccountHubActions::run(AccountHubAction action, const QString& userId) {
  switch (action) {
    case AccountHubAction::refreshAccount:
      seams_.refreshAccount();
      return;
    case AccountHubAction::retryUser:
      seams_.refreshUser();
      return;
    case AccountHubAction::retryMembership:
      seams_.refreshMembership();
      return;
    case AccountHubAction::signOut:
      platform::spawn(signOut(), "account hub sign-out");
      return;
    case AccountHubAction::copyUserId:
      platform::spawn(copyUserId(userId), "account hub copy");
      return;
    // Page actions and the language action land here, as does an action added later without its
    // own case.
    default:
      seams_.open(action);
      return;
  }
}

// `userId` is taken by value, so the text lives in the coroutine frame for the whole wait,
// whatever happens to the caller's string.
QCoro::Task<void> AccountHubActions::copyUserId(QString userId) {
  const std::function<bool()> shown = seams_.shownGuard();
  const platform::StepError notCopied = co_await platform::attempt([&] { return seams_.writeClipboard(userId); });
  if (notCopied) {
    // The empty callback adds no message of its own, so a failed copy ends without a snack bar.
    platform::handleError(notCopied, [](const std::exception&) {});
    co_return;  // nothing copied, nothing to confirm
  }
  if (!shown()) co_return;
  seams_.showSnackBar(
      zhOrEn(*seams_.localizations(), QStringLiteral("用户 ID 已复制"), QStringLiteral("User ID copied")));
}

QCoro::Task<void> AccountHubActions::signOut() {
  // The flag is set before the wait starts, so a second tap during the logout returns here and
  // does not call logout again.
  if (signingOut_) co_return;
  const std::function<bool()> shown = seams_.shownGuard();
  signingOut_ = true;
  // The failure is held rather than thrown at once, so that the flag can be reset first.
  const std::exception_ptr failure = co_await platform::attempt([&] { return seams_.logout(); });

  if (!shown()) co_return;  // `this` may be gone with the page
  signingOut_ = false;
  // Comes after the reset, so a failed sign-out can be tried again; the exception goes to whoever
  // awaits the task and no "Signed out" appears.
  if (failure) std::rethrow_exception(failure);
  seams_.showSnackBar(zhOrEn(*seams_.localizations(), QStringLiteral("已退出登录"), QStringLiteral("Signed out")));
}

}  // namespace brisvale
