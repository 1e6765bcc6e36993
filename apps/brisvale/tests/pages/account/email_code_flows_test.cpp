// Registration and password reset in the real client against the backend simulator over HTTPS
// (the end-to-end harness), with the codes the simulator mailed: validation, the busy first
// step, the error box and its retry, the resend limits, and where each screen leads.

#include "pages/account/email_code_flows.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/vpn_root.h"
#include "client_harness.h"
#include "pages/account/email_code_pages.h"
#include "platform/storage/memory_secret_store.h"
#include "services/cache/auth_token_store.h"
#include "tools/devstack/backend/account_area.h"
#include "widget_finder.h"
#include "widgets/account_form.h"
#include "widgets/form_text_field.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using devstack::AccountArea;
using testing::ClientHarness;

// Walks registration and password reset through the real client, reading the mailed codes from the
// simulator's records. Both flows have two screens: an email step that asks for a code, and a code
// step above it that sends the code with a new password. SetUp() starts the client without signing
// in, so a test begins on the home. The tests act by widget key and wait for texts, keys or
// routes, since answers come back over HTTPS, and they judge where a screen leads by the
// navigator's stack.
const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);

class EmailCodeFlowsTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() keeps the test body from running against a client that has not
  // started.
  void SetUp() override { ASSERT_TRUE(client.start()); }
  // Lists the stack from the home upwards, so the home is at index 0 and the first pushed page at
  // 1.
  QStringList routeNames() {
    QStringList names;
    for (QWidget* page : client.navigator().routes()) names.append(page->objectName());
    return names;
  }
  ::testing::AssertionResult shows(const QString& text) {
    // The text is both what is waited for and the name of the wait.
    return client.waitUntil([&] { return testing::visibleTexts(client.window()).contains(text); }, text);
  }
  // Reads the secret store under the name the token store uses; an empty result means that no
  // sign-in has been kept.
  std::optional<QString> credential() {
    return client.secrets().stored(QString::fromLatin1(AuthTokenStore::kCredentialName));
  }
  ::testing::AssertionResult fillCode(const QString& prefix, const QString& code, const QString& password,
                                      const QString& confirmation) {
    // Both code steps name their fields alike after the prefix, register or reset, so one helper
    // fills either. It stops at the first field that fails.
    if (auto r = client.typeText(prefix + u"-code-input"_s, code); !r) return r;
    if (auto r = client.typeText(prefix + u"-password-input"_s, password); !r) return r;
    return client.typeText(prefix + u"-confirm-input"_s, confirmation);
  }

  ClientHarness client;
};

