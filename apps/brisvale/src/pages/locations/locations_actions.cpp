/*
 * Keeps the selection of the dedicated tabs and leads a chosen region or a plans request into one
 * private coroutine, which refuses unless no opening is running, the screen is shown and the
 * catalogue allows the plans.
 */
#include "pages/locations/locations_actions.h"

#include "models/dedicated_region_rules.h"
#include "widgets/running_mark.h"

namespace brisvale {

LocationsActions::LocationsActions(LocationsEnvironment& environment) : env_(environment) {}

void LocationsActions::scopeChanged(PurchaseProductKind kind, DedicatedRegionGroup group) {
  (kind == PurchaseProductKind::team ? selection_.teamScope : selection_.personalScope) = group;
  env_.selectionChanged();
}

QCoro::Task<void> LocationsActions::regionSelected(QString code, PurchaseProductKind kind, DedicatedRegionGroup group) {
  selection_.regionCode = code;
  selection_.regionGroup = group;
  env_.selectionChanged();
  // The code is moved only here, because the selection above needed its own copy.
  co_await openPlans(kind, group, std::move(code));
}

QCoro::Task<void> LocationsActions::viewPlans(PurchaseProductKind kind) {
  const DedicatedRegionGroup scope = selection_.scopeOf(kind);
  co_await openPlans(kind, scope, planRegionCodeFor(selection_, scope));
}

QCoro::Task<void> LocationsActions::openPlans(PurchaseProductKind kind, DedicatedRegionGroup group,
                                              std::optional<QString> code) {
  // A tap refused here has already changed the selection and been shown; only the purchase flow is
  // skipped.
  if (*opening_ || !env_.isShown()) co_return;
  const DedicatedCatalog catalog = env_.currentCatalog();
  if (!canOpenDedicatedPlans(group, &catalog, code)) co_return;
  const RunningMark mark(opening_);
  QCoro::Task<void> opened = env_.openRegionFirstPurchase(kind, std::move(code), group);
  co_await std::move(opened);
}

}  // namespace brisvale
