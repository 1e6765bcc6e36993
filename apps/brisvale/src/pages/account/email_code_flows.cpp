/*
 * Describes four screens as setups for two general pages: an email step and a code step, each once
 * for registration and once for password reset. The email step's sendCode yields the retry-after
 * seconds, and its onSent passes them with the address to the page that asks for the code. That
 * page submits code, address and password, and can request another code through the same function
 * as the step before. The flows end differently: registration returns to the first route, a reset
 * leads to the sign-in page. The setups hold the container by reference, so it must outlive the
 * pages.
 */
#include "pages/account/email_code_flows.h"

#include <QPointer>

#include <memory>

#include "controllers/auth_actions.h"
#include "pages/account/email_code_pages.h"
#include "pages/account/email_code_rules.h"
#include "pages/page_factories.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {

namespace {

using Container = platform::ProviderContainer;

// Parameters by value: the coroutines keep the actions and the texts while they run.
QCoro::Task<std::optional<qint64>> requestRegisterCode(std::shared_ptr<AuthActions> actions, QString email) {
  // Only the retry-after is passed on; a failed request leaves through the co_await as an
  // exception, for the caller to turn into text.
  const RegisterRequestCodeResult result = co_await actions->requestRegisterEmailCode(std::move(email));
  co_return result.retryAfter;
}
QCoro::Task<std::optional<qint64>> requestResetCode(std::shared_ptr<AuthActions> actions, QString email) {
  const PasswordResetOkResult result = co_await actions->requestPasswordResetCode(std::move(email));
  co_return result.retryAfter;
}
QCoro::Task<void> verifyRegistration(std::shared_ptr<AuthActions> actions, QString code, QString email,
                                     QString password) {
  co_await actions->verifyRegisterEmailCode(std::move(code), std::move(email), std::move(password));
}
QCoro::Task<void> confirmReset(std::shared_ptr<AuthActions> actions, QString code, QString email, QString password) {
  co_await actions->confirmPasswordReset(std::move(code), std::move(email), std::move(password));
}
// Pushes the next step and waits until it is gone (popped, replaced or removed).
QCoro::Task<void> pushAndWait(QPointer<Navigator> navigator, QWidget* page) {
  // The page is made before the navigator is known to exist. With none to take it, it would have
  // no owner, so it is deleted here.
  if (!navigator) {
    delete page;
    co_return;
  }
  (void)co_await navigator->push(page);
}

void snackBar(QWidget& page, const QString& text) {
  if (OverlayHost* overlays = OverlayHost::of(&page)) overlays->showSnackBar(text);
}

// Replaces `page` with the sign-in page (going back from there skips `page`).
void replaceWithSignIn(Container& container, QWidget& page) {
  Navigator* navigator = Navigator::of(&page);
  // Checked before the login page is made, so no page is left without an owner.
  if (navigator == nullptr) return;
  QWidget* login = container.read(pageFactoriesProvider).loginPage(container);
  // Replacement is meant for the top route. If something else covers `page`, the sign-in page is
  // pushed above it and `page` stays in the stack.
  if (navigator->top() == &page) {
    platform::spawn(navigator->pushReplacement(login), QStringLiteral("sign-in page"));
  } else {
    navigator->pushWithoutResult(login);
  }
}

// Back to the sign-in page below the reset screens, which all go; without one, the screen is
// replaced with a new sign-in page (opened from the security screen).
void backToSignIn(Container& container, QWidget& page) {
  Navigator* navigator = Navigator::of(&page);
  if (navigator == nullptr) return;
  // A copy of the list, so the indexes found here stay valid while routes are removed below.
  const QList<QWidget*> routes = navigator->routes();
  const qsizetype self = routes.indexOf(navigator->routeOf(&page));
  qsizetype login = -1;
  // Searches downwards from the route under this one and takes the nearest sign-in page. Index 0
  // is left out, so the first route is not considered. If the page's route isn't found, self is
  // -1, the loop does not run, and the page is replaced instead.
  for (qsizetype i = self - 1; i > 0; --i) {
    if (routes[i]->objectName() == u"loginPage") {
      login = i;
      break;
    }
  }
  if (login < 0) {
    replaceWithSignIn(container, page);
    return;
  }
  // From the top down to just above the sign-in page. With first, login, forgot and reset as
  // routes 0 to 3, login is 1, and 3 and then 2 are removed.
  for (qsizetype i = routes.size() - 1; i > login; --i) navigator->removeRoute(routes[i]);
}

}  // namespace

