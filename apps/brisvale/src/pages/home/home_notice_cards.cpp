/*
 * Two cards for the home screen, each built once with empty texts and filled later through its
 * setter. The free functions produce the localised texts as plain comparable values, and the
 * setters compare a new value with the one held and touch the labels only when it differs. The
 * actions are handed over at construction and stay the same when the texts or the language change.
 */
#include "pages/home/home_notice_cards.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/connection_surface_l10n.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/icon_button.h"
#include "widgets/variant_button.h"

namespace brisvale {

LoginRequiredCardTexts loginRequiredCardTexts(const AppLocalizations& l10n) {
  // The values fill LoginRequiredCardTexts by position: title, text, signIn.
  return {zhOrEn(l10n, QStringLiteral("请先登录后再连接"), QStringLiteral("Sign in to connect")),
          zhOrEn(l10n, QStringLiteral("内测阶段暂不强制会员开通，登录或注册后即可继续连接。"),
                 QStringLiteral("Membership is not required during beta. Sign in or register to connect.")),
          zhOrEn(l10n, QStringLiteral("去登录"), QStringLiteral("Sign in"))};
}

LoginRequiredCard::LoginRequiredCard(TapAction signIn, QWidget* parent) : QWidget(parent) {
  const QColor amber = QColor::fromRgba(AppThemeTokens::kAmber);
  auto* content = new QWidget;
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  text_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  text_->setColour(AppThemeTokens::mutedText());
  text_->setLineHeight(1.35);
  // The action is moved into the button here, so signIn is not to be used after this line. The
  // label stays empty until setTexts.
  signIn_ = new VariantButton(QString(), "text", std::move(signIn), std::nullopt, content);
  signIn_->setObjectName(QStringLiteral("homeLogin.signIn"));
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(text_);
  // Left alignment keeps the button at its own width; without it the layout would stretch it
  // across the text column.
  texts->addWidget(signIn_, 0, Qt::AlignLeft);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new IconLabel(AppIcons::lock, 22, amber, content), 0, Qt::AlignTop);
  // With stretch 1 the texts take the width left over by the lock, which stays at the top beside
  // the title.
  row->addLayout(texts, 1);
  auto* card = new GlassCard(content, QMargins(16, 14, 16, 8), this);
  card->setBorderColour(AppThemeTokens::withOpacity(amber, 35));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void LoginRequiredCard::setTexts(const LoginRequiredCardTexts& texts) {
  // texts_ starts with three empty strings, matching the empty labels, so the first non-empty set
  // always gets through.
  if (texts == texts_) return;
  texts_ = texts;
  title_->setText(texts.title);
  text_->setText(texts.text);
  signIn_->setLabel(texts.signIn);
}

UserNoticeCardView userNoticeCardViewFor(const AppLocalizations& l10n, const QString& notice) {
  // Only the notice goes through localizeUserNotice; the tooltip is a fixed pair of words.
  return {localizeUserNotice(l10n, notice), zhOrEn(l10n, QStringLiteral("关闭提示"), QStringLiteral("Dismiss"))};
}

UserNoticeCard::UserNoticeCard(TapAction dismiss, QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  text_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, content);
  text_->setObjectName(QStringLiteral("homeNotice.text"));
  dismiss_ = new IconButton(AppIcons::close, QString(), content, 20, AppThemeTokens::mutedText());
  setAutomationKey(*dismiss_, u"homeNotice.dismiss");
  dismiss_->setAction(std::move(dismiss));
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new IconLabel(AppIcons::info, 20, AppThemeTokens::accent(), content), 0, Qt::AlignVCenter);
  // The text takes the spare width, which pushes the close button to the right edge.
  row->addWidget(text_, 1, Qt::AlignVCenter);
  row->addWidget(dismiss_, 0, Qt::AlignVCenter);
  auto* card = new GlassCard(content, QMargins(16, 8, 8, 8), this);
  card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 22));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void UserNoticeCard::setView(const UserNoticeCardView& view) {
  // Setting the same notice again leaves the label and tooltip untouched. Nothing here hides the
  // card; the owner does that.
  if (view == view_) return;
  view_ = view;
  text_->setText(view.text);
  dismiss_->setToolTip(view.dismiss);
}

}  // namespace brisvale
