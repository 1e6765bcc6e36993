// The account hub in the real client: opened from the home's account tile signed out, the
// registration page and back, signing in from the hub, then every entry in turn: each opens
// its page, which shows its content, and going back shows the hub.

#include <QMainWindow>

#include <gtest/gtest.h>

#include "client_harness.h"
#include "pages/account/account_hub_page.h"
#include "providers/account_providers.h"
#include "tools/devstack/backend/account_area.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/navigator.h"

namespace brisvale::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using devstack::AccountArea;

class AccountHubWalk {
 public:
  explicit AccountHubWalk(ClientHarness& client) : client_(client) {}

  // Opens the entry, waits until its page shows more than its title, goes back to the hub.
  // An entry whose data is still loading takes no press (the invite row while its summary
  // reloads after a page comes back), so the press waits for it.
  ::testing::AssertionResult visit(QStringView key, const QString& pageName) {
    const ::testing::AssertionResult pressable = client_.waitForPressable(key);
    if (!pressable) return pressable;
    const ::testing::AssertionResult clicked = client_.click(key);
    if (!clicked) return clicked;
    QWidget* page = nullptr;
    ::testing::AssertionResult opened = client_.waitUntil(
        [&] {
          page = client_.navigator().top();
          return page != nullptr && page->objectName() == pageName && visibleTexts(*page).size() >= 3;
        },
        pageName + u" with its content"_s);
    if (!opened) return opened;
    const ::testing::AssertionResult back = client_.click(u"appBar.back");
    if (!back) return back;
    return client_.waitUntil([&] { return qobject_cast<AccountPage*>(client_.navigator().top()) != nullptr; },
                             u"the hub again after "_s + pageName);
  }

 private:
  ClientHarness& client_;
};

TEST(AccountHubEndToEnd, SignInOpenEveryEntryAndComeBack) {
  ClientHarness client;
  ASSERT_TRUE(client.start());
  ASSERT_TRUE(client.waitForKey(u"bottom-tab-account"));
  ASSERT_TRUE(client.click(u"bottom-tab-account"));
  ASSERT_TRUE(client.waitForKey(u"accountHub.signIn"));
  AccountHubWalk walk(client);
  EXPECT_TRUE(walk.visit(u"accountHub.register", u"registerEmailPage"_s));

  ASSERT_TRUE(client.click(u"accountHub.signIn"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  ASSERT_TRUE(client.typeText(u"login-account-input", QString::fromLatin1(AccountArea::kAliceEmail)));
  ASSERT_TRUE(client.typeText(u"login-password-input", QString::fromLatin1(AccountArea::kAlicePassword)));
  ASSERT_TRUE(client.click(u"login-submit-button"));
  ASSERT_TRUE(client.waitUntil(
      [&] {
        return client.isShown(u"accountHub.name") && client.find<ElidedLabel>(u"accountHub.name")->text() == u"Alice"_s;
      },
      u"the hub with the signed-in user"_s));
  EXPECT_EQ(client.navigator().depth(), 2);
  ASSERT_TRUE(client.waitForKey(u"accountHub.invite"));

  const struct {
    const char16_t* key;
    const char* page;
  } entries[] = {
      {u"accountHub.membership", "membershipPage"},
      {u"accountHub.invite", "invitePage"},
      {u"accountHub.security", "accountSecurityPage"},
      {u"accountHub.devices", "deviceManagementPage"},
      {u"accountHub.orders", "ordersPage"},
      {u"accountHub.help", "helpCenterPage"},
      {u"accountHub.about", "aboutPage"},
  };
  for (const auto& entry : entries) {
    EXPECT_TRUE(walk.visit(QStringView(entry.key), QString::fromLatin1(entry.page)));
  }
  ASSERT_TRUE(client.click(u"accountHub.language"));
  ASSERT_TRUE(client.waitForKey(u"appLanguage.system"));
  EXPECT_EQ(client.navigator().depth(), 2);
  EXPECT_TRUE(labelsNotInPlainText(client.window()).isEmpty());
}

}  // namespace
}  // namespace brisvale::testing