TEST_F(EmailCodeFlowsTest, RegistersWithTheMailedCodeAndLandsOnTheHome) {
  client.navigator().pushWithoutResult(client.pages().registerEmailPage(client.container()));
  ASSERT_TRUE(client.waitForKey(u"register-send-code-button"));
  ASSERT_TRUE(client.typeText(u"register-email-input", u"a@b.c"_s));
  ASSERT_TRUE(client.click(u"register-send-code-button"));
  ASSERT_TRUE(shows(u"请输入正确邮箱"_s));
  // The address was turned down in the client, so the server has seen no request.
  EXPECT_EQ(client.backend().hits(u"register_code"_s), 0);

  // Spaces and capitals are put in on purpose: the next step must show the address trimmed and in
  // lower case. Enter has to submit just as the button does.
  ASSERT_TRUE(client.typeText(u"register-email-input", u"  New.User@Example.COM "_s));
  ASSERT_TRUE(client.pressEnter(u"register-email-input"));
  ASSERT_TRUE(client.waitForKey(u"register-code-input"));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"验证码已发送至 new.user@example.com"_s));
  auto* first = qobject_cast<EmailStepPage*>(client.navigator().routes()[1]);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->form().isBusy());  // while the second step is open
  // The resend cool-down runs from 60 s, a second of it 50 ms of real time here: the label
  // shows the count left, whatever has passed of it.
  auto* second = qobject_cast<CodeStepPage*>(client.navigator().top());
  ASSERT_NE(second, nullptr);
  // Nothing is waited for between this reading and the label check, so both should see the same
  // count.
  const int left = second->resend().remaining();
  EXPECT_GE(left, 1);
  EXPECT_LE(left, 60);
  EXPECT_EQ(testing::shownText(*client.find(u"register-resend-button")), u"重新发送 (%1s)"_s.arg(left));
  EXPECT_FALSE(client.find(u"register-resend-button")->isEnabled());

  // The field rules, all at once, before anything is sent.
  ASSERT_TRUE(fillCode(u"register"_s, u"12a34b5"_s, u"1234567"_s, u"12345678"_s));
  // The letters are dropped, which leaves five digits, one short of a code. The seven-character
  // password and the differing confirmation break the other two rules in the same submit.
  EXPECT_EQ(client.find<QLineEdit>(u"register-code-input")->text(), u"12345"_s);
  ASSERT_TRUE(client.click(u"register-submit-button"));
  ASSERT_TRUE(shows(u"请输入 6 位验证码"_s));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"密码至少 8 位"_s));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"两次输入的密码不一致"_s));
  EXPECT_EQ(client.backend().hits(u"register_verify"_s), 0);

  // A wrong code: the error box; its retry submits the corrected form.
  const QString code = *client.accounts().registrationCode(u"new.user@example.com"_s);
  // The mailed code could be 000000 itself, so the wrong one is chosen to differ from it in any
  // case.
  const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
  ASSERT_TRUE(fillCode(u"register"_s, wrong, u"new-pass-1"_s, u"new-pass-1"_s));
  ASSERT_TRUE(client.click(u"register-submit-button"));
  ASSERT_TRUE(client.waitForKey(u"auth-error-box"));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"验证码错误"_s));
  // Only the code is typed again; the passwords from the failed attempt are still in the form.
  ASSERT_TRUE(client.typeText(u"register-code-input", code));
  ASSERT_TRUE(client.click(u"auth-error-retry"));
  // A depth of 1 means that both steps have left the stack. The stored credential then shows that
  // registering also signs in.
  ASSERT_TRUE(client.waitUntil([&] { return client.navigator().depth() == 1; }, u"the home alone"_s));
  EXPECT_TRUE(credential().has_value());
  EXPECT_NE(client.accounts().user(u"new.user@example.com"_s), nullptr);
}

