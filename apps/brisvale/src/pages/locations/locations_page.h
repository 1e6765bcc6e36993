#pragma once

#include <QWidget>

#include <memory>

#include "models/dedicated_catalog.h"
#include "pages/locations/locations_actions.h"
#include "pages/page_factories.h"
#include "platform/state/provider_watcher.h"

class QStackedWidget;

namespace brisvale {

class AppBar;
class DedicatedLocationsTab;
class ScopeTabBar;
class SharedConnectionPickerBody;

// "线路" / "Locations": the tabs Shared (the line picker), Personal and Team (the dedicated
// regions, leading into the purchase flow), opened on the tab of its arguments. The page's route
// ends with the line chosen in the Shared tab (QVariant::fromValue(NodeInfo)), or none. All three
// tab bodies are made once with the page and kept; rebuilds update them in place.
class LocationsPage final : public QWidget, private LocationsEnvironment {
  Q_OBJECT

 public:
  LocationsPage(platform::ProviderContainer& container, const LocationsPageArgs& args, QWidget* parent = nullptr);
  ~LocationsPage() override;
  Q_DISABLE_COPY_MOVE(LocationsPage)

  ScopeTabBar& tabs() const { return *tabs_; }
  int currentTab() const;
  SharedConnectionPickerBody& picker() const { return *picker_; }
  DedicatedLocationsTab& dedicatedTab(PurchaseProductKind kind) const;
  LocationsActions& actions() { return actions_; }

 private:
  // LocationsEnvironment.
  bool isShown() const override;
  DedicatedCatalog currentCatalog() const override;
  QCoro::Task<void> openRegionFirstPurchase(PurchaseProductKind kind, std::optional<QString> regionCode,
                                            DedicatedRegionGroup group) override;
  void selectionChanged() override { refresh(); }

  void refresh();
  void finishWith(const NodeInfo& node);

  platform::ProviderContainer& container_;
  LocationsActions actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  DedicatedCatalog catalog_ = DedicatedCatalog::fallbackEmpty();
  AppBar* appBar_;
  ScopeTabBar* tabs_;
  QStackedWidget* bodies_;
  SharedConnectionPickerBody* picker_;
  DedicatedLocationsTab* personal_;
  DedicatedLocationsTab* team_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
