#include "widgets/compact_action_group.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/visibility.h"

namespace brisvale {

CompactRow::CompactRow(char16_t icon, const QString& title, const QString& subtitle, TapAction action,
                       char16_t trailingIcon, EmptySubtitle emptySubtitle, QWidget* parent)
    : Tappable(parent, WithoutAction::inert),
      icon_(new IconLabel(icon, 22, AppThemeTokens::accent(), this)),
      title_(new ElidedLabel(title, AppTextStyle::bodyMedium, this)),
      gap_(new QWidget(this)),
      subtitle_(new ElidedLabel(subtitle, AppTextStyle::bodySmall, this)),
      trailing_(new IconLabel(trailingIcon, 18, AppThemeTokens::mutedText(), this)),
      emptySubtitle_(emptySubtitle) {
  setCornerRadius(14);
  setHighlightInset(QMargins(4, 2, 4, 2));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QFont titleFont = title_->font();
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  title_->setLineHeight(1.2);
  gap_->setFixedHeight(2);
  subtitle_->setLineHeight(1.25);
  subtitle_->setMaxLines(2);
  subtitle_->setObjectName(QStringLiteral("compactActionRow.subtitle"));
  subtitle_->setKeepsEmptyLine(emptySubtitle == EmptySubtitle::kept);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  texts->addWidget(title_);
  texts->addWidget(gap_);
  texts->addWidget(subtitle_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(0);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  layout->addSpacing(10);
  layout->addLayout(texts, 1);
  layout->addSpacing(8);
  layout->addWidget(trailing_, 0, Qt::AlignVCenter);
  setAction(std::move(action));
  applySubtitleRule();
}

void CompactRow::setTexts(const QString& title, const QString& subtitle) {
  title_->setText(title);
  subtitle_->setText(subtitle);
  applySubtitleRule();
}

QString CompactRow::title() const { return title_->text(); }

QString CompactRow::subtitle() const { return subtitle_->text(); }

void CompactRow::applySubtitleRule() {
  const bool shown = emptySubtitle_ == EmptySubtitle::kept || !subtitle_->text().isEmpty();
  setShown(*gap_, shown);
  setShown(*subtitle_, shown);
}

CompactActionRow::CompactActionRow(char16_t icon, const QString& title, const QString& subtitle, TapAction action,
                                   char16_t trailingIcon, QWidget* parent)
    : CompactRow(icon, title, subtitle, std::move(action), trailingIcon, EmptySubtitle::hidden, parent) {}

CompactActionGroup::CompactActionGroup(const QList<CompactActionRow*>& rows, QWidget* parent)
    : QWidget(parent), rows_(rows) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      column->addWidget(new Divider(kDividerIndent, AppThemeTokens::divider(), content));
    }
    column->addWidget(rows.at(i));
  }
  card_ = new GlassCard(content, QMargins(), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
}

}  // namespace brisvale
