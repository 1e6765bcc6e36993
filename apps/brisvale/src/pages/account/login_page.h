#pragma once

#include <QWidget>

#include "pages/account/login_rules.h"

class QPushButton;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class AccountForm;
class AuthErrorBox;
class BusyActionSlot;
class FormTextField;

// The sign-in screen (Chinese only, whatever the language choice): the app bar "登录" and one
// card with the headline "登录账户", the hint, the account and password fields, "忘记密码？"
// (pushes the forgot-password page), the error box of the last failure, the main button "登录"
// (the progress bar while busy) and "没有账户？注册新账户" (replaces this screen with the
// registration page, so going back from there skips the sign-in). It follows the account form
// conventions (widgets/account_form.h); after a successful sign-in it closes itself.
//
// Keys: "login-account-input", "login-password-input", "login-forgot-password-button",
// "login-submit-button", "login-register-button"; the error box "auth-error-box" with
// "auth-error-retry".
class LoginPage final : public QWidget {
  Q_OBJECT

 public:
  // `signIn` none: AuthActions::login of `container` (authActionsProvider).
  explicit LoginPage(platform::ProviderContainer& container, LoginSignIn signIn = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LoginPage)

  FormTextField& accountField() const { return *account_; }
  FormTextField& passwordField() const { return *password_; }
  BusyActionSlot& submitSlot() const { return *slot_; }
  AuthErrorBox& errorBox() const { return *errorBox_; }
  QPushButton& forgotPasswordButton() const { return *forgot_; }
  QPushButton& registerButton() const { return *register_; }
  const AccountForm& form() const { return *form_; }

 private:
  QWidget* setupForm();
  void submit();
  void openForgotPassword();
  void openRegistration();

  platform::ProviderContainer& container_;
  LoginSignIn signIn_;
  FormTextField* account_ = nullptr;
  FormTextField* password_ = nullptr;
  QPushButton* forgot_ = nullptr;
  AuthErrorBox* errorBox_ = nullptr;
  BusyActionSlot* slot_ = nullptr;
  QPushButton* register_ = nullptr;
  AccountForm* form_ = nullptr;
};

}  // namespace brisvale
