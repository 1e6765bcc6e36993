#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

#include "widgets/account_form_flow.h"

namespace brisvale {

// The sign-in screen's rules, without widgets: its validators, its error texts and its one
// submission.

// "请输入账号" when the account is empty after trimming white space.
std::optional<QString> validateLoginAccount(const QString& text);
// "密码至少 8 位" below 8 UTF-16 code units; not trimmed (eight blanks pass).
std::optional<QString> validateLoginPassword(const QString& text);

// The text of a failed sign-in: "账号或密码不正确。" for "err_invalid_credentials", "账户已被禁用，
// 请联系支持。" for "err_user_disabled", the message of any other MembershipApiException (the
// server's text, its code, the transport's words, "登录响应缺少凭据"), and "登录失败，请检查网络后
// 重试。" for every other error.
QString loginErrorText(std::exception_ptr error);

// Signs in (AuthActions::login on the screen's container).
using LoginSignIn = std::function<QCoro::Task<void>(QString account, QString password)>;

// The submission of the sign-in form for the texts as typed: signs in with the account
// trimmed and the password exactly as typed; on success `close` closes the screen.
AccountFormSubmission loginSubmission(LoginSignIn signIn, const QString& account, const QString& password,
                                      std::function<void()> close);

}  // namespace brisvale
