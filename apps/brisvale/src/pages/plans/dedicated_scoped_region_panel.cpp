/*
 * Shows the two region tabs and keeps one body widget below them in step with the catalogue, the
 * language and the owner's fields. A change in any of these goes through refresh(), which rebuilds
 * the whole model and then lets showBody() update the current body or replace it with another
 * kind. A tab switch skips the rebuild, because the model already holds both tabs. Taps travel the
 * other way: the body calls regionTapped(), which reports to the owner, and the selection shown
 * changes only when the owner passes new fields.
 */
#include "pages/plans/dedicated_scoped_region_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "models/dedicated_region_keys.h"
#include "pages/plans/dedicated_region_picker.h"
#include "pages/plans/location_region_panel.h"
#include "pages/plans/region_scope_bodies.h"
#include "platform/state/provider_container.h"
#include "providers/dedicated_catalog_provider.h"
#include "widgets/scope_tab_bar.h"

namespace brisvale {

namespace {

// These indices must match the order of the tabs in the constructor and of the labels given to
// setLabels().
constexpr int kDomesticTab = 0;
constexpr int kInternationalTab = 1;

}  // namespace

DedicatedScopedRegionPanel::DedicatedScopedRegionPanel(platform::ProviderContainer& container, Fields fields,
                                                       QWidget* parent)
    : QWidget(parent), container_(container), fields_(std::move(fields)), watcher_(container) {
  // An empty initialScope compares unequal to international, so it needs no check of its own.
  const int initialTab = fields_.initialScope == DedicatedRegionGroup::international ? kInternationalTab : kDomesticTab;
  tabs_ = new ScopeTabBar(
      {{QString(), QStringLiteral("loc-scope-domestic")}, {QString(), QStringLiteral("loc-scope-international")}},
      initialTab, this);
  connect(tabs_, &ScopeTabBar::currentIndexChanged, this, &DedicatedScopedRegionPanel::scopeTapped);

  // At most kMaxWidth wide, at the start of the space it is given: in a wide window the featured
  // cells (2.8 times as wide as high) would otherwise grow to several times their content.
  auto* content = new QWidget(this);
  content->setMaximumWidth(kMaxWidth);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(content, 1);
  row->addStretch(0);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  tabs_->setParent(content);
  column->addWidget(tabs_);
  bodyHost_ = new QVBoxLayout;
  bodyHost_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bodyHost_);
  content_ = content;

  // The watches come after the widgets are set up, since refresh() uses tabs_, bodyHost_ and
  // content_.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  watcher_.watch(dedicatedCatalogProvider,
                 [this](const platform::AsyncValue<CachedLoadState<DedicatedCatalog>>& value) {
                   const CachedLoadState<DedicatedCatalog>* state = value.valueOrNull();
                   // Each report replaces catalog_ whole; one without a value puts the empty
                   // catalogue back.
                   catalog_ = resolveCatalogForRegions(state != nullptr ? std::optional(*state) : std::nullopt);
                   refresh();
                 });
}

DedicatedScopedRegionPanel::~DedicatedScopedRegionPanel() = default;

void DedicatedScopedRegionPanel::setFields(Fields fields) {
  fields_ = std::move(fields);  // the tab stays where it is, whatever initialScope says now
  refresh();
}

DomesticDedicatedScopeBody* DedicatedScopedRegionPanel::domesticBody() const { return domestic_.data(); }

CatalogInternationalRegionPanel* DedicatedScopedRegionPanel::catalogBody() const { return catalogBody_.data(); }

LocationRegionPanel* DedicatedScopedRegionPanel::chipBody() const { return chips_.data(); }

DedicatedRegionGroup DedicatedScopedRegionPanel::activeScope() const {
  return tabs_->currentIndex() == kInternationalTab ? DedicatedRegionGroup::international
                                                    : DedicatedRegionGroup::domestic;
}

void DedicatedScopedRegionPanel::refresh() {
  // Only the texts are needed to go on. A catalogue that arrives before them waits in catalog_ and
  // is used by the first refresh that has them.
  if (!l10n_) return;  // both watches have not run yet
  model_ = buildScopedRegionPanelModel(catalog_, *l10n_, fields_.kind, fields_.selectedRegionCode);
  tabs_->setLabels({model_.domesticTab, model_.internationalTab});
  showBody();
}

// At most one of the three body pointers is set at a time. A body of the right kind gets the new
// model in place, which keeps its own state; any other body is dropped first.
void DedicatedScopedRegionPanel::showBody() {
  const auto tapped = [this](DedicatedRegionGroup group) {
    // The group is bound by value when the body is made, so a tap reports the tab its body belongs
    // to.
    return [this, group](const QString& code) { regionTapped(code, group); };
  };
  if (tabs_->currentIndex() == kDomesticTab) {
    if (!domestic_) {
      dropBody();
      domestic_ = new DomesticDedicatedScopeBody(model_.domestic, tapped(DedicatedRegionGroup::domestic), content_);
      bodyHost_->addWidget(domestic_);
    } else {
      domestic_->setModel(model_.domestic);
    }
    return;
  }
  // The kind of body can change without a tab switch: if the chips are showing and a usable
  // catalogue arrives, catalogInternational is set while catalogBody_ is null, so the chips are
  // dropped and the catalogue panel is made.
  if (model_.catalogInternational) {
    if (!catalogBody_) {
      dropBody();
      catalogBody_ = new CatalogInternationalRegionPanel(*model_.catalogInternational,
                                                         tapped(DedicatedRegionGroup::international), content_);
      bodyHost_->addWidget(catalogBody_);
    } else {
      catalogBody_->setModel(*model_.catalogInternational);
    }
    return;
  }
  if (!chips_) {
    dropBody();
    chips_ = new LocationRegionPanel(model_.chips, tapped(DedicatedRegionGroup::international), content_);
    bodyHost_->addWidget(chips_);
  } else {
    chips_->setModel(model_.chips);
  }
}

void DedicatedScopedRegionPanel::dropBody() {
  for (QWidget* body : {static_cast<QWidget*>(domestic_.data()), static_cast<QWidget*>(catalogBody_.data()),
                        static_cast<QWidget*>(chips_.data())}) {
    if (body == nullptr) continue;
    bodyHost_->removeWidget(body);
    // Until the deferred deletion runs, the old body is still a child of content_ and would stay
    // visible outside the layout.
    body->hide();
    body->deleteLater();  // a tap inside it may still be on the stack
  }
  // Cleared by hand, because a QPointer becomes null only once the object is really destroyed.
  // Until then showBody() would take the dropped body for a live one and update it instead of
  // making a new one.
  domestic_ = nullptr;
  catalogBody_ = nullptr;
  chips_ = nullptr;
}

void DedicatedScopedRegionPanel::scopeTapped(int /*index*/) {
  dropBody();  // the new tab's body starts afresh
  showBody();
  if (fields_.onScopeChanged) {
    const ScopeChanged report = fields_.onScopeChanged;  // the owner may rebuild us meanwhile
    report(activeScope());
  }
}

void DedicatedScopedRegionPanel::regionTapped(const QString& code, DedicatedRegionGroup group) {
  if (fields_.onRegionSelected) {
    // Called through a copy: the owner may answer with setFields(), which replaces fields_ and
    // would destroy the function while it runs.
    const RegionSelected report = fields_.onRegionSelected;
    report(code, group);
  }
}

}  // namespace brisvale
