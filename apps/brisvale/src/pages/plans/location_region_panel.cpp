/*
 * Shows country chips in a card, with a second group that needs review folded behind a toggle row.
 * The constructor builds the widgets with empty texts, and setModel() fills in texts and chips,
 * both at first and on later updates. Chips are reused as long as their codes stay the same, and
 * rebuilt otherwise. A tap goes out through the stored callback; the panel does not change the
 * selection itself.
 */
#include "pages/plans/location_region_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/focus_chain.h"
#include "widgets/glass_card.h"
#include "widgets/tappable.h"
#include "widgets/visibility.h"

namespace brisvale {

LocationRegionPanel::LocationRegionPanel(const LocationRegionModel& model, RegionTap onSelected, QWidget* parent)
    : QWidget(parent), onSelected_(std::move(onSelected)) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  column->addWidget(title_);
  recommendedBox_ = new QWidget(content);
  recommendedFlow_ = new FlowLayout(recommendedBox_, FlowLayout::Alignment::start, 8, 8);
  column->addWidget(recommendedBox_);
  hint_ = regionHintLine(QString(), false, content);
  column->addWidget(hint_);

  more_ = new Tappable(content);
  more_->setCornerRadius(10);
  setAutomationKey(*more_, u"locationRegion.more");
  moreLabel_ = new ElidedLabel(QString(), AppTextStyle::labelLarge, more_);
  moreLabel_->setColour(AppThemeTokens::text());
  moreLabel_->setMaxLines(1);
  moreArrow_ = new IconLabel(AppIcons::expandMore, 22, AppThemeTokens::mutedText(), more_);
  auto* moreRow = new QHBoxLayout(more_);
  moreRow->setContentsMargins(2, 8, 2, 8);
  moreRow->setSpacing(6);
  moreRow->addWidget(moreLabel_, 1, Qt::AlignVCenter);
  moreRow->addWidget(moreArrow_, 0, Qt::AlignVCenter);
  more_->setAction([this] { toggle(); });
  column->addWidget(more_);

  expandedBox_ = new QWidget(content);
  auto* expandedColumn = new QVBoxLayout(expandedBox_);
  expandedColumn->setContentsMargins(0, 0, 0, 0);
  expandedColumn->setSpacing(10);
  reviewHint_ = regionHintLine(QString(), true, expandedBox_);
  expandedColumn->addWidget(reviewHint_);
  reviewBox_ = new QWidget(expandedBox_);
  reviewFlow_ = new FlowLayout(reviewBox_, FlowLayout::Alignment::start, 8, 8);
  expandedColumn->addWidget(reviewBox_);
  setShown(*expandedBox_, false);
  column->addWidget(expandedBox_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GlassCard(content, QMargins(16, 16, 16, 12), this));
  // Comes last because it writes to the labels and flows created above.
  setModel(model);
}

// Leaves expanded_ alone, so an open review group stays open when the owner updates the model.
void LocationRegionPanel::setModel(const LocationRegionModel& model) {
  model_ = model;
  title_->setText(model.title);
  hint_->setText(model.hint);
  moreLabel_->setText(model.moreLabel);
  reviewHint_->setText(model.reviewHint);
  setChips(recommended_, *recommendedFlow_, *recommendedBox_, model.recommended);
  // The review chips are filled in even while their box is folded, so toggle() has only to show or
  // hide it.
  setChips(review_, *reviewFlow_, *reviewBox_, model.review);
}

void LocationRegionPanel::setOnSelected(RegionTap onSelected) { onSelected_ = std::move(onSelected); }

void LocationRegionPanel::setChips(QList<RegionChip*>& chips, FlowLayout& flow, QWidget& parent,
                                   const QList<RegionChipModel>& models) {
  // Looks up onSelected_ at the time of the tap, so setOnSelected() also takes effect for chips
  // that already exist. Without a callback a tap does nothing.
  const RegionTap tap = [this](const QString& code) {
    if (onSelected_) onSelected_(code);
  };
  // The codes must match in number and order. SG, US with another chip selected is updated in
  // place; US, SG is rebuilt. When the sizes differ, same is false from the start and the loop
  // never indexes chips.
  bool same = chips.size() == models.size();
  for (qsizetype i = 0; same && i < models.size(); ++i) same = chips[i]->model().code == models[i].code;
  if (same) {
    // Keeping the widgets means that a chip whose tap changes the selection survives the update,
    // along with its keyboard focus.
    for (qsizetype i = 0; i < models.size(); ++i) chips[i]->setModel(models[i]);
    return;
  }
  for (RegionChip* old : chips) {
    flow.removeWidget(old);
    old->hide();
    // Deferred, since the rebuild may be running inside a tap on one of these chips; hiding it
    // takes it off the screen at once.
    old->deleteLater();
  }
  chips.clear();
  // The chain starts at the box itself, and each new chip is placed after the one before it.
  QWidget* after = &parent;
  for (const RegionChipModel& model : models) {
    auto* chip = new RegionChip(model, tap, &parent);
    flow.addWidget(chip);
    after = followInFocusChain(*after, *chip);  // Tab in the row's order
    chips.append(chip);
  }
}

void LocationRegionPanel::toggle() {
  expanded_ = !expanded_;
  setShown(*expandedBox_, expanded_);
  moreArrow_->setGlyph(expanded_ ? AppIcons::expandLess : AppIcons::expandMore);
}

}  // namespace brisvale
