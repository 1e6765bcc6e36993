/*
 * Holds the orders screen's state and changes it for loads and section toggles, calling changed()
 * afterwards so that the page can redraw from state(). A load reports twice, when it starts and
 * when it settles, unless its result no longer counts.
 */
#include "pages/plans/orders_page_actions.h"

#include <memory>
#include <optional>
#include <utility>

namespace brisvale {

// loads_ takes the guard from the member, as the parameter has been moved from by then. This needs
// seams_ to stay declared before loads_.
OrdersPageActions::OrdersPageActions(Seams seams) : seams_(std::move(seams)), loads_(seams_.screen.shownGuard) {}

OrdersPageActions::~OrdersPageActions() = default;

void OrdersPageActions::changed() {
  if (seams_.screen.changed) seams_.screen.changed();
}

QCoro::Task<void> OrdersPageActions::load() {
  const LoadTicket ticket = loads_.begin();
  state_.loading = true;
  state_.error.reset();
  state_.requestsExpanded = false;
  state_.membershipExpanded = false;
  changed();
  // Each request its own store; the frame keeps them alive until both ended.
  const std::shared_ptr<PlansStore> orders = seams_.makeStore();
  const std::shared_ptr<PlansStore> lines = seams_.makeStore();
  QCoro::Task<std::optional<platform::Attempt<DedicatedLists>>> settling =
      settleLoad(ticket, [orders, lines] { return loadOrdersAndLines(*orders, *lines); });
  std::optional<platform::Attempt<DedicatedLists>> outcome = co_await std::move(settling);
  // state_ is left untouched here, the loading flag included: if a newer load is running, that one
  // clears the flag when it settles.
  if (!outcome) co_return;  // gone, hidden, or a newer load runs: its result counts
  if (std::optional<DedicatedLists>& lists = outcome->value) {
    state_.orders = std::move(lists->orders);
    state_.instances = std::move(lists->instances);
    state_.commerceOrders = {};
  } else {
    state_.error = dedicatedLoadErrorText(outcome->error);
  }
  state_.loading = false;
  changed();
}

void OrdersPageActions::toggleRequests() {
  state_.requestsExpanded = !state_.requestsExpanded;
  changed();
}

void OrdersPageActions::toggleMembership() {
  state_.membershipExpanded = !state_.membershipExpanded;
  changed();
}

// An unknown id or an unset openPayment does nothing. The order is passed by reference to the
// entry in state_, which a later load replaces.
void OrdersPageActions::openCommerceOrder(qint64 orderId, bool directUsdt,
                                          const std::optional<CryptoGatewayEligibility>& eligibility) {
  for (const CommerceOrder& order : state_.commerceOrders) {
    if (order.orderId == orderId && seams_.openPayment) {
      seams_.openPayment(order, directUsdt, eligibility);
      return;
    }
  }
}

}  // namespace brisvale
