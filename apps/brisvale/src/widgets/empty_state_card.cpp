/*
 * Stacks an icon, a title and a message in a column inside a GlassCard that fills the widget. The
 * two labels are the only store of the texts, so the getters read back from them. The constructor
 * and setTexts both tie each label's visibility to whether its text is empty.
 */
#include "widgets/empty_state_card.h"

#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/elided_label.h"
#include "widgets/visibility.h"

namespace brisvale {

EmptyStateCard::EmptyStateCard(const QString& title, const QString& message, char16_t icon, QWidget* parent)
    : QWidget(parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(8);
  icon_ = new IconLabel(icon, 40, AppThemeTokens::mutedText(), content);
  title_ = new ElidedLabel(title, AppTextStyle::titleMedium, content);
  title_->setAlignment(Qt::AlignHCenter);
  message_ = new ElidedLabel(message, AppTextStyle::bodySmall, content);
  message_->setAlignment(Qt::AlignHCenter);
  message_->setLineHeight(1.4);
  setShown(*title_, !title.isEmpty());
  setShown(*message_, !message.isEmpty());
  column->addWidget(icon_, 0, Qt::AlignHCenter);
  column->addWidget(title_);
  column->addWidget(message_);
  card_ = new GlassCard(content, QMargins(20, 24, 20, 24), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
}

void EmptyStateCard::setTexts(const QString& title, const QString& message) {
  title_->setText(title);
  message_->setText(message);
  // Visibility is set again on each call, so a title that was hidden while empty comes back once
  // it gets text.
  setShown(*title_, !title.isEmpty());
  setShown(*message_, !message.isEmpty());
}

QString EmptyStateCard::title() const { return title_->text(); }

QString EmptyStateCard::message() const { return message_->text(); }

}  // namespace brisvale
