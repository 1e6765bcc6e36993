/*
 * Builds two message cards from the same parts: a content widget is filled first, then `cardIn`
 * wraps it in a GlassCard that takes up the whole outer widget. The labels and the button are kept
 * as pointers, so later setters change texts, colour or action in place and nothing is rebuilt.
 */
#include "widgets/status_cards.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// A card around `content` filling its owner.
GlassCard* cardIn(QWidget* owner, QWidget* content) {
  // The card is a child of `owner`, whose new layout has no margins; the visible padding comes
  // from the card's own margins. `owner` must not have a layout yet, as a widget holds only one.
  auto* card = new GlassCard(content, QMargins(16, 14, 16, 14), owner);
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  return card;
}

// The icon in front of the text, both at the top.
QWidget* iconRow(char16_t glyph, const QColor& colour, ElidedLabel* text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(new IconLabel(glyph, 20, colour, row), 0, Qt::AlignTop);
  // The label arrives without a parent; from here the row owns it.
  text->setParent(row);
  // Stretch 1 gives the text all the width the icon leaves.
  layout->addWidget(text, 1);
  return row;
}

}  // namespace

RetryCard::RetryCard(const QString& title, const QString& message, const QString& retryLabel, TapAction retry,
                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("retryCard"));
  // Made without a parent, since the card that will hold it exists only once `cardIn` runs at the
  // end.
  auto* content = new QWidget;
  title_ = new ElidedLabel(title, AppTextStyle::titleMedium, content);
  title_->setObjectName(QStringLiteral("retryCard.title"));
  message_ = new ElidedLabel(message, AppTextStyle::bodySmall, content);
  message_->setObjectName(QStringLiteral("retryCard.message"));
  message_->setLineHeight(1.4);  // the whole message, however many lines it takes
  button_ = new VariantButton(retryLabel, "outlined-compact", std::move(retry), AppIcons::refresh, content);
  button_->setObjectName(QStringLiteral("retryCard.retry"));
  // Maximum keeps the button from growing beyond the width its label and icon need.
  button_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(title_);
  column->addWidget(message_);
  // Adds to the column's spacing, so the button stands 6 + 4 = 10 px below the message.
  column->addSpacing(4);
  column->addWidget(button_, 0, Qt::AlignLeft);
  // An empty title is hidden, not just blank, so it takes up neither a line nor the spacing after
  // it.
  setShown(*title_, !title.isEmpty());
  cardIn(this, content);
}

void RetryCard::setMessageColour(const QColor& colour) { message_->setColour(colour); }

// The title's visibility is worked out again here, so it can come and go with the text. The retry
// action stays as it was; `setRetry` replaces it.
void RetryCard::setTexts(const QString& title, const QString& message, const QString& retryLabel) {
  title_->setText(title);
  setShown(*title_, !title.isEmpty());
  message_->setText(message);
  button_->setLabel(retryLabel);
}

void RetryCard::setRetry(TapAction retry) { button_->setAction(std::move(retry)); }

QString RetryCard::title() const { return title_->text(); }

QString RetryCard::message() const { return message_->text(); }

StaleHintCard::StaleHintCard(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("staleHintCard"));
  text_ = new ElidedLabel(text, AppTextStyle::bodyMedium);
  text_->setLineHeight(1.4);
  card_ = cardIn(this, iconRow(AppIcons::cloudOff, QColor::fromRgba(AppThemeTokens::kAmber), text_));
  card_->setBorderColour(AppThemeTokens::withOpacity(QColor::fromRgba(AppThemeTokens::kAmber), 35));
}

void StaleHintCard::setText(const QString& text) { text_->setText(text); }

QString StaleHintCard::text() const { return text_->text(); }

}  // namespace brisvale
