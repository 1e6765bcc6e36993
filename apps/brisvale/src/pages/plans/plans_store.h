#pragma once

#include <QList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

#include "models/dedicated_instance.h"
#include "models/dedicated_order.h"
#include "models/dedicated_product.h"
#include "models/dedicated_team.h"
#include "platform/state/provider.h"
#include "services/dedicated_store_api_service.h"

// What the plans screens ask of the dedicated store, behind one seam: the screens' tests give
// stores whose answers they hold, the application the store client on the backend.
namespace brisvale {

class PlansStore {
 public:
  virtual ~PlansStore() = default;
  virtual QCoro::Task<QList<DedicatedProduct>> listProducts() = 0;
  virtual QCoro::Task<QList<DedicatedOrder>> listOrders() = 0;
  virtual QCoro::Task<QList<DedicatedInstance>> listInstances() = 0;
  virtual QCoro::Task<QList<DedicatedTeam>> listTeams() = 0;
  virtual QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder order) = 0;
};

// The store over one DedicatedStoreApiService, which it owns (requests in flight end with an
// error when it goes).
class DedicatedPlansStore final : public PlansStore {
 public:
  explicit DedicatedPlansStore(std::unique_ptr<DedicatedStoreApiService> api) : api_(std::move(api)) {}

  QCoro::Task<QList<DedicatedProduct>> listProducts() override { return api_->listProducts(); }
  QCoro::Task<QList<DedicatedOrder>> listOrders() override { return api_->listOrders(); }
  QCoro::Task<QList<DedicatedInstance>> listInstances() override { return api_->listInstances(); }
  QCoro::Task<QList<DedicatedTeam>> listTeams() override { return api_->listTeams(); }
  QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder order) override {
    return api_->createIntentOrder(std::move(order));
  }

 private:
  std::unique_ptr<DedicatedStoreApiService> api_;
};

// A new store per call: a screen keeps one for its loads, a submission makes its own.
using PlansStoreFactory = std::function<std::unique_ptr<PlansStore>()>;
// Stores over dedicatedStoreApiFactoryProvider's clients; tests override it.
extern const platform::Provider<PlansStoreFactory> plansStoreFactoryProvider;

// The dedicated lists a plans screen shows.
struct DedicatedLists {
  QList<DedicatedProduct> products;
  QList<DedicatedOrder> orders;
  QList<DedicatedInstance> instances;
  QList<DedicatedTeam> teams;
};

// Asks for the products, the orders, the teams and (with `withInstances`) the lines side by
// side and waits for all of them; when any failed, fails with the error that came first. The
// store must outlive the requests it starts (it may go while they run: they end with an error).
QCoro::Task<DedicatedLists> loadDedicatedLists(PlansStore& store, bool withInstances);

// The orders of `orders` and the lines of `lines` side by side (the other lists stay empty),
// failing as loadDedicatedLists does. Both stores must outlive the requests.
QCoro::Task<DedicatedLists> loadOrdersAndLines(PlansStore& orders, PlansStore& lines);

// The text a failed load shows: a store error as "[code] message" (the message alone without a
// code; "未登录" without a credential), any other error its what().
QString dedicatedLoadErrorText(const std::exception_ptr& error);

}  // namespace brisvale
