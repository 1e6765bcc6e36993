/*
 * Supplies the home screen's two line-list cards, one for a list still loading and one for a list
 * that failed. A text function builds a value in the chosen language, and the card's setTexts
 * stores it and copies it into the child widgets. Both cards start with empty texts, so setTexts
 * has to follow construction; the error card takes its button's action separately through
 * setRetryAction.
 */
#include "pages/home/home_node_load_status.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/icon_disc.h"
#include "widgets/indeterminate_progress_bar.h"
#include "widgets/variant_button.h"

namespace brisvale {

HomeNodeLoadingTexts homeNodeLoadingTexts(const AppLocalizations& l10n) {
  return {zhOrEn(l10n, QStringLiteral("线路加载中…"), QStringLiteral("Loading lines…")),
          zhOrEn(l10n, QStringLiteral("网络较慢，请稍候"), QStringLiteral("Slow network — please wait"))};
}

HomeNodeLoadErrorTexts homeNodeLoadErrorTexts(const AppLocalizations& l10n, const std::optional<QString>& message) {
  return {zhOrEn(l10n, QStringLiteral("线路加载失败"), QStringLiteral("Could not load lines")),
          message ? *message
                  : zhOrEn(l10n, QStringLiteral("检查网络后重试"), QStringLiteral("Check your network and retry")),
          zhOrEn(l10n, QStringLiteral("重试"), QStringLiteral("Retry"))};
}

HomeNodeLoadingCard::HomeNodeLoadingCard(QWidget* parent) : QWidget(parent) {
  // Made without a parent and passed to GlassCard below once it is filled; the disc, labels and
  // progress bar are its children.
  auto* content = new QWidget;
  const QColor muted = AppThemeTokens::mutedText();
  auto* disc = new IconDisc(40, AppIcons::publicGlobe, 20, muted, content);
  disc->setFill(AppThemeTokens::withOpacity(muted, 20));
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  hint_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  hint_->setColour(muted);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(hint_);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(disc, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addLayout(row);
  // Added to the column and not to the row, so the bar runs under the disc as well as the texts.
  column->addWidget(new IndeterminateProgressBar(content));

  auto* card = new GlassCard(content, GlassCard::kDefaultPadding, this);
  setAutomationKey(*card, u"home-node-loading");
  auto* layout = new QVBoxLayout(this);
  // Zero margins let the card fill the whole widget; the style's default margins would inset it.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void HomeNodeLoadingCard::setTexts(const HomeNodeLoadingTexts& texts) {
  texts_ = texts;
  title_->setText(texts.title);
  hint_->setText(texts.hint);
}

HomeNodeLoadErrorCard::HomeNodeLoadErrorCard(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  message_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  message_->setColour(AppThemeTokens::mutedText());
  // The message can come from the caller at any length, so it gets up to three lines.
  message_->setMaxLines(3);
  message_->setObjectName(QStringLiteral("homeNodeLoadError.message"));
  retry_ = new VariantButton(QString(), "text", {}, std::nullopt, content);
  retry_->setObjectName(QStringLiteral("homeNodeLoadError.retry"));
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(message_);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new IconLabel(AppIcons::errorOutline, 24, AppThemeTokens::error(), content), 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  row->addWidget(retry_, 0, Qt::AlignVCenter);

  // The right margin is half the left, 8 against 16, on the side where the retry button sits.
  auto* card = new GlassCard(content, QMargins(16, 12, 8, 12), this);
  card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::error(), 30));
  setAutomationKey(*card, u"home-node-load-error");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

// Writes the texts on each call without comparing them with the old ones, and leaves the retry
// action as it is.
void HomeNodeLoadErrorCard::setTexts(const HomeNodeLoadErrorTexts& texts) {
  texts_ = texts;
  title_->setText(texts.title);
  message_->setText(texts.message);
  retry_->setLabel(texts.retry);
}

// The action goes straight to the button; the card keeps no copy of it.
void HomeNodeLoadErrorCard::setRetryAction(TapAction action) { retry_->setAction(std::move(action)); }

}  // namespace brisvale
