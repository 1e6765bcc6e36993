// Screenshots of the account hub (label "screenshots"): signed in with a dedicated line, the
// invitation summary and a stale user card; signed out; the sections loading and failed; the
// language sheet opened from its entry.

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>

#include "pages/account/account_hub_page.h"
#include "pages/account/account_hub_sources.h"
#include "platform/state/provider_container.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using platform::AsyncValue;
using testing::ScreenHarness;
using testing::ShotLanguage;

// Wraps a value as loaded. A `lastError` doesn't turn it into a failure: value and error travel
// together, which is how a section shows old data with a note.
template <typename T>
AsyncValue<CachedLoadState<T>> cached(T value, std::optional<QString> lastError = std::nullopt) {
  return AsyncValue<CachedLoadState<T>>::data(CachedLoadState<T>(std::move(value), false, std::nullopt, lastError));
}

// The fullest state of the hub. The other signed-in variant, failing(), starts from it and
// replaces single sections, so a change here shows in both.
AccountHubInputs signedIn() {
  UserInfo user;
  user.id = u"usr_8f3a2c71d9"_s;
  user.displayName = u"Alice Chen"_s;
  user.authStatus = AuthStatus::authenticated;
  // Long on purpose, as the address itself says, to show how the detail line copes with little
  // room.
  user.email = u"alice.chen.long-address@example.com"_s;
  MembershipInfo membership;
  membership.status = MembershipStatus::active;
  membership.deviceLimit = 3;
  membership.deviceUsed = 2;
  // With an active line, the membership text describes the line and its expiry date in place of
  // the general membership status.
  DedicatedInstance line;
  line.dedicatedType = u"personal"_s;
  line.regionScope = u"overseas"_s;
  line.status = u"active"_s;
  line.expiresAtDisplay = u"2026-07-01"_s;
  InviteProfile invite;
  // Two invitees and a bonus above zero select the summary that gives both numbers, here 2 people
  // and 4 days. With no bonus the text would have no day count.
  invite.totalInvitees = 2;
  invite.totalBonusDaysEarned = 4;
  AccountHubInputs in;
  // The error text beside a loaded user gives the stale card: Alice stays on screen with this
  // note.
  in.user = cached(user, u"网络异常，已显示上次账户数据"_s);
  in.membership = cached(membership);
  in.instances = AsyncValue<QList<DedicatedInstance>>::data({line});
  in.loggedIn = AsyncValue<bool>::data(true);
  in.invite = AsyncValue<std::optional<InviteProfile>>::data(invite);
  return in;
}

// `invite` stays at its default, which is harmless here because the hub has no invite entry when
// `loggedIn` is false.
AccountHubInputs signedOut() {
  AccountHubInputs in;
  in.user = cached(UserInfo::guest());
  in.membership = cached(MembershipInfo::signedOut());
  in.instances = AsyncValue<QList<DedicatedInstance>>::data({});
  in.loggedIn = AsyncValue<bool>::data(false);
  // An explicit choice makes the language entry name the language. Left unset, it would say that
  // it follows the system.
  in.localeChoice = AppLocale(u"zh"_s);
  return in;
}

// Keeps `loggedIn` true from signedIn(), so the invite entry is still there to show its loading
// text.
AccountHubInputs failing() {
  AccountHubInputs in = signedIn();
  // The exception is the cause, while the text beside it, code in brackets included, is what the
  // card displays.
  in.user = AsyncValue<CachedLoadState<UserInfo>>::failure(std::make_exception_ptr(std::runtime_error("offline")),
                                                           u"[err_service_unavailable] 服务暂时不可用，请稍后再试"_s);
  // A default AsyncValue counts as loading, so these two sections show their loading forms next to
  // the failed user card.
  in.membership = {};
  in.invite = {};
  return in;
}

// `toEnd`: scrolled to the end of the hub (the settings entries and the beta notice);
// `languageSheet`: with the language sheet open.
void shoot(const QString& name, const AccountHubInputs& inputs, bool toEnd = false, bool languageSheet = false) {
  testing::captureScreens(
      u"account"_s, name,
      [inputs, languageSheet](const ShotLanguage&) {
        testing::ScreenshotScene scene;
        // The override has to be in the container before the page is built, so that the hub reads
        // these fixed inputs from the start. The lambdas hold copies because they run after the
        // scene has been returned.
        scene.beforeStart = [inputs](ScreenHarness& screen) {
          screen.container().overrideWithValue(accountHubSourcesProvider, inputs);
        };
        scene.afterStart = [languageSheet](ScreenHarness& screen) {
          screen.push(new AccountPage(screen.container()));
          // Settling first makes sure that the language entry is laid out before it is looked up
          // and clicked.
          screen.settle();
          if (languageSheet) testing::click(testing::findByKey(screen.window(), u"accountHub.language"));
        };
        return scene;
      },
      [toEnd](ScreenHarness& screen, const ShotLanguage&) {
        // Checked for every shot, before the early return. Comparing with an empty list makes a
        // failure print the offending labels.
        EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
        if (!toEnd) return;
        // Each scroll area goes to its own maximum. One whose content fits has no range and stays
        // where it is.
        for (QScrollArea* area : screen.navigator().top()->findChildren<QScrollArea*>()) {
          area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
      });
}

TEST(AccountHubScreenshots, SignedIn) {
  shoot(u"hub-signed-in"_s, signedIn());
  shoot(u"hub-signed-in-end"_s, signedIn(), true);
}

TEST(AccountHubScreenshots, SignedOut) { shoot(u"hub-signed-out"_s, signedOut()); }

TEST(AccountHubScreenshots, LoadingAndFailed) { shoot(u"hub-failed"_s, failing()); }

// The sheet checks the choice the language provider holds: following the system, as the hub says.
TEST(AccountHubScreenshots, LanguageSheet) {
  // signedOut() chooses Chinese explicitly, so that choice is cleared before the shot.
  AccountHubInputs inputs = signedOut();
  inputs.localeChoice = std::nullopt;
  shoot(u"language-sheet"_s, inputs, false, true);
}

}  // namespace
}  // namespace brisvale
