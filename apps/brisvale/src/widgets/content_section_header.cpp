#include "widgets/content_section_header.h"

#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"

namespace brisvale {

ContentSectionHeader::ContentSectionHeader(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new ElidedLabel(title, AppTextStyle::labelLarge, this)) {
  QFont font = title_->font();
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
  title_->setFont(font);
  title_->setColour(AppThemeTokens::mutedText());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 6);
  layout->addWidget(title_);
}

void ContentSectionHeader::setTitle(const QString& title) { title_->setText(title); }

QString ContentSectionHeader::title() const { return title_->text(); }

}  // namespace brisvale
