/*
 * Builds the two form screens of the e-mail code steps and ties their fields, buttons and requests
 * to an AccountForm. Each constructor lays out its widgets from the Setup, then registers them
 * with the form; Enter in the last field, the main button and the error box's callback end in
 * submit(). submit() copies what it needs from the fields and the Setup, then hands the form a
 * request, a success step and an error text. The code step also owns a CodeResendActions, whose
 * changes come back through showResend() to the resend button.
 */
#include "pages/account/email_code_pages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/account/account_page_parts.h"
#include "pages/account/code_input_validator.h"
#include "pages/account/email_code_rules.h"
#include "platform/async/spawn.h"
#include "widgets/account_form.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/auth_error_box.h"
#include "widgets/automation_key.h"
#include "widgets/busy_action_slot.h"
#include "widgets/centred_column.h"
#include "widgets/form_text_field.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/variant_button.h"

namespace brisvale {

namespace {

// The card is as wide as the window allows, up to this (as the sign-in card).
constexpr int kFormMaxWidth = 520;

// The button starts without a parent; adding it to the page's column gives it one, and with that
// an owner.
QPushButton* textButton(const QString& label, const QString& key) {
  auto* button = new QPushButton(label);
  setStyleVariant(*button, "text");
  setAutomationKey(*button, key);
  return button;
}

// The palette is copied, changed in one role and set back, so the label's other colours stay as
// they were.
PlainLabel* smallText(const QString& text) {
  auto* label = new PlainLabel(text, AppTextStyle::bodyMedium);
  QPalette muted = label->palette();
  muted.setColor(QPalette::WindowText, AppThemeTokens::mutedText());
  label->setPalette(muted);
  label->setWordWrap(true);
  return label;
}

// The page frame of both steps: the app bar, and the form's card centred in the scroll body.
QVBoxLayout* setupFormFrame(QWidget& page, const QString& title, QWidget*& card) {
  // The constructors append their fields to the returned column, below the heading; the card goes
  // out through the reference.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new PlainLabel(QStringLiteral("Orvanta-tarnwick"), AppTextStyle::headlineMedium));
  card = new GlassCard(content, QMargins(20, 24, 20, 16));
  auto* body = new ScrollBody;
  body->addWidget(new CentredColumn(card, kFormMaxWidth));
  auto* appBar = new AppBar(title);
  appBar->setBackLabel(QStringLiteral("返回"));
  // The layout is installed on the page itself, and a QWidget takes only one, so a page goes
  // through here once.
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar, body));
  return column;
}

// For example "register" and "email-input" give "register-email-input".
QString key(const QString& prefix, const char* name) { return prefix + QLatin1Char('-') + QLatin1String(name); }

}  // namespace

// The body reads setup_ and not the parameter, which has already been moved from.
EmailStepPage::EmailStepPage(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
  setObjectName(setup_.objectName);
  QWidget* card = nullptr;
  QVBoxLayout* column = setupFormFrame(*this, setup_.title, card);
  column->addWidget(smallText(setup_.intro));
  column->addSpacing(4);
  email_ = new FormTextField(QStringLiteral("邮箱"), FormTextField::Options{false, FormTextField::EnterAction::submit});
  email_->input().setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  // The validator gets the text as typed and normalises it itself, in the same way as submit(), so
  // what passes here is what is sent.
  email_->setValidator(&validateEmailField);
  setAutomationKey(email_->input(), key(setup_.keyPrefix, "email-input"));
  // form_ is still null at this point. The callbacks connected here read it only when they run,
  // after the end of the constructor has set it.
  connect(email_, &FormTextField::submitted, this, [this] { submit(); });
  column->addWidget(email_);
  errorBox_ = new AuthErrorBox(QString(), [this] { submit(); });
  column->addWidget(errorBox_);
  auto* button = new PrimaryActionButton(setup_.sendLabel, [this] { submit(); });
  setAutomationKey(*button, key(setup_.keyPrefix, "send-code-button"));
  slot_ = new BusyActionSlot(button);
  column->addWidget(slot_);
  link_ = textButton(setup_.linkLabel, key(setup_.keyPrefix, "login-button"));
  connect(link_, &QPushButton::clicked, this, [this] {
    // While a request runs the link does nothing, so the page is not replaced under it; a Setup
    // without openLogin leaves the link without effect.
    if (!form_->isBusy() && setup_.openLogin) setup_.openLogin(*this);
  });
  column->addWidget(link_, 0, Qt::AlignHCenter);
  if (!setup_.footnote.isEmpty()) column->addWidget(smallText(setup_.footnote));

  form_ = new AccountForm(*this);
  form_->addField(*email_);
  form_->addLink(*link_);
  form_->setErrorBox(*errorBox_);
  form_->setMainAction(*slot_);
}

