#pragma once

#include <QString>
#include <QWidget>

#include "pages/account/email_code_pages.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The registration and password-reset screens on the container's AuthActions (the page
// factories make them):
// - registration: "邮箱注册" sends the code and waits while "确认注册" is open; a completed
//   registration signs in and pops every route above the first; "已有账户？去登录" and "返回登录"
//   replace the screen with the sign-in page;
// - reset: "忘记密码" sends the code (with the same snack bar whether or not the address is
//   registered) and waits while "重置密码" is open; a reset shows "密码已重置，请重新登录" and leaves
//   the sign-in page above the first route; "返回登录" goes back to a sign-in page below (both
//   reset screens go), or, without one, replaces the screen with the sign-in page.
QWidget* makeRegisterEmailPage(platform::ProviderContainer& container);
// The setups those pages are made of (screenshots replace the requests).
EmailStepPage::Setup registerEmailSetup(platform::ProviderContainer& container);
CodeStepPage::Setup registerVerifySetup(platform::ProviderContainer& container, const QString& email,
                                        int retryAfterSeconds);
EmailStepPage::Setup forgotPasswordSetup(platform::ProviderContainer& container);
CodeStepPage::Setup resetPasswordSetup(platform::ProviderContainer& container, const QString& email,
                                       int retryAfterSeconds);
QWidget* makeRegisterVerifyPage(platform::ProviderContainer& container, const QString& email, int retryAfterSeconds);
QWidget* makeForgotPasswordPage(platform::ProviderContainer& container);
QWidget* makeResetPasswordPage(platform::ProviderContainer& container, const QString& email, int retryAfterSeconds);

}  // namespace brisvale
