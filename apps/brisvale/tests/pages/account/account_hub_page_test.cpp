// The account hub in the real client against the backend simulator over HTTPS: a signed-in
// user's card, dedicated line and invitations; copying the id; signing out to the signed-out card;
// a failed first load of the user with its retry; the language sheet switching the hub in place.

#include "pages/account/account_hub_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "app/vpn_root.h"
#include "client_harness.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/storage/memory_secret_store.h"
#include "services/cache/auth_token_store.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "widget_finder.h"
#include "widgets/compact_action_group.h"
#include "widgets/elided_label.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using devstack::AccountArea;
using testing::ClientHarness;

// One address serves both as the sign-in name and as the detail line expected under the user's
// name on the card.
const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);

// The client is a member, so gtest gives each test its own, not yet started. A test can therefore
// arm backend faults before it calls open(), as the failed-load test does.
class AccountHubPageTest : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE can only be used in such a function. The sign-in comes before
  // start(), so the client comes up with the session already there. The security row is shown
  // signed in or out and even when the user fails to load, so waiting for it proves that the hub
  // is up, not that its sections have loaded.
  void open(bool signedIn = true) {
    if (signedIn) ASSERT_TRUE(client.signInBeforeStart(kAlice, QString::fromLatin1(AccountArea::kAlicePassword)));
    ASSERT_TRUE(client.start());
    client.navigator().pushWithoutResult(client.pages().accountPage(client.container()));
    ASSERT_TRUE(client.waitForKey(u"accountHub.security"));
  }
  // Empty while no shown widget has the key (a section still loading).
  QString text(QStringView key) { return client.isShown(key) ? client.find<ElidedLabel>(key)->text() : QString(); }
  // Gives an empty string for a missing row as text() does, so a polling condition can call it
  // before the row exists.
  QString subtitle(QStringView key) {
    return client.isShown(key) ? client.find<CompactRow>(key)->subtitle() : QString();
  }
  // The expected text also names the wait. The result has to be asserted by the caller.
  bool waitForText(QStringView key, const QString& expected) {
    return client.waitUntil([&] { return text(key) == expected; }, expected);
  }

  ClientHarness client;
};

