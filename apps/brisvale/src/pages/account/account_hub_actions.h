#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "pages/account/account_hub_view.h"
#include "pages/page_factories.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The page an entry or button of the hub opens (made by the page factories), or null for a tap
// that opens no page (the language sheet, the refreshes, sign-out, copy).
QWidget* makeAccountHubPage(AccountHubAction action, const PageFactories& factories,
                            platform::ProviderContainer& container);

// What the hub does on a tap, over what it reaches outside (the page binds them to the
// navigator, the language sheet, the clipboard, AuthActions and the account notifiers; tests
// pass fakes that hold each wait). After a wait nothing is shown unless the hub still is.
class AccountHubActions final {
 public:
  struct Seams {
    // A "still shown" test captured now, asked after every wait.
    std::function<std::function<bool()>()> shownGuard;
    std::function<void(const QString&)> showSnackBar;
    std::function<std::shared_ptr<const AppLocalizations>()> localizations;
    // Pushes the page of a navigation action, or opens the language sheet.
    std::function<void(AccountHubAction)> open;
    std::function<QCoro::Task<void>(QString)> writeClipboard;  // may fail: then no snack bar
    std::function<QCoro::Task<void>()> logout;                 // AuthActions::logout
    std::function<void()> refreshAccount;                      // AuthActions::refresh, not awaited
    std::function<void()> refreshUser;                         // the user card's retry
    std::function<void()> refreshMembership;                   // the membership card's retry
  };

  explicit AccountHubActions(Seams seams) : seams_(std::move(seams)) {}
  AccountHubActions(const AccountHubActions&) = delete;
  AccountHubActions& operator=(const AccountHubActions&) = delete;

  // Runs the tap's action; sign-out and copy run in the background. `userId` is the shown
  // user's id (what copy copies).
  void run(AccountHubAction action, const QString& userId = {});

  // Copies the id, then "用户 ID 已复制" / "User ID copied".
  QCoro::Task<void> copyUserId(QString userId);
  // Signs out, then "已退出登录" / "Signed out". A second tap while it runs is ignored.
  QCoro::Task<void> signOut();
  bool isSigningOut() const { return signingOut_; }

 private:
  Seams seams_;
  bool signingOut_ = false;
};

}  // namespace brisvale
