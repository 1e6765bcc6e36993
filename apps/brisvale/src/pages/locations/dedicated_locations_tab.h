#pragma once

#include <QWidget>

#include <functional>

#include "pages/locations/locations_view_model.h"
#include "pages/plans/dedicated_scoped_region_panel.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class PlainLabel;
class VariantButton;

// One dedicated tab of the locations page (personal or team): its title and sales line, the
// region panel, the region selected in either tab with its scope, and "查看套餐" / "View plans"
// ("locations.viewPlans"). Built once: setView updates the texts and the panel's inputs in place,
// so the panel (its scope tab, its expansion) is the same object for the page's whole life.
class DedicatedLocationsTab final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    DedicatedScopedRegionPanel::RegionSelected regionSelected;
    DedicatedScopedRegionPanel::ScopeChanged scopeChanged;
    std::function<void()> viewPlans;
  };

  // The panel starts on the tab's own scope in `selection`.
  DedicatedLocationsTab(platform::ProviderContainer& container, PurchaseProductKind kind,
                        const LocationsSelection& selection, Actions actions, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DedicatedLocationsTab)

  void setView(const DedicatedTabView& view, const LocationsSelection& selection);

  PurchaseProductKind kind() const { return kind_; }
  DedicatedScopedRegionPanel& panel() const { return *panel_; }
  PlainLabel& title() const { return *title_; }
  PlainLabel& selectedLabel() const { return *selected_; }
  PlainLabel& scopeLabel() const { return *scope_; }
  VariantButton& viewPlansButton() const { return *viewPlans_; }

 private:
  DedicatedScopedRegionPanel::Fields fieldsFor(const LocationsSelection& selection) const;

  PurchaseProductKind kind_;
  Actions actions_;
  PlainLabel* title_;
  PlainLabel* sellCopy_;
  DedicatedScopedRegionPanel* panel_;
  PlainLabel* selected_;
  PlainLabel* scope_;
  VariantButton* viewPlans_;
};

}  // namespace brisvale