TEST_F(AccountHubPageTest, ASignedInUserCopiesTheIdAndSignsOut) {
  open();
  // The name and the detail belong to one card, so once the name is there the detail can be read
  // without a wait of its own.
  ASSERT_TRUE(waitForText(u"accountHub.name", u"Alice"_s));
  EXPECT_EQ(text(u"accountHub.detail"), kAlice);
  // The invite row and its summary arrive separately: the row depends on the sign-in state, and it
  // shows a loading text until the summary is in. Hence two waits.
  ASSERT_TRUE(client.waitUntil([&] { return client.isShown(u"accountHub.invite"); }, u"the invite entry"_s));
  // Only the start is compared, which leaves the part about earned days open.
  ASSERT_TRUE(client.waitUntil([&] { return subtitle(u"accountHub.invite").startsWith(u"已邀请 2 人"_s); },
                               u"the invitation summary"_s));
  // Alice's dedicated line stands for her membership.
  ASSERT_TRUE(client.waitUntil(
      [&] { return text(u"accountHub.membershipSubtitle").startsWith(u"个人专属线路 · 含公共线路权限 · 到期 "_s); },
      u"Alice's dedicated line"_s))
      << text(u"accountHub.membershipSubtitle").toStdString();
  // Placed after the waits so that the labels of the loaded sections are among those checked.
  EXPECT_TRUE(testing::labelsNotInPlainText(client.window()).isEmpty());

  ASSERT_TRUE(client.click(u"accountHub.copyUserId"));
  ASSERT_TRUE(client.waitForSnackBar(u"用户 ID 已复制"_s));
  // The cast gives null if some other page is on top, and the assertion below stops the test
  // before the pointer is used.
  auto* hub = qobject_cast<AccountPage*>(client.navigator().top());
  ASSERT_NE(hub, nullptr);
  // Without this, an empty clipboard would match an empty id and the copy would seem to work.
  EXPECT_FALSE(hub->view().user.userId.isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), hub->view().user.userId);

  ASSERT_TRUE(client.click(u"accountHub.signOut"));
  ASSERT_TRUE(client.waitForSnackBar(u"已退出登录"_s));
  // The checks below don't wait, so the signed-out card has to be on screen first.
  ASSERT_TRUE(waitForText(u"accountHub.name", u"未登录"_s));
  EXPECT_FALSE(client.isShown(u"accountHub.invite"));
  EXPECT_FALSE(client.isShown(u"accountHub.copyUserId"));
  EXPECT_TRUE(client.isShown(u"accountHub.register"));
  // Signing out must remove the stored credential: an empty string left under its name would fail
  // here, since only nullopt matches.
  EXPECT_EQ(client.secrets().stored(QString::fromLatin1(AuthTokenStore::kCredentialName)), std::nullopt);
  ASSERT_TRUE(client.click(u"accountHub.signIn"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  // Home and the hub make two, as in the language test, and the sign-in page is the third.
  EXPECT_EQ(client.navigator().depth(), 3);
}

TEST_F(AccountHubPageTest, AFailedFirstLoadOfTheUserRetriesOnItsOwn) {
  // Set before open() so that the very first load meets it. Only the `me` route is named, so
  // membership can still load.
  client.backend().setFault(u"me"_s, devstack::serverError(503));
  open();
  ASSERT_TRUE(client.waitForKey(u"accountHub.userRetry"));
  EXPECT_FALSE(client.isShown(u"accountHub.name"));
  // The membership card must be up before its loads are counted. Otherwise its first request could
  // arrive after the count and be taken for one made by the retry.
  ASSERT_TRUE(client.waitUntil([&] { return client.isShown(u"accountHub.membership"); }, u"the membership card"_s));
  const int membershipLoads = client.backend().hits(u"billing_membership"_s);
  // Cleared before the click, or the retry would meet the same 503.
  client.backend().clearFaults();
  // Created before the click so that the work the click starts falls within what it watches.
  const platform::testing::SpawnedWork retry;
  ASSERT_TRUE(client.click(u"accountHub.userRetry"));
  ASSERT_TRUE(waitForText(u"accountHub.name", u"Alice"_s));
  EXPECT_FALSE(client.isShown(u"accountHub.userRetry"));
  // What the retry started has ended, so any request of it has reached the backend.
  ASSERT_TRUE(retry.waitUntilEnded());
  // An unchanged count shows that retrying the user leaves the membership section alone.
  EXPECT_EQ(client.backend().hits(u"billing_membership"_s), membershipLoads);
}

TEST_F(AccountHubPageTest, SignedOutTheLanguageSheetSwitchesTheHubInPlace) {
  open(false);
  ASSERT_TRUE(waitForText(u"accountHub.name", u"未登录"_s));
  EXPECT_FALSE(client.isShown(u"accountHub.invite"));
  EXPECT_EQ(subtitle(u"accountHub.language"), u"简体中文"_s);
  ASSERT_TRUE(client.click(u"accountHub.language"));
  ASSERT_TRUE(client.waitForKey(u"appLanguage.en"));
  ASSERT_TRUE(client.click(u"appLanguage.en"));
  // The hub pushed by open() is still the page being read, so the new text shows that it was
  // retranslated without being opened again.
  ASSERT_TRUE(waitForText(u"accountHub.name", u"Not signed in"_s));
  EXPECT_EQ(subtitle(u"accountHub.language"), u"English"_s);
  EXPECT_EQ(client.find<CompactRow>(u"accountHub.about")->title(), u"About Tarnwick"_s);
  // Still home and hub: switching the language added no page.
  EXPECT_EQ(client.navigator().depth(), 2);
}

}  // namespace
}  // namespace brisvale
