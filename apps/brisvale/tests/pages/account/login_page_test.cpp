// The sign-in screen in the real client against the backend simulator over HTTPS (the
// end-to-end harness): validation on submit, the busy state, the error box and its retry, and
// closing after a successful sign-in.

#include "pages/account/login_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "client_harness.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/storage/memory_secret_store.h"
#include "providers/account_providers.h"
#include "services/cache/auth_token_store.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "widget_finder.h"
#include "widgets/auth_error_box.h"
#include "widgets/busy_action_slot.h"
#include "widgets/form_text_field.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using devstack::AccountArea;
using testing::ClientHarness;

const QString kLogin = QStringLiteral("login");
const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);
const QString kAlicePassword = QString::fromLatin1(AccountArea::kAlicePassword);

class LoginPageTest : public ::testing::Test {
 protected:
  // The page is pushed over the home page, so the navigator's depth is 2 while sign-in is open and
  // 1 once it has closed; waitForClose and the depth checks below count on that. A fatal failure
  // here keeps the test body from running, so tests can use page without checking it first.
  void SetUp() override {
    ASSERT_TRUE(client.start());
    client.navigator().pushWithoutResult(client.pages().loginPage(client.container()));
    ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
    // The cast gives null when the top page is of another type, so the next check also proves that
    // the page factory built a LoginPage.
    page = qobject_cast<LoginPage*>(client.navigator().top());
    ASSERT_NE(page, nullptr);
  }

  // Typing replaces what a field held: the validation test fills twice and expects just the second
  // password in the request. A failed ASSERT leaves this helper but not the test that called it.
  void fill(const QString& account, const QString& password) {
    ASSERT_TRUE(client.typeText(u"login-account-input", account));
    ASSERT_TRUE(client.typeText(u"login-password-input", password));
  }
  // Looks in the secret store itself, under the name the token store writes to, so a test sees
  // what was persisted and not what a provider reports. Without an entry the result is nullopt.
  std::optional<QString> storedCredential() {
    return client.secrets().stored(QString::fromLatin1(AuthTokenStore::kCredentialName));
  }
  ::testing::AssertionResult waitForClose() {
    // Depth 1 means that the home page is alone again. Returning the AssertionResult lets the
    // caller's ASSERT_TRUE end the test itself, which an ASSERT in here could not do.
    return client.waitUntil([this] { return client.navigator().depth() == 1; },
                            QStringLiteral("the sign-in page to close"));
  }

  ClientHarness client;
  // The QPointer turns null when the page is destroyed, which lets tests wait for the deletion and
  // check for it after a close.
  QPointer<LoginPage> page;
};

