/*
 * Builds the security screen once and then only changes texts and visibility. The constructor
 * creates a widget for each of the four states and registers two watches, on the language and on
 * the sign-in state. Both lead to update(), which reads the two values afresh from the container,
 * sets all texts and shows the part that fits. The buttons and entries ask the page factories for
 * a new page when tapped and pass it to push().
 */
#include "pages/account/account_security_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/account/account_page_parts.h"
#include "pages/account/account_security_view.h"
#include "pages/login_required_hint.h"
#include "pages/page_factories.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/navigator.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// A card tappable as a whole: the icon, the title and subtitle, a chevron.
GlassCard* securityEntry(char16_t glyph, const QColor& colour, ElidedLabel* title, ElidedLabel* subtitle,
                         TapAction action) {
  // The caller creates the two labels and keeps its pointers to them so that update() can set
  // their texts; the layouts here make them children of the card's row.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(new IconLabel(glyph, 24, colour), 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  subtitle->setColour(AppThemeTokens::mutedText());
  column->addWidget(title);
  column->addWidget(subtitle);
  // The stretch gives the text column all spare width, which keeps the chevron at the right edge.
  layout->addLayout(column, 1);
  layout->addWidget(new IconLabel(AppIcons::chevronRight, 20, AppThemeTokens::mutedText()), 0, Qt::AlignVCenter);
  auto* card = new GlassCard(GlassCard::Kind::control, row);
  card->setAction(std::move(action));
  return card;
}

}  // namespace

// The app bar is created in the initialiser list because the page frame needs it at once.
AccountSecurityPage::AccountSecurityPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), appBar_(new AppBar), watcher_(container) {
  setObjectName(QStringLiteral("accountSecurityPage"));
  ScrollBody* body = setupAccountPageFrame(*this, appBar_);
  progress_ = new ProgressIndicator;
  body->addWidget(progress_, 0, Qt::AlignHCenter);
  errorText_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium);
  errorCard_ = new GlassCard(errorText_);
  body->addWidget(errorCard_);
  signIn_ = new LoginRequiredHint(container, QString());
  body->addWidget(signIn_);

  // The three cards share one parent, so a single setShown call shows or hides them together, and
  // no entry can be left visible in another state.
  cards_ = new QWidget;
  auto* column = new QVBoxLayout(cards_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* password = new QWidget;
  auto* passwordColumn = new QVBoxLayout(password);
  passwordColumn->setContentsMargins(0, 0, 0, 0);
  passwordColumn->setSpacing(8);
  passwordTitle_ = new ElidedLabel(QString(), AppTextStyle::titleMedium);
  passwordBody_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium);
  passwordBody_->setColour(AppThemeTokens::mutedText());
  // The page is created inside the callback, so each tap gets a new one and nothing is built
  // before it is needed. The password card reacts only on this button, whereas the help and
  // deletion cards react as a whole.
  resetPassword_ = new VariantButton(
      QString(), "outlined", [this] { push(container_.read(pageFactoriesProvider).forgotPasswordPage(container_)); },
      AppIcons::lockReset);
  setAutomationKey(*resetPassword_, u"security-reset-password");
  passwordColumn->addWidget(passwordTitle_);
  passwordColumn->addWidget(passwordBody_);
  passwordColumn->addWidget(resetPassword_, 0, Qt::AlignLeft);
  column->addWidget(new GlassCard(password));
  helpTitle_ = new ElidedLabel(QString(), AppTextStyle::titleMedium);
  helpSubtitle_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  GlassCard* help =
      securityEntry(AppIcons::supportAgent, QColor::fromRgba(AppThemeTokens::kCyan), helpTitle_, helpSubtitle_,
                    [this] { push(container_.read(pageFactoriesProvider).helpCenterPage(container_)); });
  setAutomationKey(*help, u"security-help");
  column->addWidget(help);
  deleteTitle_ = new ElidedLabel(QString(), AppTextStyle::titleMedium);
  deleteSubtitle_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  GlassCard* deletion =
      securityEntry(AppIcons::deleteForever, QColor::fromRgba(AppThemeTokens::kAmber), deleteTitle_, deleteSubtitle_,
                    [this] { push(container_.read(pageFactoriesProvider).accountDeletionPage(container_)); });
  setAutomationKey(*deletion, u"security-delete-account");
  column->addWidget(deletion);
  body->addWidget(cards_);
  // Takes up the height left over, so the content stays at the top of a tall window.
  body->contentLayout().addStretch(1);

  // The watches are set up last because update() uses the widgets without null checks. The
  // constructor does not call update() itself, so the labels stay empty until one of these
  // callbacks runs.
  watcher_.watch(appLocalizationsProvider, [this](const auto&) { update(); });
  watcher_.watch(isLoggedInProvider, [this](const auto&) { update(); });
}

// Safe to run repeatedly and for either watch, since it sets everything from the current values
// and does not depend on what changed.
void AccountSecurityPage::update() {
  const std::shared_ptr<const AppLocalizations> l10n = container_.read(appLocalizationsProvider);
  const AccountSecurityTexts texts = accountSecurityTexts(isZh(*l10n));
  appBar_->setTitle(texts.title);
  appBar_->setBackLabel(zhOrEn(*l10n, QStringLiteral("返回"), QStringLiteral("Back")));
  passwordTitle_->setText(texts.passwordTitle);
  passwordBody_->setText(texts.passwordBody);
  resetPassword_->setLabel(texts.resetPassword);
  helpTitle_->setText(texts.helpTitle);
  helpSubtitle_->setText(texts.helpSubtitle);
  deleteTitle_->setText(texts.deleteTitle);
  deleteSubtitle_->setText(texts.deleteSubtitle);
  signIn_->setMessage(texts.signInMessage);

  const platform::AsyncValue<bool> loggedIn = container_.read(isLoggedInProvider);
  // Each of the four states matches one setShown call below, so exactly one part is shown at a
  // time; a new state would need its own part.
  const AccountSecurityBody state = accountSecurityBody(loggedIn);
  setShown(*progress_, state == AccountSecurityBody::loading);
  setShown(*errorCard_, state == AccountSecurityBody::error);
  // errorText() is read only in the error state, and otherwise the label is cleared so that an old
  // message does not linger in the hidden card.
  errorText_->setText(state == AccountSecurityBody::error ? loggedIn.errorText() : QString());
  setShown(*signIn_, state == AccountSecurityBody::signedOut);
  setShown(*cards_, state == AccountSecurityBody::signedIn);
}

// Takes over a page allocated with new; callers must not use the pointer afterwards.
void AccountSecurityPage::push(QWidget* page) {
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->pushWithoutResult(page);
  } else {
    // Without a navigator around this widget nobody would own the new page, so it is deleted here
    // and the tap has no effect.
    delete page;
  }
}

}  // namespace brisvale