// The address is read from the field once, so the request and the next step get the same one even
// if the field changes meanwhile.
void EmailStepPage::submit() {
  const QString email = normalizedEmail(email_->text());
  // The answer travels from the request to the next step (the submission outlives no page).
  auto retryAfter = std::make_shared<std::optional<qint64>>();
  // Copies, so that the running submission does not read the page's setup_.
  const auto send = setup_.sendCode;
  const auto onSent = setup_.onSent;
  AccountFormSubmission submission;
  // The captures of a lambda live in the lambda object, not in the coroutine it starts. So the
  // outer lambda is a plain function that passes them as parameters to an inner coroutine without
  // captures, which keeps its own copies across the wait.
  submission.request = [send, email, retryAfter]() -> QCoro::Task<void> {
    return [](auto send, QString email, std::shared_ptr<std::optional<qint64>> out) -> QCoro::Task<void> {
      *out = co_await send(email);
    }(send, email, retryAfter);
  };
  // The guard is made now, while the page exists, and asked after the request.
  submission.onSuccess = [onSent, email, retryAfter, page = this, shown = ShownGuard(this)]() -> QCoro::Task<void> {
    return [](auto onSent, QString email, std::shared_ptr<std::optional<qint64>> after, EmailStepPage* page,
              ShownGuard shown) -> QCoro::Task<void> {
      // The guard is tested before the page pointer is used. Awaiting onSent keeps this submission
      // unfinished until the next step is over; *after is none when the answer named no waiting
      // time.
      if (shown && onSent) co_await onSent(*page, email, *after);
    }(onSent, email, retryAfter, page, shown);
  };
  submission.errorText = setup_.errorText;
  form_->start(std::move(submission), QStringLiteral("e-mail code"));
}

