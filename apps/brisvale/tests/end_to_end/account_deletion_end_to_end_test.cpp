// Deleting the account in the real client against the backend simulator over HTTPS: the
// request and confirmation with the acknowledgement, the sign-in page left above the home, and
// a sign-in there returning to the home.

#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/vpn_root.h"
#include "client_harness.h"
#include "platform/core/json.h"
#include "platform/storage/memory_secret_store.h"
#include "services/cache/auth_token_store.h"
#include "tools/devstack/backend/account_area.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using devstack::AccountArea;
using testing::ClientHarness;

TEST(AccountDeletionEndToEndTest, DeletesThenSignsInOnTheHome) {
  ClientHarness client;
  const QString alice = QString::fromLatin1(AccountArea::kAliceEmail);
  ASSERT_TRUE(client.signInBeforeStart(alice, QString::fromLatin1(AccountArea::kAlicePassword)));
  ASSERT_TRUE(client.start());
  Navigator& navigator = client.navigator();
  QWidget* home = navigator.home();
  navigator.pushWithoutResult(client.pages().accountSecurityPage(client.container()));
  // The security cards come once the sign-in state has loaded.
  ASSERT_TRUE(client.waitForPressable(u"security-delete-account"));
  ASSERT_TRUE(client.click(u"security-delete-account"));
  ASSERT_TRUE(client.waitForKey(u"deletion-ack-checkbox"));  // Alice has a store subscription
  ASSERT_TRUE(client.typeText(u"deletion-password-input", QString::fromLatin1(AccountArea::kAlicePassword)));
  ASSERT_TRUE(client.click(u"deletion-submit-button"));
  ASSERT_TRUE(client.waitForKey(u"deletion-message"));
  EXPECT_FALSE(client.isShown(u"dialog.confirm"));  // the box comes first
  ASSERT_TRUE(client.click(u"deletion-ack-checkbox"));
  ASSERT_TRUE(client.click(u"deletion-submit-button"));
  ASSERT_TRUE(client.waitForKey(u"dialog.confirm"));
  ASSERT_TRUE(client.click(u"dialog.confirm"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));

  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(navigator.home(), home);
  EXPECT_EQ(client.accounts().user(alice), nullptr);
  EXPECT_EQ(client.secrets().stored(QString::fromLatin1(AuthTokenStore::kCredentialName)), std::nullopt);
  const auto confirms = client.backend().server().requestsTo("POST", "/api/account/deletion/confirm");
  ASSERT_EQ(confirms.size(), 1);
  const platform::Json body = platform::parseJson(confirms.front().body);
  EXPECT_EQ(body["ack_subscription_cancel"], true);
  EXPECT_EQ(body["confirmation_type"], "password");

  // Another user signs in on that page: back on the home, never an empty window.
  ASSERT_TRUE(client.typeText(u"login-account-input", QString::fromLatin1(AccountArea::kBobEmail)));
  ASSERT_TRUE(client.typeText(u"login-password-input", QString::fromLatin1(AccountArea::kBobPassword)));
  ASSERT_TRUE(client.click(u"login-submit-button"));
  ASSERT_TRUE(client.waitUntil([&] { return navigator.depth() == 1; }, u"the home alone"_s));
  EXPECT_EQ(navigator.top(), home);
}

}  // namespace
}  // namespace brisvale
