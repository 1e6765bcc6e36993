#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/dedicated_catalog.h"
#include "models/purchase_flow_args.h"
#include "pages/plans/dedicated_region_panel_model.h"
#include "platform/state/provider_watcher.h"

class QVBoxLayout;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class CatalogInternationalRegionPanel;
class DomesticDedicatedScopeBody;
class LocationRegionPanel;
class ScopeTabBar;

// Where a personal or team dedicated line is to run: the tabs "中国大陆" / "Mainland China"
// ("loc-scope-domestic") and "国际线路" / "International" ("loc-scope-international") over the
// body of the current tab, from the dedicated catalogue (dedicatedCatalogProvider; the empty
// catalogue while it loads) in the active language. The Mainland China tab shows the
// coming-soon card or the city rows; the International tab the catalogue's featured cards and
// continent lists, or the built-in country chips (LocationRegionPanel) when the catalogue offers
// nothing usable abroad.
//
// It orders nothing and remembers no choice: a tap reports (code, the tab's group) to
// onRegionSelected, and what shows as selected always comes from the owner's
// selectedRegionCode. The tab starts on initialScope (none: Mainland China) and then moves only
// when the user switches it, which reports the new scope to onScopeChanged and selects nothing.
// setFields is the owner's rebuild: the tab and the body's own state (the chip panel's
// expansion) stay; a tab switch builds the new tab's body afresh.
class DedicatedScopedRegionPanel final : public QWidget {
  Q_OBJECT

 public:
  // The widest the panel grows; it keeps to the start of wider space.
  static constexpr int kMaxWidth = 640;

  using RegionSelected = std::function<void(const QString& code, DedicatedRegionGroup group)>;
  using ScopeChanged = std::function<void(DedicatedRegionGroup group)>;

  struct Fields {
    PurchaseProductKind kind = PurchaseProductKind::personal;  // anything but team reads personal regions
    std::optional<QString> selectedRegionCode;
    std::optional<DedicatedRegionGroup> initialScope;  // read when the panel is made
    RegionSelected onRegionSelected;
    ScopeChanged onScopeChanged;  // optional
  };

  DedicatedScopedRegionPanel(platform::ProviderContainer& container, Fields fields, QWidget* parent = nullptr);
  ~DedicatedScopedRegionPanel() override;
  Q_DISABLE_COPY_MOVE(DedicatedScopedRegionPanel)

  void setFields(Fields fields);
  const Fields& fields() const { return fields_; }

  DedicatedRegionGroup activeScope() const;
  const ScopedRegionPanelModel& model() const { return model_; }
  ScopeTabBar& tabs() const { return *tabs_; }
  // The body shown now; the others are null.
  DomesticDedicatedScopeBody* domesticBody() const;
  CatalogInternationalRegionPanel* catalogBody() const;
  LocationRegionPanel* chipBody() const;

 private:
  void refresh();
  // Shows the body the current tab and the model call for, making it when it is not there.
  void showBody();
  void dropBody();
  void scopeTapped(int index);
  void regionTapped(const QString& code, DedicatedRegionGroup group);

  platform::ProviderContainer& container_;
  Fields fields_;
  DedicatedCatalog catalog_ = DedicatedCatalog::fallbackEmpty();
  std::shared_ptr<const AppLocalizations> l10n_;
  ScopedRegionPanelModel model_;
  QWidget* content_ = nullptr;
  ScopeTabBar* tabs_;
  QVBoxLayout* bodyHost_;
  QPointer<DomesticDedicatedScopeBody> domestic_;
  QPointer<CatalogInternationalRegionPanel> catalogBody_;
  QPointer<LocationRegionPanel> chips_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
