// Screenshots of the sign-in screen (label "screenshots"), Chinese only whatever the language:
// the empty form, a failure with its error box and a failed validation, and the busy form.

#include <gtest/gtest.h>

#include "completer.h"
#include "pages/account/login_page.h"
#include "screen_capture.h"
#include "services/membership_api_exception.h"
#include "widget_finder.h"
#include "widgets/busy_action_slot.h"
#include "widgets/form_text_field.h"

namespace brisvale {
namespace {

using testing::ScreenHarness;
using testing::ShotLanguage;

// Each test hands captureScreens a function that builds a scene for a language and another that
// checks the result. A scene opens the sign-in page with a fake sign-in, which either refuses or
// waits on a completer, then may fill in and submit the form. The form has to be settled before
// the check, because the error box and the busy state appear as a result of the submit.
QCoro::Task<void> refuse() {
  throw MembershipApiException(QStringLiteral("账号或密码不正确"), QStringLiteral("err_invalid_credentials"), 401);
  // Never reached, but it makes the function a coroutine. The exception is then kept in the task
  // and comes out where the page awaits it, not at the call.
  co_return;
}

// Taken by value so that the coroutine frame keeps a handle of its own for as long as it is
// suspended.
QCoro::Task<void> hold(testing::Completer<int> answer) { co_await answer.task(); }

QWidget* emptyHome(platform::ProviderContainer&) { return new QWidget; }

// The sign-in page pushed over a home, as every screen opens it.
testing::ScreenshotScene loginScene(LoginSignIn signIn, std::function<void(ScreenHarness&, LoginPage&)> act) {
  testing::ScreenshotScene scene;
  scene.home = &emptyHome;
  // Both functions are captured by copy, since this callback runs after loginScene has returned.
  scene.afterStart = [signIn, act](ScreenHarness& screen) {
    auto* page = new LoginPage(screen.container(), signIn);
    screen.push(page);
    // The empty-form scene passes no action, and calling an empty std::function would throw.
    if (act) {
      act(screen, *page);
    }
  };
  return scene;
}

void submit(ScreenHarness& screen, LoginPage& page) {
  testing::click(testing::findByKey(page, u"login-submit-button"));
  // Lets the outcome of the click reach the screen before the caller types again or the picture is
  // taken.
  screen.settle();
}

// The language is ignored on purpose: the same Chinese title is expected for every one of them.
void checkChineseAndPlain(ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_TRUE(testing::labelsNotInPlainText(screen.window()).isEmpty());
  EXPECT_TRUE(testing::visibleTexts(screen.window()).contains(QStringLiteral("登录账户")));
}

TEST(LoginPageScreenshots, EmptyForm) {
  testing::captureScreens(
      QStringLiteral("pages"), QStringLiteral("login"),
      [](const ShotLanguage&) { return loginScene([](QString, QString) { return refuse(); }, {}); },
      checkChineseAndPlain);
}

TEST(LoginPageScreenshots, FailureAndValidationMessages) {
  testing::captureScreens(
      QStringLiteral("pages"), QStringLiteral("login-error"),
      [](const ShotLanguage&) {
        return loginScene([](QString, QString) { return refuse(); },
                          [](ScreenHarness& screen, LoginPage& page) {
                            // These values satisfy the validators, so the first submit reaches the
                            // fake sign-in and brings up the error box.
                            page.accountField().setText(QStringLiteral("alice@example.com"));
                            page.passwordField().setText(QStringLiteral("wrong-password"));
                            submit(screen, page);
                            // Then a submit the validators stop: the box stays, the messages show.
                            page.accountField().setText(QStringLiteral("  "));
                            // Five characters are below the minimum of eight, and the blank
                            // account fails as well, so one submit shows both field messages.
                            page.passwordField().setText(QStringLiteral("short"));
                            submit(screen, page);
                          });
      },
      [](ScreenHarness& screen, const ShotLanguage& language) {
        checkChineseAndPlain(screen, language);
        const QStringList texts = testing::visibleTexts(screen.window());
        // The refusal was thrown without a final full stop, so the one expected here is added by
        // the page.
        EXPECT_TRUE(texts.contains(QStringLiteral("账号或密码不正确。")));
        EXPECT_TRUE(texts.contains(QStringLiteral("请输入账号")));
        EXPECT_TRUE(texts.contains(QStringLiteral("密码至少 8 位")));
      });
}

TEST(LoginPageScreenshots, BusyForm) {
  // Declared outside the scenes, so one completer serves every language and the form stays busy in
  // each picture.
  testing::Completer<int> answer;  // held open while the screens are taken
  testing::captureScreens(
      QStringLiteral("pages"), QStringLiteral("login-busy"),
      [answer](const ShotLanguage&) {
        return loginScene([answer](QString, QString) { return hold(answer); },
                          [](ScreenHarness& screen, LoginPage& page) {
                            page.accountField().setText(QStringLiteral("alice@example.com"));
                            page.passwordField().setText(QStringLiteral("alice-pass-1"));
                            submit(screen, page);
                          });
      },
      [](ScreenHarness& screen, const ShotLanguage& language) {
        checkChineseAndPlain(screen, language);
        EXPECT_TRUE(testing::findByKey<LoginPage>(screen.window(), u"loginPage")->submitSlot().isBusy());
      });
  // Completed after the last picture, so that no sign-in is left waiting when the test ends.
  answer.complete(1);
}

}  // namespace
}  // namespace brisvale
