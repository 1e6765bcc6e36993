/*
 * Runs the plans screen's side effects through the functions in seams_ and keeps the result of the
 * dedicated load in dedicated_. loadDedicated is the one writer of that state and calls changed()
 * so the page can redraw from it. Both purchase entry points fill a context and meet in
 * purchase(), which hands two openers to routeMembershipPurchase; an opener whose page returns
 * true loads the lists again. Browsing and the openers take a lifetime token and a shown guard
 * before they wait and test both afterwards, while the load relies on its ticket.
 */
#include "pages/plans/membership_page_actions.h"

#include <optional>
#include <utility>

#include "platform/async/live_task.h"
#include "platform/async/spawn.h"

namespace brisvale {

MembershipPageActions::MembershipPageActions(Seams seams)
    : seams_(std::move(seams)), store_(seams_.makeStore()), loads_(seams_.screen.shownGuard) {}

MembershipPageActions::~MembershipPageActions() = default;

void MembershipPageActions::changed() {
  if (seams_.screen.changed) seams_.screen.changed();
}

QCoro::Task<void> MembershipPageActions::loadDedicated() {
  const LoadTicket ticket = loads_.begin();
  // Only the flag and the error change here. Lists from an earlier load stay in place, so the
  // status card keeps reading the old instances while the new load runs.
  dedicated_.loading = true;
  dedicated_.loadError.reset();
  changed();
  QCoro::Task<std::optional<platform::Attempt<DedicatedLists>>> settling =
      settleLoad(ticket, [this] { return loadDedicatedLists(*store_, true); });
  std::optional<platform::Attempt<DedicatedLists>> outcome = co_await std::move(settling);
  if (!outcome) co_return;  // gone, hidden, or a newer load runs: its result counts
  if (std::optional<DedicatedLists>& lists = outcome->value) {
    dedicated_.products = std::move(lists->products);
    dedicated_.instances = std::move(lists->instances);
    dedicated_.teams = std::move(lists->teams);
    dedicated_.orders = std::move(lists->orders);
    dedicated_.loading = false;
    // Runs on success only, when the fresh lists are in place; a failed load leaves the other
    // readers alone.
    if (seams_.invalidateInstances) seams_.invalidateInstances();
  } else {
    // The old lists are kept, but the view tests loadError before it reads the products, so the
    // error shows in their place.
    dedicated_.loadError = dedicatedLoadErrorText(outcome->error);
    dedicated_.loading = false;
  }
  changed();
}

QCoro::Task<void> MembershipPageActions::refreshStatus() {
  if (seams_.refreshAccount) seams_.refreshAccount();
  co_await loadDedicated();
}

void MembershipPageActions::retryMembership() {
  if (seams_.refreshMembership) seams_.refreshMembership();
}

void MembershipPageActions::retrySharedPlans() {
  if (seams_.reloadSharedPlans) seams_.reloadSharedPlans();
}

QCoro::Task<void> MembershipPageActions::browseLocations() {
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  // No line list: nothing opens.
  platform::Attempt<NodesLoadState> loaded = co_await platform::attempt([&] { return seams_.nodesLoadState(); });
  const std::optional<NodesLoadState> state = std::move(loaded.value);

  // alive comes first: seams_ belongs to the object and may only be used while it exists. A failed
  // load leaves state empty.
  if (!alive || !shown() || !state) co_return;
  LocationsPageArgs args{*state};
  args.pageType = LocationPageType::personal;
  seams_.openLocations(std::move(args));
}

void MembershipPageActions::viewOrders() { seams_.openOrders(); }

QCoro::Task<void> MembershipPageActions::purchasePublicPlan(PlanDisplayItem item) {
  PurchaseFlowContext context;
  context.kind = PurchaseProductKind::shared;
  context.publicPlan = std::move(item.plan);
  co_await purchase(std::move(context));
}

QCoro::Task<void> MembershipPageActions::purchaseDedicated(DedicatedProduct product) {
  PurchaseFlowContext context;
  context.kind = product.isTeam() ? PurchaseProductKind::team : PurchaseProductKind::personal;
  // The scope is read before the product is moved into the context on the next line.
  context.regionScope = dedicatedProductScope(product);
  context.dedicatedProduct = std::move(product);
  co_await purchase(std::move(context));
}

QCoro::Task<void> MembershipPageActions::purchase(PurchaseFlowContext context) {
  const platform::LifetimeToken alive = lifetime_.token();
  // Should an opener be called after the object is gone, the captured token stops it before it
  // uses this.
  PurchaseConfirmationOpener confirm = [this, alive](PurchaseFlowContext flow) -> QCoro::Task<void> {
    if (!alive) co_return;
    co_await openConfirmation(std::move(flow));
  };
  PurchaseFlowOpener wizard = [this, alive](PurchaseFlowArgs args) -> QCoro::Task<void> {
    if (!alive) co_return;
    co_await openWizard(std::move(args));
  };
  QCoro::Task<void> routing = routeMembershipPurchase(std::move(context), std::move(confirm), std::move(wizard));
  co_await std::move(routing);
}

QCoro::Task<void> MembershipPageActions::openWizard(PurchaseFlowArgs args) {
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  QCoro::Task<PurchaseRouteResult> pushing = seams_.pushWizard(std::move(args));
  const PurchaseRouteResult result = co_await std::move(pushing);
  // A submitted request: the new order's pending badge shows at once.
  if (!alive || !shown() || result != true) co_return;
  co_await loadDedicated();
}

QCoro::Task<void> MembershipPageActions::openConfirmation(PurchaseFlowContext context) {
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  if (!shown()) co_return;
  // Noted now, because context is moved into the call below and the answer is needed after two
  // waits.
  const bool shared = context.kind == PurchaseProductKind::shared;
  QCoro::Task<PurchaseRouteResult> pushing = seams_.pushConfirmation(std::move(context), dedicated_.teams);
  const PurchaseRouteResult result = co_await std::move(pushing);
  if (!alive || !shown() || result != true) co_return;
  co_await loadDedicated();
  // The reload was another wait, so both tests are repeated before seams_ is used.
  if (!alive || !shown()) co_return;
  if (shared && seams_.refreshAccount) seams_.refreshAccount();
}

}  // namespace brisvale
