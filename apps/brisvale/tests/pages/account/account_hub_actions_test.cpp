// The account hub's taps with held fakes: copy and sign-out confirm only after their wait and
// only while the hub is shown, a second sign-out is ignored, every tap reaches its own target,
// and every navigation action makes its own page.

#include "pages/account/account_hub_actions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

#include "completer.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::Completer;

// Lets spawned work run up to its next held answer; it returns without waiting for that answer.
void drain() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Turns the held bool into the void task the seams need. The completer is taken by value, so the
// wait stays tied to the one in use at the call even when the test assigns a new one. A failure is
// rethrown by the co_await and so reaches the action.
QCoro::Task<void> waitFor(Completer<bool> completer) {
  QCoro::Task<bool> waiting = completer.task();
  co_await std::move(waiting);
}

// Records what each tap causes and holds the clipboard write and the sign-out until the test ends
// them. Both the shown flag and the localizations are read through the fixture at call time, so a
// test may change them between steps.
class AccountHubActionsTest : public ::testing::Test {
 protected:
  AccountHubActions actions{AccountHubActions::Seams{
      .shownGuard = [this] { return [this] { return shown; }; },
      .showSnackBar = [this](const QString& text) { snacks.append(text); },
      .localizations = [this] { return l10n; },
      .open = [this](AccountHubAction action) { opened.append(action); },
      .writeClipboard =
          [this](QString text) {
            copied.append(text);
            return waitFor(clipboard);
          },
      .logout =
          [this] {
            ++logouts;
            return waitFor(logout);
          },
      .refreshAccount = [this] { calls.append(u"account"_s); },
      .refreshUser = [this] { calls.append(u"user"_s); },
      .refreshMembership = [this] { calls.append(u"membership"_s); },
  }};

  Completer<bool> clipboard;
  Completer<bool> logout;
  std::shared_ptr<const AppLocalizations> l10n = std::make_shared<AppLocalizationsZh>();
  bool shown = true;
  QStringList snacks, copied, calls;
  QList<AccountHubAction> opened;
  int logouts = 0;
};

TEST_F(AccountHubActionsTest, CopyConfirmsOnlyAfterTheWriteWhileShown) {
  // Of the three endings only a finished write with the hub still shown may confirm; a hub that
  // has closed and a write that failed both stay silent.
  const struct {
    bool shownAfter;
    bool fails;
    QStringList snacks;
  } cases[] = {
      {true, false, {u"User ID copied"_s}},
      {false, false, {}},
      {true, true, {}},
  };
  // Switched from the Chinese default to show that the confirmation text comes from the
  // localizations seam.
  l10n = std::make_shared<AppLocalizationsEn>();
  for (const auto& c : cases) {
    clipboard = {};
    snacks.clear();
    shown = true;
    actions.run(AccountHubAction::copyUserId, u"u-1001"_s);
    drain();
    EXPECT_TRUE(snacks.isEmpty());
    // Changed after the write has started and before it ends, so the guard has to be asked after
    // the wait.
    shown = c.shownAfter;
    if (c.fails) {
      clipboard.fail(std::runtime_error("clipboard busy"));
    } else {
      clipboard.complete(true);
    }
    drain();
    EXPECT_EQ(snacks, c.snacks);
  }
  // One write per case, the failed one included: the text is recorded before the outcome is known.
  EXPECT_EQ(copied, QStringList(3, u"u-1001"_s));
}

TEST_F(AccountHubActionsTest, SignOutConfirmsAfterTheWipeAndOnlyOnce) {
  actions.run(AccountHubAction::signOut);
  // Tapped while the first sign-out is still held, so it is dropped and does not wait its turn.
  actions.run(AccountHubAction::signOut);
  drain();
  EXPECT_EQ(logouts, 1);
  EXPECT_TRUE(actions.isSigningOut());
  EXPECT_TRUE(snacks.isEmpty());
  logout.complete(true);
  drain();
  EXPECT_EQ(snacks, QStringList{u"已退出登录"_s});
  EXPECT_FALSE(actions.isSigningOut());

  // Closed while the wipe runs: nothing shown.
  logout = {};
  // Accepted because the first sign-out has finished and reset the signing-out flag; the count
  // becomes 2 while the list of notices keeps its single entry.
  actions.run(AccountHubAction::signOut);
  drain();
  shown = false;
  logout.complete(true);
  drain();
  EXPECT_EQ(logouts, 2);
  EXPECT_EQ(snacks, QStringList{u"已退出登录"_s});
}

TEST_F(AccountHubActionsTest, EveryTapReachesItsTarget) {
  const QList<AccountHubAction> navigation{AccountHubAction::signIn,     AccountHubAction::registration,
                                           AccountHubAction::membership, AccountHubAction::invite,
                                           AccountHubAction::security,   AccountHubAction::devices,
                                           AccountHubAction::orders,     AccountHubAction::language,
                                           AccountHubAction::helpCenter, AccountHubAction::about};
  for (const AccountHubAction action : navigation) actions.run(action);
  for (const AccountHubAction action :
       {AccountHubAction::refreshAccount, AccountHubAction::retryUser, AccountHubAction::retryMembership}) {
    actions.run(action);
  }
  // Equal lists mean that each navigation tap opened its own action once and in order, and that
  // the refresh and retry taps opened nothing.
  EXPECT_EQ(opened, navigation);
  EXPECT_EQ(calls, (QStringList{u"account"_s, u"user"_s, u"membership"_s}));
  EXPECT_EQ(logouts, 0);
  EXPECT_TRUE(copied.isEmpty());
}

TEST(AccountHubPagesTest, EachNavigationActionMakesItsOwnPage) {
  QStringList made;
  // Each factory notes its name and returns null, so no real page or application object is needed.
  const auto record = [&made](const char* name) {
    return [&made, name](platform::ProviderContainer&) -> QWidget* {
      made.append(QString::fromLatin1(name));
      return nullptr;
    };
  };
  PageFactories factories;
  factories.loginPage = record("login");
  factories.registerEmailPage = record("register");
  factories.membershipPage = record("membership");
  factories.invitePage = record("invite");
  factories.accountSecurityPage = record("security");
  factories.deviceManagementPage = record("devices");
  factories.ordersPage = record("orders");
  factories.helpCenterPage = record("help");
  factories.aboutPage = record("about");
  platform::ProviderContainer container;
  // Walks the enum by number, which relies on its values running from 0 without gaps and on
  // retryMembership being last; a member added after it would not be visited.
  for (int i = 0; i <= static_cast<int>(AccountHubAction::retryMembership); ++i) {
    EXPECT_EQ(makeAccountHubPage(static_cast<AccountHubAction>(i), factories, container), nullptr);
  }
  // Every call returns null here, so this list is what tells the pages apart. It follows the
  // enum's order and has nine names for the ten navigation actions, because language calls none of
  // these factories.
  EXPECT_EQ(made, (QStringList{u"login"_s, u"register"_s, u"membership"_s, u"invite"_s, u"security"_s, u"devices"_s,
                               u"orders"_s, u"help"_s, u"about"_s}));
}

}  // namespace
}  // namespace brisvale
