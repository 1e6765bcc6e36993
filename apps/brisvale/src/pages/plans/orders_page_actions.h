#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "models/commerce_models.h"
#include "models/dedicated_instance.h"
#include "models/dedicated_order.h"
#include "models/plan_info.h"
#include "pages/plans/plans_screen_seams.h"
#include "pages/plans/plans_store.h"
#include "widgets/page_loader.h"

namespace brisvale {

// What the orders screen holds between loads.
struct OrdersState {
  bool loading = true;
  std::optional<QString> error;
  QList<DedicatedOrder> orders;
  QList<CommerceOrder> commerceOrders;  // no request lists them: always empty when loaded
  QList<DedicatedInstance> instances;
  bool requestsExpanded = false;
  bool membershipExpanded = false;
};

// What the orders screen does: its load (the orders and the lines side by side, each from a new
// store, failing with the first error; the last load started decides what is shown), the two
// section toggles and a commerce card's tap. A failed load keeps the lists it had. Every wait
// checks that the screen is still shown.
class OrdersPageActions final {
 public:
  struct Seams {
    ScreenSeams screen;
    PlansStoreFactory makeStore;
    std::function<void(const CommerceOrder&, bool directUsdt, const std::optional<CryptoGatewayEligibility>&)>
        openPayment;
  };

  explicit OrdersPageActions(Seams seams);
  OrdersPageActions(const OrdersPageActions&) = delete;
  OrdersPageActions& operator=(const OrdersPageActions&) = delete;
  ~OrdersPageActions();

  // Starts at once: loading on, the error gone, the sections collapsed.
  QCoro::Task<void> load();
  void toggleRequests();
  void toggleMembership();
  // The commerce card of `orderId`, when it is loaded.
  void openCommerceOrder(qint64 orderId, bool directUsdt, const std::optional<CryptoGatewayEligibility>& eligibility);

  const OrdersState& state() const { return state_; }

 private:
  void changed();

  Seams seams_;
  OrdersState state_;
  LatestLoads loads_;
};

}  // namespace brisvale
