// The invitation screen in the real client against the backend simulator over HTTPS: the
// profile with its code, 45 invitees page by page, copy, and a failing section on its own.

#include "pages/account/invite_page.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/vpn_root.h"
#include "client_harness.h"
#include "platform/storage/memory_secret_store.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "widget_finder.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using devstack::AccountArea;
using testing::ClientHarness;

const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);

class InvitePageTest : public ::testing::Test {
 protected:
  void open() {
    ASSERT_TRUE(client.signInBeforeStart(kAlice, QString::fromLatin1(AccountArea::kAlicePassword)));
    client.accounts().user(kAlice)->inviteChildren = AccountArea::sampleInvitees(45);
    ASSERT_TRUE(client.start());
    client.navigator().pushWithoutResult(client.pages().invitePage(client.container()));
  }
  InvitePage* page() { return qobject_cast<InvitePage*>(client.navigator().top()); }
  qsizetype invitees() { return page() ? page()->actions().state().invitees.size() : -1; }

  ClientHarness client;
};

TEST_F(InvitePageTest, PagesOfTwentyUntilAllAreShown) {
  open();
  ASSERT_TRUE(client.waitForKey(u"invite-load-more"));
  EXPECT_EQ(invitees(), 20);
  EXPECT_EQ(page()->actions().state().profile->inviteCode, u"ALICE01"_s);
  for (const qsizetype expected : {40, 45}) {
    ASSERT_TRUE(client.click(u"invite-load-more"));
    ASSERT_TRUE(client.waitUntil([&] { return invitees() == expected; }, u"%1 invitees"_s.arg(expected)));
  }
  EXPECT_FALSE(client.isShown(u"invite-load-more"));
  const auto offsets = client.backend().server().requestsTo("GET", "/api/invite/children");
  ASSERT_EQ(offsets.size(), 3);
  EXPECT_TRUE(offsets.back().target.contains("offset=40"));
  ASSERT_TRUE(client.click(u"invite-copy-code"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ALICE01"_s);
  EXPECT_TRUE(testing::labelsNotInPlainText(client.window()).isEmpty());
}

TEST_F(InvitePageTest, AFailingSectionRetriesOnItsOwn) {
  client.backend().failNext(u"invite_rewards"_s, devstack::serverError(503));
  open();
  ASSERT_TRUE(client.waitForKey(u"invite-rewards-retry"));
  ASSERT_TRUE(client.waitForKey(u"invite-load-more"));
  EXPECT_TRUE(client.isShown(u"invite-copy-code"));
  const int profiles = client.backend().hits(u"invite_profile"_s);
  ASSERT_TRUE(client.click(u"invite-rewards-retry"));
  ASSERT_TRUE(client.waitForKey(u"invite-reward-0"));
  EXPECT_EQ(client.backend().hits(u"invite_profile"_s), profiles);
}

}  // namespace
}  // namespace brisvale
