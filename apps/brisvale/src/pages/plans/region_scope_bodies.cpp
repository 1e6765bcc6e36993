/*
 * Fills the two scope bodies of the region panel from their models. Each constructor builds its
 * fixed widgets once and ends in setModel, which changes texts, shows or hides blocks and passes
 * the region lists on to the tile widgets. Only the per-continent sections are added and removed
 * as the model changes. The tiles get a forwarding callback instead of the caller's own, so a tap
 * passes through the body's onTap_ and setOnTap need not touch the tiles.
 */
#include "pages/plans/region_scope_bodies.h"

#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/visibility.h"

namespace brisvale {

DomesticDedicatedScopeBody::DomesticDedicatedScopeBody(const DomesticScopeModel& model, RegionTap onTap,
                                                       QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* cardContent = new QWidget;
  auto* cardColumn = new QVBoxLayout(cardContent);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  cardColumn->setSpacing(6);
  comingSoonTitle_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, cardContent);
  comingSoonMessage_ = regionHintLine(QString(), false, cardContent);
  cardColumn->addWidget(comingSoonTitle_);
  cardColumn->addWidget(comingSoonMessage_);
  comingSoon_ = new GlassCard(cardContent, GlassCard::kDefaultPadding, this);
  setAutomationKey(*comingSoon_, u"domesticScope.comingSoon");
  column->addWidget(comingSoon_);

  choices_ = new QWidget(this);
  auto* choicesColumn = new QVBoxLayout(choices_);
  choicesColumn->setContentsMargins(0, 0, 0, 0);
  choicesColumn->setSpacing(10);
  hint_ = regionHintLine(QString(), false, choices_);
  choicesColumn->addWidget(hint_);
  list_ = new RegionList(choices_);
  choicesColumn->addWidget(list_);
  column->addWidget(choices_);
  // Everything setModel writes to has to exist by now, so this stays the last step.
  setModel(model);
}

void DomesticDedicatedScopeBody::setModel(const DomesticScopeModel& model) {
  model_ = model;
  // The card and the choices are opposites, so exactly one of them is shown. Texts and rows are
  // set in both cases, hidden or not, which leaves nothing stale when a later model switches
  // between them.
  setShown(*comingSoon_, model.comingSoon);
  setShown(*choices_, !model.comingSoon);
  comingSoonTitle_->setText(model.title);
  comingSoonMessage_->setText(model.message);
  hint_->setText(model.hint);
  // The callback captures this body and reads onTap_ at the time of the tap; the tiles that hold
  // it are inside this body.
  list_->setTiles(model.rows, model.reviewLabel, [this](const QString& code) {
    if (onTap_) onTap_(code);
  });
}

void DomesticDedicatedScopeBody::setOnTap(RegionTap onTap) { onTap_ = std::move(onTap); }

bool DomesticDedicatedScopeBody::showsComingSoon() const { return !comingSoon_->isHidden(); }

CatalogInternationalRegionPanel::CatalogInternationalRegionPanel(const CatalogInternationalModel& model,
                                                                 RegionTap onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);

  featuredBox_ = new QWidget(this);
  auto* featuredColumn = new QVBoxLayout(featuredBox_);
  featuredColumn->setContentsMargins(0, 0, 0, 0);
  featuredColumn->setSpacing(10);
  featuredHeader_ = new RegionSectionHeader(QString(), QString(), featuredBox_);
  featured_ = new RegionFeaturedGrid(featuredBox_);
  featuredHint_ = regionHintLine(QString(), false, featuredBox_);
  featuredColumn->addWidget(featuredHeader_);
  featuredColumn->addWidget(featured_);
  featuredColumn->addWidget(featuredHint_);
  column->addWidget(featuredBox_);

  sectionsBox_ = new QWidget(this);
  sectionsColumn_ = new QVBoxLayout(sectionsBox_);
  sectionsColumn_->setContentsMargins(0, 0, 0, 0);
  sectionsColumn_->setSpacing(18);
  column->addWidget(sectionsBox_);

  reviewHint_ = regionHintLine(QString(), false, this);
  column->addWidget(reviewHint_);
  setModel(model);
}

void CatalogInternationalRegionPanel::setModel(const CatalogInternationalModel& model) {
  // Stored first because setSections takes the review label from model_, not from its argument.
  model_ = model;
  const RegionTap tap = [this](const QString& code) {
    if (onTap_) onTap_(code);
  };
  // Header, grid and hint share one box, so hiding it removes all three along with the 18 px of
  // spacing the column would otherwise keep for them.
  setShown(*featuredBox_, !model.featured.isEmpty());
  featuredHeader_->setTexts(model.featuredEmoji, model.featuredTitle);
  featured_->setTiles(model.featured, model.reviewLabel, tap);
  featuredHint_->setText(model.featuredHint);
  setSections(model.sections);
  // A model without a hint both clears the text and hides the line, so the previous hint is not
  // left behind in the widget.
  reviewHint_->setText(model.reviewHint.value_or(QString()));
  setShown(*reviewHint_, model.reviewHint.has_value());
}

// Matches the number of section blocks to the model, then fills them by position. Going from three
// continents to two drops the last block and gives the first two new titles, whichever continent
// left; each RegionList then decides by its region codes whether its tiles can stay.
void CatalogInternationalRegionPanel::setSections(const QList<RegionSectionModel>& sections) {
  const RegionTap tap = [this](const QString& code) {
    if (onTap_) onTap_(code);
  };
  // One header and list per continent, kept while the continents stay.
  while (sections_.size() > sections.size()) {
    const Section gone = sections_.takeLast();
    sectionsColumn_->removeWidget(gone.box);
    gone.box->hide();
    // The header and the list are children of the box and go with it. Deferred deletion keeps a
    // tile alive while its own tap handler is still running.
    gone.box->deleteLater();
  }
  while (sections_.size() < sections.size()) {
    auto* box = new QWidget(sectionsBox_);
    auto* block = new QVBoxLayout(box);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(10);
    auto* header = new RegionSectionHeader(QString(), QString(), box);
    auto* list = new RegionList(box);
    block->addWidget(header);
    block->addWidget(list);
    sectionsColumn_->addWidget(box);
    sections_.append(Section{box, header, list});
  }
  for (qsizetype i = 0; i < sections.size(); ++i) {
    sections_[i].header->setTexts(sections[i].emoji, sections[i].title);
    sections_[i].list->setTiles(sections[i].rows, model_.reviewLabel, tap);
  }
  // An empty box would still take its place in the outer column and add a second gap before the
  // review hint.
  setShown(*sectionsBox_, !sections_.isEmpty());
}

void CatalogInternationalRegionPanel::setOnTap(RegionTap onTap) { onTap_ = std::move(onTap); }

QList<RegionTile*> CatalogInternationalRegionPanel::tiles() const {
  // This is a copy, so appending the section rows leaves the grid's own list as it was.
  QList<RegionTile*> all = featured_->tiles();
  for (const Section& section : sections_) all.append(section.list->tiles());
  return all;
}

QStringList CatalogInternationalRegionPanel::sectionTitles() const {
  QStringList titles;
  for (const Section& section : sections_) titles.append(section.header->title());
  return titles;
}

bool CatalogInternationalRegionPanel::showsReviewHint() const { return !reviewHint_->isHidden(); }

}  // namespace brisvale
