/*
 * Builds a card that asks the user to sign in and opens the sign-in page when its button is
 * pressed. The constructor lays out the labels and button, then registers a language watcher that
 * fills in the fixed words. The message belongs to the caller and stays outside that watcher. A
 * press runs signIn(), which looks up the navigator and the page factory at that moment.
 */
#include "pages/login_required_hint.h"

#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/page_factories.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"

namespace brisvale {

LoginRequiredHint::LoginRequiredHint(platform::ProviderContainer& container, const QString& message, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
  setObjectName(QStringLiteral("loginRequiredHint"));
  auto* content = new QWidget;
  heading_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  message_ = new ElidedLabel(message, AppTextStyle::bodyMedium, content);
  message_->setColour(AppThemeTokens::mutedText());
  message_->setLineHeight(1.4);
  button_ = new PrimaryActionButton(
      QString(), [this] { signIn(); }, AppIcons::login, content);
  button_->setObjectName(QStringLiteral("loginRequiredHint.signIn"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(heading_);
  column->addWidget(message_);
  column->addSpacing(4);
  column->addWidget(button_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GlassCard(content, QMargins(20, 20, 20, 12), this));
  // heading_ and button_ are built with empty text and get their words here. message_ is not
  // touched, so after a language change the caller has to pass the new wording through
  // setMessage().
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    heading_->setText(zhOrEn(*l10n, QStringLiteral("需要登录"), QStringLiteral("Sign in required")));
    button_->setLabel(zhOrEn(*l10n, QStringLiteral("去登录"), QStringLiteral("Sign in")));
  });
}

void LoginRequiredHint::setMessage(const QString& message) { message_->setText(message); }

QString LoginRequiredHint::heading() const { return heading_->text(); }

QString LoginRequiredHint::message() const { return message_->text(); }

void LoginRequiredHint::signIn() {
  Navigator* navigator = Navigator::of(this);
  // Without a navigator there is nowhere to push the page, so the press does nothing.
  if (navigator == nullptr) {
    return;
  }
  const PageFactories factories = container_.read(pageFactoriesProvider);
  navigator->pushWithoutResult(factories.loginPage(container_));
}

}  // namespace brisvale
