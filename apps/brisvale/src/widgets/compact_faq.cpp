#include "widgets/compact_faq.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"
#include "widgets/focus_chain.h"
#include "widgets/glass_card.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {
constexpr char16_t kExpandLess = 0xe5ce;
}

CompactFaqTile::CompactFaqTile(const CompactFaqItem& item, QWidget* parent)
    : QWidget(parent), item_(item), header_(new Tappable(this)), answerBox_(new QWidget(this)) {
  header_->setCornerRadius(14);
  header_->setHighlightInset(QMargins(4, 2, 4, 2));
  header_->setMinimumHeight(48);
  question_ = new ElidedLabel(item.question, AppTextStyle::bodyMedium, header_);
  QFont font = question_->font();
  font.setWeight(QFont::DemiBold);
  question_->setFont(font);
  question_->setLineHeight(1.25);
  arrow_ = new IconLabel(AppIcons::expandMore, 24, AppThemeTokens::mutedText(), header_);
  auto* headerLayout = new QHBoxLayout(header_);
  headerLayout->setContentsMargins(12, 0, 12, 0);
  headerLayout->setSpacing(8);
  headerLayout->addWidget(question_, 1, Qt::AlignVCenter);
  headerLayout->addWidget(arrow_, 0, Qt::AlignVCenter);
  header_->setAction([this] { setExpanded(!expanded_); });

  answer_ = new ElidedLabel(item.answer, AppTextStyle::bodySmall, answerBox_);
  answer_->setLineHeight(1.4);
  auto* answerLayout = new QVBoxLayout(answerBox_);
  answerLayout->setContentsMargins(12, 0, 12, 12);
  answerLayout->addWidget(answer_);
  answerBox_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(answerBox_);
}

void CompactFaqTile::setItem(const CompactFaqItem& item) {
  item_ = item;
  question_->setText(item.question);
  answer_->setText(item.answer);
}

void CompactFaqTile::setExpanded(bool expanded) {
  if (expanded == expanded_) {
    return;
  }
  expanded_ = expanded;
  setShown(*answerBox_, expanded);
  arrow_->setGlyph(expanded ? kExpandLess : AppIcons::expandMore);
  emit expandedChanged(expanded);
}

CompactFaqList::CompactFaqList(const QList<CompactFaqItem>& items, QWidget* parent)
    : QWidget(parent), column_(new QWidget) {
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GlassCard(column_, QMargins(), this));
  setItems(items);
}

void CompactFaqList::setItems(const QList<CompactFaqItem>& items) {
  // Tiles of questions that stay are kept (with their open state); the rest go.
  QList<CompactFaqTile*> kept;
  QList<CompactFaqTile*> old = tiles_;
  for (const CompactFaqItem& item : items) {
    CompactFaqTile* tile = nullptr;
    for (qsizetype i = 0; i < old.size(); ++i) {
      if (old.at(i)->item().question == item.question) {
        tile = old.takeAt(i);
        break;
      }
    }
    if (tile == nullptr) {
      tile = new CompactFaqTile(item, column_);
    } else {
      tile->setItem(item);
    }
    kept.append(tile);
  }
  qDeleteAll(old);
  // Lay the column out again: dividers between the tiles in their new order.
  auto* column = static_cast<QVBoxLayout*>(column_->layout());
  while (QLayoutItem* entry = column->takeAt(0)) {
    if (auto* divider = qobject_cast<Divider*>(entry->widget())) {
      divider->deleteLater();
      divider->hide();
    }
    delete entry;
  }
  QWidget* after = column_;
  for (qsizetype i = 0; i < kept.size(); ++i) {
    if (i > 0) {
      column->addWidget(new Divider(0, AppThemeTokens::divider(), column_));
    }
    column->addWidget(kept.at(i));
    after = followInFocusChain(*after, *kept.at(i));  // Tab in this order
  }
  tiles_ = kept;
}

}  // namespace brisvale
