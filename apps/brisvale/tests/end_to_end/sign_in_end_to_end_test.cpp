// Signing in in the real client: the sign-in page opened by the home's sign-in card, typed into
// and submitted by its keys, over HTTPS to the backend simulator; the page closes, the account
// providers the home screen watches show the signed-in user and the home drops its sign-in card.

#include <QMainWindow>

#include <gtest/gtest.h>

#include "client_harness.h"
#include "models/membership_info.h"
#include "models/user_info.h"
#include "platform/storage/memory_secret_store.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "services/cache/auth_token_store.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "widgets/navigator.h"

namespace brisvale::testing {
namespace {

using devstack::AccountArea;

TEST(SignInEndToEnd, ASimulatorUserSignsInByKeysAndTheHomesProvidersShowTheAccount) {
  ClientHarness client;
  ASSERT_TRUE(client.start());
  ASSERT_TRUE(client.waitUntil([&] { return client.read(isLoggedInProvider).loadedValue() == false; },
                               QStringLiteral("the signed-out state")));

  ASSERT_TRUE(client.waitForKey(u"homeLogin.signIn"));
  ASSERT_TRUE(client.click(u"homeLogin.signIn"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  EXPECT_EQ(client.navigator().depth(), 2);
  ASSERT_TRUE(client.typeText(u"login-account-input", QStringLiteral("  %1 ").arg(AccountArea::kAliceEmail)));
  ASSERT_TRUE(client.typeText(u"login-password-input", QString::fromLatin1(AccountArea::kAlicePassword)));
  ASSERT_TRUE(client.click(u"login-submit-button"));

  ASSERT_TRUE(
      client.waitUntil([&] { return client.navigator().depth() == 1; }, QStringLiteral("the sign-in page to close")));
  ASSERT_TRUE(client.waitUntil([&] { return client.read(isLoggedInProvider).loadedValue() == true; },
                               QStringLiteral("the signed-in state")));
  ASSERT_TRUE(client.waitUntil(
      [&] {
        const auto user = client.read(currentUserProvider).loadedValue();
        return user && user->data().authStatus == AuthStatus::authenticated;
      },
      QStringLiteral("the signed-in user")));
  EXPECT_EQ(client.read(currentUserProvider).loadedValue()->data().email,
            QString::fromLatin1(AccountArea::kAliceEmail));
  ASSERT_TRUE(client.waitUntil(
      [&] {
        const auto membership = client.read(membershipInfoProvider).loadedValue();
        return membership && membership->data().status == MembershipStatus::active;
      },
      QStringLiteral("Alice's paid membership")));
  ASSERT_TRUE(client.waitUntil([&] { return !client.isShown(u"homeLogin.signIn"); },
                               QStringLiteral("the home without its sign-in card")));

  // The account went out trimmed, with this installation's identifier; the credential the
  // backend handed out lives in the protected store only.
  const auto logins = client.backend().server().requestsTo("POST", "/api/auth/login");
  ASSERT_EQ(logins.size(), 1);
  const platform::Json body = logins.front().json().value_or(platform::Json());
  EXPECT_EQ(body.value("account", std::string()), AccountArea::kAliceEmail);
  EXPECT_EQ(body.value("device_id", std::string()), client.deviceId().toStdString());
  const QList<QString> tokens = client.accounts().tokensOf(QString::fromLatin1(AccountArea::kAliceEmail));
  ASSERT_EQ(tokens.size(), 1);
  EXPECT_EQ(client.secrets().stored(QString::fromLatin1(AuthTokenStore::kCredentialName)), tokens.front());
}

}  // namespace
}  // namespace brisvale::testing
