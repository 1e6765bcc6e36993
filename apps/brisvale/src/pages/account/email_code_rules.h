#pragma once

#include <QString>

#include <exception>
#include <optional>

#include "services/membership_api_exception.h"

namespace brisvale {

// The rules the registration and password-reset forms share, without widgets (Chinese only).

// Trimmed and lower-cased; 3 to 254 UTF-16 units; the whole text matches
// ^[a-z0-9._%+\-]+@[a-z0-9.\-]+\.[a-z]{2,}$ (ASCII only).
bool isValidEmailFormat(const QString& text);
// The address as the forms send and show it.
QString normalizedEmail(const QString& text);

// Validators of the fields: the message, or none when the text passes.
std::optional<QString> validateEmailField(const QString& text);     // "请输入正确邮箱"
std::optional<QString> validateCodeField(const QString& text);      // "请输入 6 位验证码"
std::optional<QString> validatePasswordField(const QString& text);  // "密码至少 8 位"
std::optional<QString> validateConfirmation(const QString& text, const QString& password);  // "两次输入的密码不一致"

// The cool-down a code screen starts with (and after a sent code): the given seconds when 1
// or more, else 60.
int resendCooldownSeconds(std::optional<qint64> retryAfter);

// Sending a registration code (first step and resend).
QString registerSendCodeErrorText(std::exception_ptr error);
// Completing the registration.
QString registerVerifyErrorMessage(const MembershipApiException& error);
QString registerVerifyErrorText(std::exception_ptr error);
// Sending a reset code (first step and resend).
QString resetSendCodeErrorText(std::exception_ptr error);
// Confirming the new password.
QString resetConfirmErrorText(std::exception_ptr error);

// The retry-after seconds a failed resend carries (above 0), else none.
std::optional<int> refusedResendCooldown(std::exception_ptr error);

// The resend button's label for the remaining cool-down.
QString resendLabel(int remainingSeconds);

}  // namespace brisvale