CodeStepPage::CodeStepPage(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
  setObjectName(setup_.objectName);
  QWidget* card = nullptr;
  QVBoxLayout* column = setupFormFrame(*this, setup_.title, card);
  column->addWidget(smallText(setup_.intro));
  column->addSpacing(4);
  // Enter moves on from the code and the password, and submits only from the confirmation, the
  // last field.
  code_ =
      new FormTextField(QStringLiteral("6 位验证码"), FormTextField::Options{false, FormTextField::EnterAction::next});
  code_->input().setInputMethodHints(Qt::ImhDigitsOnly);
  code_->setValidator(&validateCodeField);
  setAutomationKey(code_->input(), key(setup_.keyPrefix, "code-input"));
  // This validator filters what can be typed, while validateCodeField above supplies the message.
  // QLineEdit does not take ownership of a validator, so the input is made its parent and deletes
  // it.
  code_->input().setValidator(new CodeInputValidator(&code_->input()));
  column->addWidget(code_);
  password_ = new FormTextField(setup_.passwordLabel, FormTextField::Options{true, FormTextField::EnterAction::next});
  password_->setValidator(&validatePasswordField);
  setAutomationKey(password_->input(), key(setup_.keyPrefix, "password-input"));
  column->addWidget(password_);
  confirmation_ =
      new FormTextField(setup_.confirmationLabel, FormTextField::Options{true, FormTextField::EnterAction::submit});
  // The password is read at each check, not captured, so a password changed after the confirmation
  // was typed is compared as it now stands.
  confirmation_->setValidator([this](const QString& text) { return validateConfirmation(text, password_->text()); });
  setAutomationKey(confirmation_->input(), key(setup_.keyPrefix, "confirm-input"));
  connect(confirmation_, &FormTextField::submitted, this, [this] { submit(); });
  column->addWidget(confirmation_);
  errorBox_ = new AuthErrorBox(QString(), [this] { submit(); });
  column->addWidget(errorBox_);
  auto* button = new PrimaryActionButton(setup_.submitLabel, [this] { submit(); });
  setAutomationKey(*button, key(setup_.keyPrefix, "submit-button"));
  slot_ = new BusyActionSlot(button);
  column->addWidget(slot_);
  resendButton_ = new SpinnerButton(QString(), "text");
  setAutomationKey(resendButton_->button(), key(setup_.keyPrefix, "resend-button"));
  // The resend runs as its own task and not as a form submission. resend_ is created further down
  // and is read only on a click.
  resendButton_->setAction([this] { platform::spawn(resend_->resend(), QStringLiteral("code resend")); });
  column->addWidget(resendButton_, 0, Qt::AlignHCenter);
  link_ = textButton(QStringLiteral("返回登录"), key(setup_.keyPrefix, "login-button"));
  connect(link_, &QPushButton::clicked, this, [this] {
    if (!form_->isBusy() && setup_.openLogin) setup_.openLogin(*this);
  });
  column->addWidget(link_, 0, Qt::AlignHCenter);

  form_ = new AccountForm(*this);
  form_->addField(*code_);
  form_->addField(*password_);
  form_->addField(*confirmation_);
  form_->addLink(*link_);  // the resend button is not disabled by the busy flag
  form_->setErrorBox(*errorBox_);
  form_->setMainAction(*slot_);

  // Copied out of setup_, so the resend request can be called without reaching into the page.
  const QString email = setup_.email;
  const auto request = setup_.resendCode;
  resend_ = std::make_unique<CodeResendActions>(
      CodeResendActions::Seams{
          .request = [request, email] { return request(email); },
          .errorText = setup_.resendErrorText,
          .sentText = setup_.sentText,
          .showSnackBar =
              [this](QString text) {
                // The host is looked up when the message is due, since the page is not yet placed
                // in a window while it is constructed; without a host the message is dropped.
                if (OverlayHost* overlays = OverlayHost::of(this)) overlays->showSnackBar(text);
              },
          .setError = [this](std::optional<QString> text) { form_->setErrorText(std::move(text)); },
          .watchShown = [this] { return [guard = ShownGuard(this)] { return guard.isShown(); }; },
          .changed = [this] { showResend(); },
      },
      setup_.retryAfterSeconds);
  // resend_ is set only now, so the label, spinner and enabled state of the first view are put on
  // the button here.
  showResend();
}

void CodeStepPage::showResend() {
  // A change reported while CodeResendActions is still being constructed finds resend_ null and is
  // skipped.
  if (resendButton_ == nullptr || !resend_) return;
  const CodeResendActions::View view = resend_->view();
  resendButton_->setLabel(view.label);
  resendButton_->setBusy(view.spinner);
  resendButton_->button().setEnabled(view.enabled);
}

void CodeStepPage::submit() {
  const auto request = setup_.submit;
  // validateCodeField counts the trimmed text too, so the six characters it accepted are the ones
  // sent. The password below is not trimmed: spaces in it count.
  const QString code = code_->text().trimmed();
  const QString email = setup_.email;
  const QString password = password_->text();
  const auto onDone = setup_.onDone;
  AccountFormSubmission submission;
  // This lambda is not a coroutine: it passes the values on and returns the task it gets, so it
  // needs no inner coroutine.
  submission.request = [request, code, email, password] { return request(code, email, password); };
  submission.onSuccess = [onDone, page = this, shown = ShownGuard(this)]() -> QCoro::Task<void> {
    return [](auto onDone, CodeStepPage* page, ShownGuard shown) -> QCoro::Task<void> {
      if (shown && onDone) onDone(*page);
      // onDone is a plain function; this co_return is what makes the lambda a coroutine, with a
      // task to return.
      co_return;
    }(onDone, page, shown);
  };
  submission.errorText = setup_.errorText;
  form_->start(std::move(submission), QStringLiteral("code step"));
}

}  // namespace brisvale