EmailStepPage::Setup registerEmailSetup(Container& container) {
  EmailStepPage::Setup setup;
  setup.objectName = QStringLiteral("registerEmailPage");
  setup.title = QStringLiteral("邮箱注册");
  setup.intro = QStringLiteral("使用邮箱注册Orvanta账户。验证码将发送至您的邮箱，注册成功后自动登录。");
  setup.sendLabel = QStringLiteral("发送验证码");
  setup.linkLabel = QStringLiteral("已有账户？去登录");
  setup.footnote = QStringLiteral("仍可使用原用户名登录已有账户。");
  setup.keyPrefix = QStringLiteral("register");
  // The actions are read at each tap, not when the setup is made, and the request coroutine holds
  // its own shared pointer to them during the wait.
  setup.sendCode = [&container](QString email) {
    return requestRegisterCode(container.read(authActionsProvider), std::move(email));
  };
  setup.errorText = &registerSendCodeErrorText;
  // The task ends only when the pushed page is gone, so whoever awaits it is held until then. A
  // missing retry-after is passed as 0, since the next page takes a plain int.
  setup.onSent = [&container](EmailStepPage& page, QString email, std::optional<qint64> retryAfter) {
    QWidget* next = container.read(pageFactoriesProvider)
                        .registerVerifyPage(container, email, static_cast<int>(retryAfter.value_or(0)));
    return pushAndWait(Navigator::of(&page), next);
  };
  // Registration replaces its page with a new sign-in page and does not look for one further down,
  // unlike the reset screens.
  setup.openLogin = [&container](EmailStepPage& page) { replaceWithSignIn(container, page); };
  return setup;
}

CodeStepPage::Setup registerVerifySetup(Container& container, const QString& email, int retryAfterSeconds) {
  CodeStepPage::Setup setup;
  setup.objectName = QStringLiteral("registerVerifyPage");
  setup.title = QStringLiteral("确认注册");
  setup.intro = QStringLiteral("验证码已发送至 ") + email;
  setup.passwordLabel = QStringLiteral("密码");
  setup.confirmationLabel = QStringLiteral("确认密码");
  setup.submitLabel = QStringLiteral("完成注册");
  setup.keyPrefix = QStringLiteral("register");
  setup.email = email;
  setup.retryAfterSeconds = retryAfterSeconds;
  // The address comes back as an argument; the page was given it in setup.email, and the user does
  // not enter it again in this step.
  setup.submit = [&container](QString code, QString address, QString password) {
    return verifyRegistration(container.read(authActionsProvider), std::move(code), std::move(address),
                              std::move(password));
  };
  setup.errorText = &registerVerifyErrorText;
  // Signed in: both registration screens and whatever lay between close.
  setup.onDone = [](CodeStepPage& page) {
    if (Navigator* navigator = Navigator::of(&page)) navigator->popUntilFirst();
  };
  setup.resendCode = [&container](QString address) {
    return requestRegisterCode(container.read(authActionsProvider), std::move(address));
  };
  // Sending again fails in the same ways as the first request, so it takes that step's texts and
  // not those for submitting.
  setup.resendErrorText = &registerSendCodeErrorText;
  setup.sentText = QStringLiteral("验证码已发送，请查收邮箱");
  setup.openLogin = [&container](CodeStepPage& page) { replaceWithSignIn(container, page); };
  return setup;
}

