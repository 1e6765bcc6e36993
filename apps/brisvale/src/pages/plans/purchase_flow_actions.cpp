/*
 * Drives the purchase wizard from step to step. A select method replaces the args, sets the step
 * and calls changed, then schedules the confirmation if that step is reached.
 * openOrderConfirmation waits for the result and either closes the wizard or steps back. The
 * coroutines share state_ with the select methods, so after a wait they test that this object and
 * the page still exist before they touch it.
 */
#include "pages/plans/purchase_flow_actions.h"

#include <exception>
#include <utility>

#include "platform/async/live_task.h"
#include "platform/async/spawn.h"

namespace brisvale {

PurchaseFlowActions::PurchaseFlowActions(PurchaseFlowArgs args, Seams seams)
    : state_(std::move(args)), seams_(std::move(seams)) {}

PurchaseFlowActions::~PurchaseFlowActions() = default;

void PurchaseFlowActions::changed() {
  if (seams_.screen.changed) seams_.screen.changed();
}

void PurchaseFlowActions::start() {
  store_ = seams_.makeStore();
  // The load and the confirmation run independently: a wizard that starts at the confirmation step
  // does not wait for the lists.
  platform::spawn(loadDedicated(), "purchase wizard load");
  if (state_.step == PurchaseFlowStep::confirmOrder) scheduleConfirmation();
}

QCoro::Task<void> PurchaseFlowActions::loadDedicated() {
  // lifetime_ is declared last and so destroyed first: the token is already dead when store_ goes
  // and its open requests end with an error.
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  state_.loading = true;
  state_.loadError.reset();
  changed();
  platform::Attempt<DedicatedLists> loaded =
      co_await platform::attempt([&] { return loadDedicatedLists(*store_, false); });
  std::optional<DedicatedLists> lists = std::move(loaded.value);
  const std::exception_ptr failure = loaded.error;

  // The token is asked before any member is used, as state_ is gone with this object.
  if (!alive || !shown()) co_return;
  if (lists) {
    state_.products = std::move(lists->products);
    state_.teams = std::move(lists->teams);
    state_.orders = std::move(lists->orders);
  } else {
    state_.loadError = dedicatedLoadErrorText(failure);
  }
  state_.loading = false;
  changed();
}

void PurchaseFlowActions::scheduleConfirmation() {
  const platform::LifetimeToken alive = lifetime_.token();
  // The callback may run after this object is destroyed, so it carries its own token and tests it
  // before using this.
  seams_.afterFrame([this, alive] {
    if (!alive) return;
    platform::spawn(openOrderConfirmation(), "purchase wizard confirmation");
  });
}

void PurchaseFlowActions::selectPublicPlan(const PlanDisplayItem& item) {
  PurchaseFlowArgs::Change change;
  change.kind = PurchaseProductKind::shared;
  change.publicPlan = item.plan;
  change.clearDedicatedProduct = true;
  state_.args = state_.args.copyWith(change);
  state_.step = PurchaseFlowStep::confirmOrder;
  changed();
  scheduleConfirmation();
}

void PurchaseFlowActions::selectDedicatedProduct(const DedicatedProduct& product) {
  PurchaseFlowArgs::Change change;
  change.kind = product.isTeam() ? PurchaseProductKind::team : PurchaseProductKind::personal;
  change.dedicatedProduct = product;
  change.regionScope = dedicatedProductScope(product);
  state_.args = state_.args.copyWith(change);
  // Asked of the args just replaced, so the assignment above must come first.
  state_.step = state_.args.nextStep();
  changed();
  if (state_.step == PurchaseFlowStep::confirmOrder) scheduleConfirmation();
}

void PurchaseFlowActions::selectRegion(const QString& code, DedicatedRegionGroup group) {
  // The first accepted tap moves the step on, so a second quick tap ends here and schedules no
  // second confirmation.
  if (state_.step != PurchaseFlowStep::selectRegion) return;
  // A product of one scope takes regions of that group only.
  const std::optional<DedicatedProduct>& product = state_.args.dedicatedProduct();
  if (product) {
    const std::optional<DedicatedRegionGroup> scope = dedicatedProductScope(*product);
    // A product without a scope takes either group; the region's group then becomes the scope of
    // the args.
    if (scope && *scope != group) return;
  }
  PurchaseFlowArgs::Change change;
  change.regionCode = code;
  change.regionScope = group;
  state_.args = state_.args.copyWith(change);
  state_.step = PurchaseFlowStep::confirmOrder;
  changed();
  scheduleConfirmation();
}

QCoro::Task<void> PurchaseFlowActions::openOrderConfirmation() {
  if (state_.opening || !state_.args.canConfirmOrder()) co_return;
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  // Set before the confirmation is opened, so a second call returns at the top and handleBack does
  // nothing during the wait.
  state_.opening = true;
  changed();
  QCoro::Task<PurchaseRouteResult> opening =
      seams_.openConfirmation(state_.orders, state_.args.toFlowContext(), state_.teams);
  const PurchaseRouteResult result = co_await std::move(opening);
  if (!alive || !shown()) co_return;
  state_.opening = false;
  if (result == true) {
    if (state_.args.kind() == PurchaseProductKind::shared && seams_.refreshAccount) seams_.refreshAccount();
    seams_.close(true);
    co_return;
  }
  // The step is read again after the wait: if a choice made meanwhile moved the wizard elsewhere,
  // it stays there and is only redrawn.
  if (state_.step == PurchaseFlowStep::confirmOrder) {
    stepBackFrom(PurchaseFlowStep::confirmOrder);
    co_return;
  }
  changed();
}

void PurchaseFlowActions::stepBackFrom(PurchaseFlowStep step) {
  const std::optional<PurchaseFlowStep> previous = state_.args.previousStep(step);
  if (!previous) {
    seams_.close(std::nullopt);
    return;
  }
  state_.step = *previous;
  changed();
}

void PurchaseFlowActions::handleBack() {
  if (state_.opening) return;
  stepBackFrom(state_.step);
}

}  // namespace brisvale
