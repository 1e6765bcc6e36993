#include "pages/plans/orders_page_actions.h"

#include <exception>
#include <utility>

namespace brisvale {

OrdersPageActions::OrdersPageActions(Environment environment) : env_(std::move(environment)) {}

OrdersPageActions::~OrdersPageActions() = default;

void OrdersPageActions::changed() {
  if (env_.hooks.changed) env_.hooks.changed();
}

QCoro::Task<void> OrdersPageActions::load() {
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = env_.hooks.shownGuard();
  const quint64 generation = ++generation_;
  state_.loading = true;
  state_.error.reset();
  state_.requestsExpanded = false;
  state_.membershipExpanded = false;
  changed();
  // Each request its own store; the frame keeps them alive until both ended.
  const std::shared_ptr<PlansStore> orders = env_.makeStore();
  const std::shared_ptr<PlansStore> lines = env_.makeStore();
  std::optional<DedicatedLists> lists;
  std::exception_ptr failure;
  try {
    QCoro::Task<DedicatedLists> loading = loadOrdersAndLines(*orders, *lines);
    lists = co_await std::move(loading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !shown()) co_return;
  if (generation != generation_) co_return;  // a newer load runs: its result counts
  if (lists) {
    state_.orders = std::move(lists->orders);
    state_.instances = std::move(lists->instances);
    state_.commerceOrders = {};
  } else {
    state_.error = dedicatedLoadErrorText(failure);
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

void OrdersPageActions::openCommerceOrder(qint64 orderId, bool directUsdt,
                                          const std::optional<CryptoGatewayEligibility>& eligibility) {
  for (const CommerceOrder& order : state_.commerceOrders) {
    if (order.orderId == orderId && env_.openPayment) {
      env_.openPayment(order, directUsdt, eligibility);
      return;
    }
  }
}

}  // namespace brisvale
