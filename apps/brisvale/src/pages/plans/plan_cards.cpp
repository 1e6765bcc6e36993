/*
 * Draws product cards and lays them out in a grid that adapts to the window.
 * CompactPlanGrid::setCards updates the existing cards when their keys are unchanged and otherwise
 * builds new ones, then updateModes gives every card its width mode, density and minimum height.
 * Each ProductMatrixCard keeps its model, callback and mode, because a change to one of them means
 * applying the others again. Taps travel from the GlassCard through the card's callback to the
 * grid's callback, which receives the index of the card.
 */
#include "pages/plans/plan_cards.h"

#include <cmath>

#include <QFontMetricsF>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/fit_text_label.h"
#include "widgets/glass_card.h"
#include "widgets/status_pill.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// The switch names each tone without a default, so a compiler can warn when a new one is added;
// the last return covers values outside the enum.
char16_t toneIcon(DedicatedActivationTone tone) {
  switch (tone) {
    case DedicatedActivationTone::instant:
      return AppIcons::checkCircle;
    case DedicatedActivationTone::review:
      return AppIcons::warningAmber;
    case DedicatedActivationTone::pending:
      return AppIcons::info;
  }
  return AppIcons::info;
}

// Keeps the order of the cards, so setCards treats a reordered list as a different one.
QList<QString> keysOf(const QList<ProductMatrixCardModel>& cards) {
  QList<QString> keys;
  for (const ProductMatrixCardModel& card : cards) keys.append(card.key);
  return keys;
}

}  // namespace

ProductMatrixCard::ProductMatrixCard(const ProductMatrixCardModel& model, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  auto* content = new QWidget;
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  title_->setObjectName(QStringLiteral("planCard.title"));
  // One line, never cut: on a narrow card it is drawn smaller.
  valueBadge_ = new FitTextLabel(content);
  valueBadge_->setTextStyle(AppTextStyle::labelSmall);
  valueBadge_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  valueBadge_->setObjectName(QStringLiteral("planCard.valueBadge"));
  valueBadge_->setColour(AppThemeTokens::accent());
  valueBadge_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  // One line, never cut: a price too wide for the card is drawn smaller.
  price_ = new FitTextLabel(content);
  price_->setTextStyle(AppTextStyle::titleLarge);
  price_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  price_->setObjectName(QStringLiteral("planCard.price"));
  price_->setColour(AppThemeTokens::accent());
  features_ = new QWidget(content);
  auto* featureColumn = new QVBoxLayout(features_);
  featureColumn->setContentsMargins(0, 0, 0, 0);
  featureColumn->setSpacing(2);
  tagRow_ = new QWidget(content);
  tag_ = new StatusPill(QString(), AppThemeTokens::mutedText(), AppIcons::info, tagRow_);
  tag_->setObjectName(QStringLiteral("planCard.activation"));
  // The pill sits in a row of its own so that apply can move it left or right without touching the
  // rest of the column.
  auto* tagLayout = new QHBoxLayout(tagRow_);
  tagLayout->setContentsMargins(0, 0, 0, 0);
  tagLayout->addWidget(tag_);

  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->setSpacing(6);
  titleRow->addWidget(title_, 1);
  titleRow->addWidget(valueBadge_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addLayout(titleRow);
  column->addWidget(price_);
  column->addWidget(features_);
  // Takes up spare height, which keeps the activation tag at the bottom when the grid makes a card
  // taller than its contents.
  column->addStretch(1);
  column->addSpacing(2);
  column->addWidget(tagRow_);

  card_ = new GlassCard(GlassCard::Kind::control, content, QMargins(12, 12, 12, 12), this);
  // Ignored makes the width come from the grid cell instead of from the length of the texts.
  card_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The title can wrap, so the height of the card depends on the width it is given.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Must come last, since setModel writes to the widgets created above and passes on the onTap_
  // already stored.
  setModel(model);
}

void ProductMatrixCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitTitleRow();
}

