#pragma once

#include <QWidget>

#include <memory>

#include "pages/plans/orders_page_actions.h"
#include "pages/plans/orders_page_model.h"
#include "platform/state/provider_watcher.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class IconButton;
class OrdersPanel;
class PlansPageFrame;
class ProgressIndicator;
class PullToRefresh;
class RetryCard;

// The orders screen ("ordersPage", "订单" / "Orders"): a progress indicator ("orders.loading"),
// the error card with "重试" ("orders.retry"), or the orders panel. The app bar's refresh
// ("orders.refresh", also F5) loads again, as the error card's retry and a pull on the list do. Runs
// OrdersPageActions; follows the plan list (for the crypto flags of commerce orders), the
// policy and the language in place; starts its load right after it is shown.
class OrdersPage final : public QWidget {
  Q_OBJECT

 public:
  explicit OrdersPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  ~OrdersPage() override;
  Q_DISABLE_COPY_MOVE(OrdersPage)

  const OrdersPageView& view() const { return view_; }
  OrdersPageActions& actions() const { return *actions_; }
  PullToRefresh& pull() const { return *pull_; }

 private:
  void build();
  void refresh();

  platform::ProviderContainer& container_;
  std::unique_ptr<OrdersPageActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  DistributionPolicy policy_;
  CryptoEligibilityByCode eligibility_;
  OrdersPageView view_;
  PlansPageFrame* frame_ = nullptr;
  IconButton* refreshButton_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  ProgressIndicator* loading_ = nullptr;
  RetryCard* retry_ = nullptr;
  OrdersPanel* panel_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

// The page's view of the actions' state.
OrdersPageView buildOrdersPageView(const OrdersState& state, const DistributionPolicy& policy,
                                   const CryptoEligibilityByCode& eligibility, const AppLocalizations& l10n);

}  // namespace brisvale