TEST_F(EmailCodeFlowsTest, AResendRefusedByTheServerWaitsAsLongAsItAsks) {
  client.navigator().pushWithoutResult(client.pages().registerEmailPage(client.container()));
  ASSERT_TRUE(client.typeText(u"register-email-input", u"carol@example.com"_s));
  ASSERT_TRUE(client.click(u"register-send-code-button"));
  ASSERT_TRUE(client.waitForKey(u"register-resend-button"));
  auto* resend = client.find<QWidget>(u"register-resend-button");
  // At 50 ms for a second, the 60 s take about 3 s of real time, so the limit of 30 leaves plenty
  // of room.
  ASSERT_TRUE(client.waitUntil([&] { return resend->isEnabled(); }, u"the cool-down over"_s, std::chrono::seconds(30)));
  // The simulator's own minute has not passed: refused with its retry-after.
  ASSERT_TRUE(client.click(u"register-resend-button"));
  ASSERT_TRUE(shows(u"发送太频繁，请稍后再试"_s));
  EXPECT_FALSE(resend->isEnabled());
  // Lifts the simulator's limit so that the next request will be accepted. The button still has to
  // sit out the wait it was given with the refusal.
  client.accounts().resetCodeCooldowns();
  ASSERT_TRUE(
      client.waitUntil([&] { return resend->isEnabled(); }, u"the server's wait over"_s, std::chrono::seconds(30)));
  ASSERT_TRUE(client.click(u"register-resend-button"));
  ASSERT_TRUE(client.waitForSnackBar(u"验证码已发送，请查收邮箱"_s));
  // The box from the refusal must go once a code has been sent.
  EXPECT_FALSE(client.isShown(u"auth-error-box"));
  // The first code, the refused resend and the accepted one.
  EXPECT_EQ(client.backend().hits(u"register_code"_s), 3);

  // Back to the sign-in page: it replaces the second step; the first is usable again.
  ASSERT_TRUE(client.click(u"register-login-button"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  EXPECT_EQ(routeNames(),
            (QStringList{client.navigator().home()->objectName(), u"registerEmailPage"_s, u"loginPage"_s}));
  auto* first = qobject_cast<EmailStepPage*>(client.navigator().routes()[1]);
  // The first step stays busy for as long as the second is open, and it becomes idle some time
  // after the replacement, hence the wait.
  ASSERT_TRUE(client.waitUntil([&] { return !first->form().isBusy(); }, u"the first step idle"_s));
}

TEST_F(EmailCodeFlowsTest, AResetFromTheSignInPageEndsOnANewSignInAboveTheHome) {
  client.navigator().pushWithoutResult(client.pages().loginPage(client.container()));
  ASSERT_TRUE(client.click(u"login-forgot-password-button"));
  // Sent in capitals: the account must still be found, and the next screen shows the address in
  // lower case.
  ASSERT_TRUE(client.typeText(u"forgot-email-input", kAlice.toUpper()));
  ASSERT_TRUE(client.click(u"forgot-send-code-button"));
  ASSERT_TRUE(client.waitForSnackBar(u"如果该邮箱已注册，我们会发送重置验证码"_s));
  ASSERT_TRUE(client.waitForKey(u"reset-code-input"));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"为 alice@example.com 输入验证码和新密码。"_s));
  ASSERT_TRUE(fillCode(u"reset"_s, *client.accounts().resetCode(kAlice), u"alice-new-2"_s, u"alice-new-2"_s));
  ASSERT_TRUE(client.click(u"reset-submit-button"));
  ASSERT_TRUE(client.waitForSnackBar(u"密码已重置，请重新登录"_s));
  // Four routes were above each other on the home side: the home, the old sign-in page and the two
  // reset steps. Two must remain, so the size is checked as well as the top, which was a sign-in
  // page before too.
  ASSERT_TRUE(client.waitUntil([&] { return routeNames().size() == 2 && routeNames().back() == u"loginPage"; },
                               u"home and the sign-in page"_s));
  EXPECT_EQ(client.accounts().user(kAlice)->password, u"alice-new-2"_s);
  EXPECT_FALSE(credential().has_value());  // a reset does not sign in
}

TEST_F(EmailCodeFlowsTest, BackToSignInReturnsToTheSignInPageBelow) {
  client.navigator().pushWithoutResult(client.pages().loginPage(client.container()));
  ASSERT_TRUE(client.click(u"login-forgot-password-button"));
  // An unknown address is answered like any other.
  ASSERT_TRUE(client.typeText(u"forgot-email-input", u"nobody@example.com"_s));
  ASSERT_TRUE(client.click(u"forgot-send-code-button"));
  ASSERT_TRUE(client.waitForKey(u"reset-login-button"));
  ASSERT_TRUE(client.click(u"reset-login-button"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  // The sign-in page was already below the two reset steps, so the button goes back to it; pushing
  // another would make the stack longer.
  EXPECT_EQ(routeNames().size(), 2);  // both reset screens gone, one sign-in page
  EXPECT_EQ(routeNames().back(), u"loginPage"_s);
}

TEST_F(EmailCodeFlowsTest, BackToSignInWithoutOneBelowReplacesTheScreen) {
  client.navigator().pushWithoutResult(client.pages().forgotPasswordPage(client.container()));
  ASSERT_TRUE(client.click(u"forgot-login-button"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  // Here the stack held just the home and the email step, so the sign-in page takes that step's
  // place and the size stays at 2.
  EXPECT_EQ(routeNames().size(), 2);
  EXPECT_EQ(routeNames().back(), u"loginPage"_s);
}

}  // namespace
}  // namespace brisvale