// Reserves the full width of a short title next to a visible badge, so that the badge gives way
// first. On a row of 180 pixels the limit is 120: a title of 110 gets a minimum of 110, one of 130
// gets 0 and may wrap. Text, font, badge and width all enter into this, so it runs after each of
// them changes.
void ProductMatrixCard::fitTitleRow() {
  const int row = title_->parentWidget()->contentsRect().width();
  // Rounded up, because cutting off the fraction could leave the title slightly too narrow for one
  // line.
  const int natural = static_cast<int>(std::ceil(QFontMetricsF(title_->font()).horizontalAdvance(title_->text())));
  // isVisibleTo asks whether the badge would show once the card does, so the answer is also right
  // before the window appears.
  const bool keepOneLine = valueBadge_->isVisibleTo(this) && natural > 0 && natural <= row * 2 / 3;
  const int minimum = keepOneLine ? natural : 0;
  // Setting the minimum only when it differs avoids starting another layout pass from within a
  // resize.
  if (title_->minimumWidth() != minimum) title_->setMinimumWidth(minimum);
}

QColor ProductMatrixCard::toneColour(DedicatedActivationTone tone) {
  switch (tone) {
    case DedicatedActivationTone::instant:
      return QColor::fromRgba(AppThemeTokens::kGreen);
    case DedicatedActivationTone::review:
      return QColor::fromRgba(AppThemeTokens::kAmber);
    case DedicatedActivationTone::pending:
      return AppThemeTokens::mutedText();
  }
  return AppThemeTokens::mutedText();
}

void ProductMatrixCard::setModel(const ProductMatrixCardModel& model) {
  model_ = model;
  setAutomationKey(*card_, model.key);
  title_->setText(model.title);
  valueBadge_->setText(model.valueBadgeLabel.value_or(QString()));
  setShown(*valueBadge_, model.valueBadgeLabel.has_value());
  fitTitleRow();
  price_->setText(model.priceLine);
  while (featureLabels_.size() > model.featureLines.size()) delete featureLabels_.takeLast();
  // Labels left from the previous model are reused, and a new one is made only when the index
  // reaches the end of the list. Surplus labels are already gone at this point.
  for (qsizetype i = 0; i < model.featureLines.size(); ++i) {
    if (i == featureLabels_.size()) {
      auto* line = new ElidedLabel(QString(), AppTextStyle::bodySmall, features_);
      line->setMaxLines(1);
      line->setObjectName(QStringLiteral("planCard.feature"));
      features_->layout()->addWidget(line);
      featureLabels_.append(line);
    }
    featureLabels_[i]->setText(model.featureLines[i]);
  }
  setShown(*features_, !featureLabels_.isEmpty());
  tag_->setLabel(model.activationBadge.text);
  tag_->setColour(toneColour(model.activationBadge.tone));
  tag_->setIcon(toneIcon(model.activationBadge.tone));
  card_->setBorderColour(model.highlighted
                             ? std::optional<QColor>(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 45))
                             : std::nullopt);
  // The new model may have changed whether the card is tappable, so the stored callback is applied
  // again. It is passed by value, so moving it back into the field is harmless.
  setOnTap(onTap_);
  // Gives labels created just now the style of the current mode.
  apply();
}

// Depends on model_, so the model has to be in place before this is called.
void ProductMatrixCard::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  if (model_.tappable() && onTap_) {
    card_->setAction([this] {
      // Checked again at the tap, because the model or callback may have changed since the action
      // was set.
      if (model_.tappable() && onTap_) onTap_();
    });
  } else {
    card_->setAction({});
  }
}

void ProductMatrixCard::setLayoutMode(bool wide, bool dense) {
  // The grid calls this on every resize, so an unchanged mode must not trigger a new layout.
  if (wide == wide_ && dense == dense_) return;
  wide_ = wide;
  dense_ = dense;
  apply();
}

void ProductMatrixCard::apply() {
  title_->setMaxLines(wide_ ? 2 : 4);
  title_->setTextStyle(dense_ ? AppTextStyle::labelLarge : AppTextStyle::titleMedium);
  price_->setTextStyle(dense_ ? AppTextStyle::titleMedium : AppTextStyle::titleLarge);
  price_->setColour(AppThemeTokens::accent());
  for (ElidedLabel* line : featureLabels_) {
    line->setTextStyle(dense_ ? AppTextStyle::labelSmall : AppTextStyle::bodySmall);
    line->setColour(AppThemeTokens::mutedText());
  }
  tagRow_->layout()->setAlignment(tag_, wide_ ? Qt::AlignRight : Qt::AlignLeft);
  // The font may have changed above, so the title has to be measured again.
  fitTitleRow();
  updateGeometry();
}

