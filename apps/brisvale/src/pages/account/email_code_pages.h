#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "pages/account/code_resend_actions.h"

class QPushButton;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class AccountForm;
class AuthErrorBox;
class BusyActionSlot;
class FormTextField;
class SpinnerButton;

// The two steps of the registration and of the password reset (Chinese only), on the account
// form conventions (widgets/account_form.h). The first step asks for the e-mail address and has
// a code sent; it stays busy while the second step is open. The second takes the 6-digit code,
// a password and its confirmation, with the resend button and its cool-down. What differs
// between registration and reset is in the Setup of each step (email_code_flows.h makes them).

// The first step.
class EmailStepPage final : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    QString objectName;
    QString title;
    QString intro;
    QString sendLabel;
    QString linkLabel;  // "已有账户？去登录" / "返回登录"
    QString footnote;   // none when empty
    QString keyPrefix;  // "register" / "forgot": "<prefix>-email-input", "-send-code-button", "-login-button"
    // Sends the code for the address (trimmed, lower-cased); the answer's retry-after.
    std::function<QCoro::Task<std::optional<qint64>>(QString email)> sendCode;
    std::function<QString(std::exception_ptr)> errorText;
    // After a sent code, while the form is busy: the second step, awaited until it is gone.
    std::function<QCoro::Task<void>(EmailStepPage& page, QString email, std::optional<qint64> retryAfter)> onSent;
    // The link's action.
    std::function<void(EmailStepPage& page)> openLogin;
  };

  explicit EmailStepPage(Setup setup, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(EmailStepPage)

  FormTextField& emailField() const { return *email_; }
  const AccountForm& form() const { return *form_; }

 private:
  void submit();

  Setup setup_;
  FormTextField* email_ = nullptr;
  AuthErrorBox* errorBox_ = nullptr;
  BusyActionSlot* slot_ = nullptr;
  QPushButton* link_ = nullptr;
  AccountForm* form_ = nullptr;
};

// The second step.
class CodeStepPage final : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    QString objectName;
    QString title;
    QString intro;  // with the address
    QString passwordLabel;
    QString confirmationLabel;
    QString submitLabel;
    QString keyPrefix;  // "register" / "reset": "<prefix>-code-input", "-password-input",
                        // "-confirm-input", "-submit-button", "-resend-button", "-login-button"
    QString email;
    int retryAfterSeconds = 0;
    // Completes the step with the code (trimmed), the address and the password as typed.
    std::function<QCoro::Task<void>(QString code, QString email, QString password)> submit;
    std::function<QString(std::exception_ptr)> errorText;
    // After success, while the screen is still shown (navigation, a snack bar).
    std::function<void(CodeStepPage& page)> onDone;
    // The resend: the request, its error texts and the snack bar of a sent code.
    std::function<QCoro::Task<std::optional<qint64>>(QString email)> resendCode;
    std::function<QString(std::exception_ptr)> resendErrorText;
    QString sentText;
    std::function<void(CodeStepPage& page)> openLogin;
  };

  explicit CodeStepPage(Setup setup, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CodeStepPage)

  FormTextField& codeField() const { return *code_; }
  FormTextField& passwordField() const { return *password_; }
  FormTextField& confirmationField() const { return *confirmation_; }
  const AccountForm& form() const { return *form_; }
  const CodeResendActions& resend() const { return *resend_; }

 private:
  void submit();
  void showResend();

  Setup setup_;
  FormTextField* code_ = nullptr;
  FormTextField* password_ = nullptr;
  FormTextField* confirmation_ = nullptr;
  AuthErrorBox* errorBox_ = nullptr;
  BusyActionSlot* slot_ = nullptr;
  SpinnerButton* resendButton_ = nullptr;
  QPushButton* link_ = nullptr;
  AccountForm* form_ = nullptr;
  std::unique_ptr<CodeResendActions> resend_;
};

}  // namespace brisvale
