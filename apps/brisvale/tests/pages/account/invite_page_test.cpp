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
  // All three sections (profile, invitees, rewards) have answered and no refresh runs: each
  // comes from a request of its own, so a shown part says nothing of the others.
  ::testing::AssertionResult waitForAllSections() {
    return client.waitUntil(
        [&] {
          if (page() == nullptr) return false;
          const InviteState& state = page()->actions().state();
          return !state.refreshing && !state.profileLoading && !state.inviteesLoading && !state.rewardsLoading;
        },
        u"all three sections answered"_s);
  }

  ClientHarness client;
};

TEST_F(InvitePageTest, PagesOfTwentyUntilAllAreShown) {
  open();
  ASSERT_TRUE(waitForAllSections());
  EXPECT_TRUE(client.isShown(u"invite-load-more"));
  EXPECT_EQ(invitees(), 20);
  ASSERT_TRUE(page()->actions().state().profile.has_value());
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
  ASSERT_TRUE(waitForAllSections());
  EXPECT_TRUE(client.isShown(u"invite-rewards-retry"));
  EXPECT_TRUE(client.isShown(u"invite-load-more"));
  EXPECT_TRUE(client.isShown(u"invite-copy-code"));
  const int profiles = client.backend().hits(u"invite_profile"_s);
  const int invitePages = client.backend().hits(u"invite_children"_s);
  ASSERT_TRUE(client.click(u"invite-rewards-retry"));
  ASSERT_TRUE(client.waitForKey(u"invite-reward-0"));
  // Whatever the retry asked for has answered before the counts are compared.
  ASSERT_TRUE(waitForAllSections());
  EXPECT_EQ(client.backend().hits(u"invite_profile"_s), profiles);
  EXPECT_EQ(client.backend().hits(u"invite_children"_s), invitePages);
}

}  // namespace
}  // namespace brisvale