CompactPlanGrid::CompactPlanGrid(bool desktop, QWidget* parent) : QWidget(parent), desktop_(desktop) {
  setObjectName(QStringLiteral("compactPlanGrid"));
  rows_ = new QGridLayout(this);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(kSpacing);
}

// Three cards on the desktop give 3 columns in a wide window and 2 in a narrow one. The lower
// bound of 1 keeps placeCards from dividing by zero when there are no cards.
int CompactPlanGrid::columns() const {
  if (!desktop_) return 2;
  // Four cells need a wide window; a narrow one keeps the two columns of the compact grid.
  return std::clamp(static_cast<int>(cards_.size()), 1, wide_ ? kMaxDesktopColumns : 2);
}

void CompactPlanGrid::setCards(const QList<ProductMatrixCardModel>& cards, Tap onTap) {
  QList<QString> current;
  for (ProductMatrixCard* card : cards_) current.append(card->model().key);
  // The same keys in the same order mean the same products, so the widgets stay and only their
  // contents and callbacks change.
  if (current == keysOf(cards)) {
    for (qsizetype i = 0; i < cards.size(); ++i) {
      cards_[i]->setModel(cards[i]);
      // The callback and index are captured by value, as both must outlive this call.
      cards_[i]->setOnTap([onTap, i] { onTap(static_cast<int>(i)); });
    }
    updateModes();
    return;
  }
  // Replaced cards go later: a tap that leads to a new list never deletes the card it came from.
  for (ProductMatrixCard* card : cards_) {
    card->hide();
    // Cleared at once, so a card waiting for deletion cannot report an index that now belongs to
    // another product.
    card->setOnTap({});
    card->deleteLater();
  }
  cards_.clear();
  while (QLayoutItem* item = rows_->takeAt(0)) delete item;
  for (qsizetype i = 0; i < cards.size(); ++i) {
    cards_.append(new ProductMatrixCard(
        cards[i], [onTap, i] { onTap(static_cast<int>(i)); }, this));
  }
  placeCards();
  updateModes();
  setVisible(!cards_.isEmpty());
}

void CompactPlanGrid::placeCards() {
  const int columnCount = columns();
  // Goes over every possible column, so one left over from a wider arrangement loses its stretch
  // and takes no share of the width.
  for (int c = 0; c < kMaxDesktopColumns; ++c) rows_->setColumnStretch(c, c < columnCount ? 1 : 0);
  for (qsizetype i = 0; i < cards_.size(); ++i) {
    // With 4 columns, the card at index 5 goes to row 1, column 1.
    rows_->addWidget(cards_[i], static_cast<int>(i / columnCount), static_cast<int>(i % columnCount));
  }
}

void CompactPlanGrid::setWideWindow(bool wide) {
  if (wide == wide_) return;
  wide_ = wide;
  // Only the desktop grid changes its column count with the window, so only there are the cards
  // placed again.
  if (desktop_) {
    while (QLayoutItem* item = rows_->takeAt(0)) delete item;  // the cards stay
    placeCards();
  }
  updateModes();
}

void CompactPlanGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateModes();
}

// A wide window is always dense. In a narrow one the desktop grid is never dense, and the compact
// grid becomes dense when its cells are too low.
void CompactPlanGrid::updateModes() {
  bool dense = wide_;
  int cellHeight = 0;
  if (!desktop_) {
    // Cells 1.14 times as wide as high, or taller where a card needs it (text is never cut).
    const int cellWidth = (width() - kSpacing) / 2;
    // At the aspect of 1.14, a cell 200 wide gets a height of 175.
    cellHeight = static_cast<int>(cellWidth / kCellAspect);
    if (!wide_) dense = cellHeight < kDenseBelowHeight;
  }
  for (ProductMatrixCard* card : cards_) {
    card->setLayoutMode(wide_, dense);
    // This is a minimum, so a card may still grow; the desktop grid passes 0 and leaves the height
    // to the contents.
    card->setMinimumHeight(cellHeight);
  }
}

}  // namespace brisvale
