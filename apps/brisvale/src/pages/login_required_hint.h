#pragma once

#include <QString>
#include <QWidget>

#include "platform/state/provider_watcher.h"

namespace brisvale {

class ElidedLabel;
class PrimaryActionButton;

// The prompt to sign in: a GlassCard with the heading "需要登录" / "Sign in required", the
// message as given (muted), and the main button "去登录" / "Sign in" with a sign-in icon, which
// pushes the sign-in page (pageFactoriesProvider's loginPage) on the nearest navigator. Follows
// the active language in place. Button: "loginRequiredHint.signIn".
class LoginRequiredHint final : public QWidget {
  Q_OBJECT

 public:
  LoginRequiredHint(platform::ProviderContainer& container, const QString& message, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LoginRequiredHint)

  void setMessage(const QString& message);
  QString heading() const;
  QString message() const;
  PrimaryActionButton& signInButton() const { return *button_; }

 private:
  void signIn();

  platform::ProviderContainer& container_;
  ElidedLabel* heading_;
  ElidedLabel* message_;
  PrimaryActionButton* button_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
