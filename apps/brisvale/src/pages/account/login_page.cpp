/*
 * Shows the sign-in form and runs the sign-in through a function that can be passed in, or through
 * the container's auth actions by default. The constructor wraps the form in a scrolling,
 * width-limited column under an app bar. The fields, links, error box and button are all
 * registered with one AccountForm, which the submit path starts and which the two links ask
 * whether a request is running. A successful sign-in takes the page off its navigator, while the
 * links lead to the password and registration pages.
 */
#include "pages/account/login_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "controllers/auth_actions.h"
#include "pages/page_factories.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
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
#include "widgets/navigator.h"
#include "widgets/plain_label.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"

namespace brisvale {

namespace {

// The card is as wide as the window allows, up to this.
constexpr int kFormMaxWidth = 520;

// Parameters by value: the actions stay alive until the request ends.
QCoro::Task<void> signInWithAuthActions(std::shared_ptr<AuthActions> actions, QString account, QString password) {
  co_await actions->login(std::move(account), std::move(password));
}

QPushButton* textButton(const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  setStyleVariant(*button, "text");
  return button;
}

}  // namespace

LoginPage::LoginPage(platform::ProviderContainer& container, LoginSignIn signIn, QWidget* parent)
    : QWidget(parent), container_(container), signIn_(std::move(signIn)) {
  setObjectName(QStringLiteral("loginPage"));
  // The default reads the auth actions at each sign-in rather than once here. It holds the
  // container by reference, so the container must outlive this page and any call of the function.
  if (!signIn_) {
    signIn_ = [&container](QString account, QString password) {
      return signInWithAuthActions(container.read(authActionsProvider), std::move(account), std::move(password));
    };
  }
  auto* body = new ScrollBody;
  body->addWidget(new CentredColumn(setupForm(), kFormMaxWidth));
  auto* appBar = new AppBar(QStringLiteral("登录"));
  appBar->setBackLabel(QStringLiteral("返回"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar, body));
}

// Builds the card's content from top to bottom and ends with the AccountForm. The callbacks
// connected on the way use form_, which is set only at the end; that works because they run on
// user input, after the constructor has finished.
QWidget* LoginPage::setupForm() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* headline = new PlainLabel(QStringLiteral("登录账户"), AppTextStyle::headlineMedium, content);
  column->addWidget(headline);
  auto* hint = new PlainLabel(QStringLiteral("请先登录后使用 VPN。内测阶段暂不强制会员开通。"),
                              AppTextStyle::bodyMedium, content);
  // palette() gives a read-only reference, so the colour is changed on a copy and set back; only
  // the text colour differs from the label's own.
  QPalette muted = hint->palette();
  muted.setColor(QPalette::WindowText, AppThemeTokens::mutedText());
  hint->setPalette(muted);
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addSpacing(4);

  account_ = new FormTextField(QStringLiteral("用户名 / 邮箱 / 手机号"),
                               FormTextField::Options{false, FormTextField::EnterAction::next}, content);
  account_->setValidator(&validateLoginAccount);
  setAutomationKey(account_->input(), u"login-account-input");
  column->addWidget(account_);

  password_ = new FormTextField(QStringLiteral("密码"),
                                FormTextField::Options{true, FormTextField::EnterAction::submit}, content);
  password_->setValidator(&validateLoginPassword);
  setAutomationKey(password_->input(), u"login-password-input");
  // Enter in the account field moves on, and only Enter in the password field submits, by the same
  // path as the button.
  connect(password_, &FormTextField::submitted, this, [this] { submit(); });
  column->addWidget(password_);

  forgot_ = textButton(QStringLiteral("忘记密码？"), content);
  setAutomationKey(*forgot_, u"login-forgot-password-button");
  connect(forgot_, &QPushButton::clicked, this, [this] { openForgotPassword(); });
  column->addWidget(forgot_, 0, Qt::AlignRight);

  // Starts without a message. Its action runs submit() again, which reads the fields anew, so
  // corrections made after a failure are used.
  errorBox_ = new AuthErrorBox(
      QString(), [this] { submit(); }, content);
  column->addWidget(errorBox_);

  auto* button = new PrimaryActionButton(
      QStringLiteral("登录"), [this] { submit(); }, AppIcons::login);
  setAutomationKey(*button, u"login-submit-button");
  slot_ = new BusyActionSlot(button, content);
  column->addWidget(slot_);

  register_ = textButton(QStringLiteral("没有账户？注册新账户"), content);
  setAutomationKey(*register_, u"login-register-button");
  connect(register_, &QPushButton::clicked, this, [this] { openRegistration(); });
  column->addWidget(register_, 0, Qt::AlignHCenter);

  // Created after the widgets, because it is given references to them. A field or link added to
  // this page has to be registered here as well to take part in the form's handling.
  form_ = new AccountForm(*this);
  form_->addField(*account_);
  form_->addField(*password_);
  form_->addLink(*forgot_);
  form_->addLink(*register_);
  form_->setErrorBox(*errorBox_);
  form_->setMainAction(*slot_);

  return new GlassCard(content, QMargins(20, 24, 20, 16));
}

// Reached from the button, from Enter in the password field and from the error box. The texts are
// read at this moment and handed over with the sign-in function, which is copied so that a later
// attempt can use it again.
void LoginPage::submit() {
  // The request may end after the page has gone, so the callback goes through the guard instead of
  // `this` and does nothing once the guard is false.
  auto close = [shown = ShownGuard(this)] {
    if (!shown) {
      return;
    }
    if (Navigator* navigator = Navigator::of(shown.widget())) {
      // Removes this page's own route by widget instead of popping the top one, so a page opened
      // above it in the meantime is not closed by mistake.
      navigator->removeRoute(shown.widget());
    }
  };
  form_->start(loginSubmission(signIn_, account_->text(), password_->text(), std::move(close)),
               QStringLiteral("sign-in"));
}

void LoginPage::openForgotPassword() {
  // The page must not be left for another while a sign-in runs, so the click is ignored until the
  // form is free.
  if (form_->isBusy()) {
    return;
  }
  Navigator* navigator = Navigator::of(this);
  if (navigator == nullptr) {
    return;
  }
  // Pushed on top, so the login page and its typed text remain underneath.
  navigator->pushWithoutResult(container_.read(pageFactoriesProvider).forgotPasswordPage(container_));
}

void LoginPage::openRegistration() {
  if (form_->isBusy()) {
    return;
  }
  Navigator* navigator = Navigator::of(this);
  if (navigator == nullptr) {
    return;
  }
  // Created only after the navigator is known to exist; otherwise an early return would leave a
  // page that nobody owns.
  QWidget* page = container_.read(pageFactoriesProvider).registerEmailPage(container_);
  // Registration takes the place of the login page only when that is the top route. Otherwise a
  // replacement would hit some other page, so the new one is simply pushed. pushReplacement
  // returns a task, which is spawned because a click handler can't await it.
  if (navigator->top() == this) {
    platform::spawn(navigator->pushReplacement(page), QStringLiteral("registration page"));
  } else {
    navigator->pushWithoutResult(page);
  }
}

}  // namespace brisvale
