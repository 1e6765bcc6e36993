/*
 * Maps the sign-in state to the part of the security screen to show, and supplies its texts in
 * Chinese or English. Both functions depend on their argument alone.
 */
#include "pages/account/account_security_view.h"

namespace brisvale {

AccountSecurityBody accountSecurityBody(const platform::AsyncValue<bool>& loggedIn) {
  // An error wins even if a value is also held; value() is read only once hasValue() is known to
  // be true.
  if (loggedIn.hasError()) return AccountSecurityBody::error;
  if (!loggedIn.hasValue()) return AccountSecurityBody::loading;
  return loggedIn.value() ? AccountSecurityBody::signedIn : AccountSecurityBody::signedOut;
}

AccountSecurityTexts accountSecurityTexts(bool chinese) {
  if (chinese) {
    // The nine strings are matched to the struct by position. A swapped pair would still compile,
    // so both languages must follow the field order.
    return {QStringLiteral("账号与安全"),
            QStringLiteral("登录密码"),
            QStringLiteral("可通过邮箱验证码重置密码。"),
            QStringLiteral("重置密码"),
            QStringLiteral("帮助与反馈"),
            QStringLiteral("官方公告、客服工单与诊断日志"),
            QStringLiteral("删除账号"),
            QStringLiteral("永久删除账号与相关数据，操作不可恢复"),
            QStringLiteral("登录后可管理密码、删除账号等安全设置。")};
  }
  return {QStringLiteral("Account & security"),
          QStringLiteral("Password"),
          QStringLiteral("Reset your password with an email verification code."),
          QStringLiteral("Reset password"),
          QStringLiteral("Help & feedback"),
          QStringLiteral("Announcements, tickets, and diagnostic logs"),
          QStringLiteral("Delete account"),
          QStringLiteral("Permanently delete your account and data. This cannot be undone."),
          QStringLiteral("Sign in to manage password, account deletion, and other security settings.")};
}

}  // namespace brisvale
