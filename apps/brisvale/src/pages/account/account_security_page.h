#pragma once

#include <QWidget>

#include "platform/state/provider_watcher.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class AppBar;
class ElidedLabel;
class GlassCard;
class LoginRequiredHint;
class ProgressIndicator;
class VariantButton;

// The security screen (Chinese or English): follows isLoggedInProvider: a spinner, the error
// card, the sign-in prompt, or the password card ("重置密码" pushes the forgot-password page),
// the help entry (the help centre) and the deletion entry in orange (the deletion page), 14
// apart. Signed out there is no way to the deletion page. Built once, switched in place.
//
// Keys: "security-reset-password", "security-help", "security-delete-account"; the prompt's
// "loginRequiredHint.signIn".
class AccountSecurityPage final : public QWidget {
  Q_OBJECT

 public:
  explicit AccountSecurityPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AccountSecurityPage)

 private:
  void update();
  void push(QWidget* page);

  platform::ProviderContainer& container_;
  AppBar* appBar_;
  ProgressIndicator* progress_ = nullptr;
  GlassCard* errorCard_ = nullptr;
  ElidedLabel* errorText_ = nullptr;
  LoginRequiredHint* signIn_ = nullptr;
  QWidget* cards_ = nullptr;
  ElidedLabel* passwordTitle_ = nullptr;
  ElidedLabel* passwordBody_ = nullptr;
  VariantButton* resetPassword_ = nullptr;
  ElidedLabel* helpTitle_ = nullptr;
  ElidedLabel* helpSubtitle_ = nullptr;
  ElidedLabel* deleteTitle_ = nullptr;
  ElidedLabel* deleteSubtitle_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