EmailStepPage::Setup forgotPasswordSetup(Container& container) {
  // No footnote is set, unlike in the registration setup.
  EmailStepPage::Setup setup;
  setup.objectName = QStringLiteral("forgotPasswordPage");
  setup.title = QStringLiteral("忘记密码");
  setup.intro = QStringLiteral("输入注册邮箱，我们将发送重置验证码。为安全起见，无论邮箱是否已注册，提示信息均相同。");
  setup.sendLabel = QStringLiteral("发送重置验证码");
  setup.linkLabel = QStringLiteral("返回登录");
  setup.keyPrefix = QStringLiteral("forgot");
  setup.sendCode = [&container](QString email) {
    return requestResetCode(container.read(authActionsProvider), std::move(email));
  };
  setup.errorText = &resetSendCodeErrorText;
  setup.onSent = [&container](EmailStepPage& page, QString email, std::optional<qint64> retryAfter) {
    // Worded as a condition, as the intro promises: the text must not reveal whether the address
    // is registered. The resend text of the next screen is the same for that reason.
    snackBar(page, QStringLiteral("如果该邮箱已注册，我们会发送重置验证码"));
    QWidget* next = container.read(pageFactoriesProvider)
                        .resetPasswordPage(container, email, static_cast<int>(retryAfter.value_or(0)));
    return pushAndWait(Navigator::of(&page), next);
  };
  setup.openLogin = [&container](EmailStepPage& page) { backToSignIn(container, page); };
  return setup;
}

CodeStepPage::Setup resetPasswordSetup(Container& container, const QString& email, int retryAfterSeconds) {
  CodeStepPage::Setup setup;
  setup.objectName = QStringLiteral("resetPasswordPage");
  setup.title = QStringLiteral("重置密码");
  setup.intro = QStringLiteral("为 ") + email + QStringLiteral(" 输入验证码和新密码。");
  setup.passwordLabel = QStringLiteral("新密码");
  setup.confirmationLabel = QStringLiteral("确认新密码");
  setup.submitLabel = QStringLiteral("重置密码");
  setup.keyPrefix = QStringLiteral("reset");
  setup.email = email;
  setup.retryAfterSeconds = retryAfterSeconds;
  setup.submit = [&container](QString code, QString address, QString password) {
    return confirmReset(container.read(authActionsProvider), std::move(code), std::move(address), std::move(password));
  };
  setup.errorText = &resetConfirmErrorText;
  // Not signed in: the sign-in page with only the first route below it.
  setup.onDone = [&container](CodeStepPage& page) {
    // Shown before the navigation below, while this page is still in place for the overlay lookup.
    snackBar(page, QStringLiteral("密码已重置，请重新登录"));
    if (Navigator* navigator = Navigator::of(&page)) {
      // onDone returns nothing and cannot wait, so the push is handed to spawn. Removing the
      // routes in between keeps the used reset screens from being reached by going back.
      platform::spawn(navigator->pushAndRemoveUntilFirst(container.read(pageFactoriesProvider).loginPage(container)),
                      QStringLiteral("sign-in after reset"));
    }
  };
  setup.resendCode = [&container](QString address) {
    return requestResetCode(container.read(authActionsProvider), std::move(address));
  };
  setup.resendErrorText = &resetSendCodeErrorText;
  setup.sentText = QStringLiteral("如果该邮箱已注册，我们会发送重置验证码");
  // Goes back to a sign-in page already in the stack if there is one, which also closes the email
  // step underneath.
  setup.openLogin = [&container](CodeStepPage& page) { backToSignIn(container, page); };
  return setup;
}

// These four return pages without a parent; the caller takes them over, as pushAndWait() does for
// the next step.
QWidget* makeRegisterEmailPage(Container& container) { return new EmailStepPage(registerEmailSetup(container)); }

QWidget* makeRegisterVerifyPage(Container& container, const QString& email, int retryAfterSeconds) {
  return new CodeStepPage(registerVerifySetup(container, email, retryAfterSeconds));
}

QWidget* makeForgotPasswordPage(Container& container) { return new EmailStepPage(forgotPasswordSetup(container)); }

QWidget* makeResetPasswordPage(Container& container, const QString& email, int retryAfterSeconds) {
  return new CodeStepPage(resetPasswordSetup(container, email, retryAfterSeconds));
}

}  // namespace brisvale