TEST_F(LoginPageTest, TheChineseFormOfTheScreenWithItsFieldsAndLinks) {
  const QStringList texts = testing::visibleTexts(*page);
  for (const char16_t* text : {u"登录", u"登录账户", u"请先登录后使用 VPN。内测阶段暂不强制会员开通。",
                               u"用户名 / 邮箱 / 手机号", u"密码", u"忘记密码？", u"没有账户？注册新账户"}) {
    // The missing text is streamed into the message because the loop would otherwise not tell
    // which of the seven failed.
    EXPECT_TRUE(texts.contains(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
  }
  EXPECT_FALSE(page->errorBox().isVisible());
  EXPECT_EQ(page->passwordField().input().echoMode(), QLineEdit::Password);
  EXPECT_TRUE(testing::labelsNotInPlainText(*page).isEmpty());
  // The factory's page is this screen, with the back action of a pushed page.
  EXPECT_TRUE(client.isShown(u"appBar.back"));
}

TEST_F(LoginPageTest, ValidationRunsOnSubmitOnlyAndSendsNothingUntilTheFormPasses) {
  // Both values sit just outside the rules: three blanks leave nothing after trimming, and seven
  // characters are one short of eight.
  fill(QStringLiteral("   "), QStringLiteral("1234567"));
  EXPECT_FALSE(page->accountField().errorText().has_value());  // nothing while typing
  ASSERT_TRUE(client.click(u"login-submit-button"));
  // Both errors are expected from one submit, so a bad account must not keep the password from
  // being checked.
  EXPECT_EQ(page->accountField().errorText(), QStringLiteral("请输入账号"));
  EXPECT_EQ(page->passwordField().errorText(), QStringLiteral("密码至少 8 位"));
  EXPECT_TRUE(testing::visibleTexts(*page).contains(QStringLiteral("请输入账号")));

  // Enter in the password field submits too; eight blanks are a password.
  fill(QStringLiteral(" bob@example.com "), QStringLiteral("        "));
  ASSERT_TRUE(client.pressEnter(u"login-password-input"));
  EXPECT_FALSE(page->accountField().errorText().has_value());
  ASSERT_TRUE(client.waitForKey(u"auth-error-box"));
  // The count covers the whole test, so 1 also proves that the rejected click above sent no
  // request.
  EXPECT_EQ(client.backend().hits(kLogin), 1);
  const auto logins = client.backend().server().requestsTo("POST", "/api/auth/login");
  ASSERT_EQ(logins.size(), 1);
  const platform::Json body = logins.front().json().value_or(platform::Json());
  // The account goes out trimmed while the eight blanks of the password arrive untouched, since
  // trimming a password would change it.
  EXPECT_EQ(body.value("account", std::string()), "bob@example.com");
  EXPECT_EQ(body.value("password", std::string()), "        ");
}

TEST_F(LoginPageTest, WhileTheRequestRunsTheBarStandsInForTheButtonAndNothingSubmitsAgain) {
  fill(kAlice, kAlicePassword);
  // Created ahead of the click so that the submission started by it is among the tasks waited for
  // at the end.
  const platform::testing::SpawnedWork submission;
  // Holding the answer keeps the page busy for as long as the checks need, without any race
  // against a quick reply. The checks start when the request has arrived and end with release().
  const auto held = client.backend().holdNext(kLogin);
  ASSERT_TRUE(client.click(u"login-submit-button"));
  ASSERT_TRUE(client.waitUntil([&] { return held->hasArrived(); }, QStringLiteral("the sign-in request")));
  EXPECT_TRUE(page->submitSlot().isBusy());
  EXPECT_FALSE(client.isShown(u"login-submit-button"));
  EXPECT_TRUE(client.isShown(u"busyActionSlot.progress"));
  EXPECT_FALSE(page->forgotPasswordButton().isEnabled());
  EXPECT_FALSE(page->registerButton().isEnabled());
  // Enter in the password field reaches submit without the button, so hiding the button is not
  // enough to stop a second request.
  ASSERT_TRUE(client.pressEnter(u"login-password-input"));
  EXPECT_EQ(client.backend().hits(kLogin), 1);

  held->release();
  ASSERT_TRUE(waitForClose());
  // Leaving the navigator and being deleted can happen at different moments, so either state is
  // accepted here.
  EXPECT_TRUE(page.isNull() || !client.navigator().isShown(page));
  EXPECT_EQ(client.backend().hits(kLogin), 1);
  // While the provider is still loading, loadedValue() does not equal true, so the wait goes on
  // until the signed-in state has really arrived.
  ASSERT_TRUE(client.waitUntil([&] { return client.read(isLoggedInProvider).loadedValue() == true; },
                               QStringLiteral("the signed-in state")));
  // The stored credential has to be the very token that the simulator issued to this user, not
  // just some text.
  EXPECT_EQ(storedCredential(), client.accounts().tokensOf(kAlice).value(0));
  // A second submission would have reached the backend by the time every task has ended.
  ASSERT_TRUE(submission.waitUntilEnded());
  EXPECT_EQ(client.backend().hits(kLogin), 1);
}

TEST_F(LoginPageTest, AFailureShowsItsTextInTheErrorBoxAndRetrySubmitsTheCurrentTexts) {
  // The wrong password has 14 characters, so it passes the length rule and it is the backend that
  // turns it down.
  fill(kAlice, QStringLiteral("wrong-password"));
  ASSERT_TRUE(client.click(u"login-submit-button"));
  ASSERT_TRUE(client.waitForKey(u"auth-error-box"));
  EXPECT_EQ(page->errorBox().message(), QStringLiteral("账号或密码不正确。"));
  EXPECT_FALSE(page->submitSlot().isBusy());
  EXPECT_TRUE(page->forgotPasswordButton().isEnabled());
  // The fields keep what was typed; the box sits above the button.
  EXPECT_EQ(page->accountField().text(), kAlice);
  EXPECT_EQ(page->passwordField().text(), QStringLiteral("wrong-password"));
  // geometry() is relative to the parent widget, so the comparison works as long as the box and
  // the slot share one.
  EXPECT_LT(page->errorBox().geometry().bottom(), page->submitSlot().geometry().top());

  // A disabled user, then the right password through the box's "重试".
  client.accounts().user(kAlice)->disabled = true;
  fill(kAlice, kAlicePassword);
  ASSERT_TRUE(client.click(u"auth-error-retry"));
  // The wait is on the text and not on the box's key, because the box from the first failure could
  // satisfy a wait for the key straight away.
  ASSERT_TRUE(
      client.waitUntil([&] { return page->errorBox().message() == QStringLiteral("账户已被禁用，请联系支持。"); },
                       QStringLiteral("the disabled-account text")));
  client.accounts().user(kAlice)->disabled = false;
  // Nothing is typed before this second retry, so it succeeds with the password that is still in
  // the field.
  ASSERT_TRUE(client.click(u"auth-error-retry"));
  ASSERT_TRUE(waitForClose());
  // Three requests: the wrong password, the right one while the user was disabled, and the right
  // one after that.
  EXPECT_EQ(client.backend().hits(kLogin), 3);
  EXPECT_TRUE(storedCredential().has_value());
}

TEST_F(LoginPageTest, ATransportFailureGivesTheMessageOfTheAccountClient) {
  // Only the next sign-in request is answered with a 502; the backend itself keeps running.
  client.backend().failNext(kLogin, devstack::serverError(502));
  fill(kAlice, kAlicePassword);
  ASSERT_TRUE(client.click(u"login-submit-button"));
  ASSERT_TRUE(client.waitForKey(u"auth-error-box"));
  EXPECT_FALSE(page->errorBox().message().isEmpty());
  // The generic line is for errors that bring no message of their own. A 502 comes back from the
  // account client with one, so the box must show that instead; the exact wording is left open.
  EXPECT_NE(page->errorBox().message(), QStringLiteral("登录失败，请检查网络后重试。"));
  EXPECT_FALSE(storedCredential().has_value());
}

TEST_F(LoginPageTest, ClosedWhileTheRequestRunsTheScreenIsLeftAloneAndTheSignInStillCounts) {
  fill(kAlice, kAlicePassword);
  const platform::testing::SpawnedWork submission;
  const auto held = client.backend().holdNext(kLogin);
  ASSERT_TRUE(client.click(u"login-submit-button"));
  ASSERT_TRUE(client.waitUntil([&] { return held->hasArrived(); }, QStringLiteral("the sign-in request")));
  ASSERT_TRUE(client.click(u"appBar.back"));
  // The page has to be destroyed before the answer is released, otherwise the submission would end
  // with its page still there and the case would not be tested.
  ASSERT_TRUE(client.waitUntil([&] { return page.isNull(); }, QStringLiteral("the closed page to go")));

  held->release();
  // The credential is written although the page is gone, so the sign-in does not depend on the
  // page that started it.
  ASSERT_TRUE(client.waitUntil([&] { return storedCredential().has_value(); }, QStringLiteral("the credential")));
  // The submission has run to its end (where it would close its page) before the check.
  ASSERT_TRUE(submission.waitUntilEnded());
  EXPECT_EQ(client.navigator().depth(), 1);  // nothing else was popped
}

TEST_F(LoginPageTest, TheRegisterLinkReplacesTheScreenAndForgotPasswordOpensAbove) {
  ASSERT_TRUE(client.click(u"login-forgot-password-button"));
  // Home, sign-in and forgot-password make three: the link pushes a page and keeps sign-in beneath
  // it.
  ASSERT_EQ(client.navigator().depth(), 3);
  EXPECT_EQ(client.navigator().top()->objectName(), QStringLiteral("forgotPasswordPage"));
  ASSERT_TRUE(client.click(u"appBar.back"));
  // Comparing pointers proves that the same page object comes back, not a newly built one.
  ASSERT_TRUE(
      client.waitUntil([&] { return client.navigator().top() == page.data(); }, QStringLiteral("sign-in again")));

  ASSERT_TRUE(client.click(u"login-register-button"));
  // The depth stays at 2 because registration takes the place of sign-in; a push would have given
  // 3.
  ASSERT_EQ(client.navigator().depth(), 2);
  EXPECT_EQ(client.navigator().top()->objectName(), QStringLiteral("registerEmailPage"));
  EXPECT_FALSE(client.navigator().isShown(page));
  // Back from the registration skips the sign-in screen.
  ASSERT_TRUE(client.click(u"appBar.back"));
  ASSERT_TRUE(client.waitUntil([&] { return client.navigator().depth() == 1; }, QStringLiteral("the home")));
}

}  // namespace
}  // namespace brisvale
