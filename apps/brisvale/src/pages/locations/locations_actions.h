#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/dedicated_catalog.h"
#include "models/purchase_flow_args.h"
#include "pages/locations/locations_view_model.h"
#include "platform/async/lifetime.h"

namespace brisvale {

// What the locations page's actions need of the screen; the page binds it, tests pass a fake.
class LocationsEnvironment {
 public:
  virtual ~LocationsEnvironment() = default;
  virtual bool isShown() const = 0;
  // The dedicated catalogue read now (not watched): the loaded one, else the empty fallback.
  virtual DedicatedCatalog currentCatalog() const = 0;
  // The purchase flow in its region-first mode; completes when it closes.
  virtual QCoro::Task<void> openRegionFirstPurchase(PurchaseProductKind kind, std::optional<QString> regionCode,
                                                    DedicatedRegionGroup group) = 0;
  // The selection changed: the page shows it.
  virtual void selectionChanged() = 0;
};

// The dedicated tabs' actions and the selection they share.
class LocationsActions final {
 public:
  explicit LocationsActions(LocationsEnvironment& environment);
  LocationsActions(const LocationsActions&) = delete;
  LocationsActions& operator=(const LocationsActions&) = delete;

  const LocationsSelection& selection() const { return selection_; }

  // A region panel switched its scope tab.
  void scopeChanged(PurchaseProductKind kind, DedicatedRegionGroup group);
  // A region was chosen in a panel: both dedicated tabs show it, and the plans open for it.
  QCoro::Task<void> regionSelected(QString code, PurchaseProductKind kind, DedicatedRegionGroup group);
  // "查看套餐" / "View plans" of a tab: its scope, and the selected region when it is of that scope.
  QCoro::Task<void> viewPlans(PurchaseProductKind kind);
  bool isOpeningPlans() const { return *opening_; }

 private:
  QCoro::Task<void> openPlans(PurchaseProductKind kind, DedicatedRegionGroup group, std::optional<QString> code);

  LocationsEnvironment& env_;
  LocationsSelection selection_;
  // At most one purchase flow at a time; shared with a running opening.
  std::shared_ptr<bool> opening_ = std::make_shared<bool>(false);
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
