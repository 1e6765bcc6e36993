#pragma once

#include <QString>

#include "platform/state/async_value.h"

namespace brisvale {

// What the security screen shows for the sign-in state, and its texts in either language.
enum class AccountSecurityBody { loading, error, signedOut, signedIn };
AccountSecurityBody accountSecurityBody(const platform::AsyncValue<bool>& loggedIn);

struct AccountSecurityTexts {
  QString title;
  QString passwordTitle, passwordBody, resetPassword;
  QString helpTitle, helpSubtitle;
  QString deleteTitle, deleteSubtitle;
  QString signInMessage;  // under the shared "需要登录" / "Sign in required"
};
AccountSecurityTexts accountSecurityTexts(bool chinese);

}  // namespace brisvale
