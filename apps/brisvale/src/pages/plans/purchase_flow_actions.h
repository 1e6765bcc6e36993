#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "models/plan_display_rules.h"
#include "pages/plans/plans_screen_seams.h"
#include "pages/plans/plans_store.h"
#include "pages/plans/purchase_flow_model.h"
#include "pages/plans/purchase_flow_navigation.h"
#include "platform/async/lifetime.h"

namespace brisvale {

// The purchase wizard's state machine. It loads the products, teams and orders once (side by
// side; a failure replaces every step body but the confirmation's with its text); a choice
// advances it (a shared plan or a product with a region to the confirmation, a product without
// one to the region step, a region to the confirmation), and the confirmation opens after the
// next frame. While it is open the back action is ignored and no second one opens. The
// confirmation's true closes the wizard with true (a shared plan refreshes the account first);
// anything else steps back (region first: to the plan step; plan first: out of the wizard).
// A region of the other group than the chosen product's scope is not taken, so the product and
// the region note never disagree.
class PurchaseFlowActions final {
 public:
  using OpenConfirmation = std::function<QCoro::Task<PurchaseRouteResult>(
      QList<DedicatedOrder> orders, PurchaseFlowContext context, QList<DedicatedTeam> teams)>;

  struct Seams {
    ScreenSeams screen;
    PlansStoreFactory makeStore;
    OpenConfirmation openConfirmation;                      // pushFlowOrderConfirmation over the page factory
    std::function<void(PurchaseRouteResult)> close;         // leaves the wizard with the result
    std::function<void()> refreshAccount;                   // starts the account refresh, not awaited
    std::function<void(std::function<void()>)> afterFrame;  // runs the callback after the next frame
  };

  PurchaseFlowActions(PurchaseFlowArgs args, Seams seams);
  PurchaseFlowActions(const PurchaseFlowActions&) = delete;
  PurchaseFlowActions& operator=(const PurchaseFlowActions&) = delete;
  ~PurchaseFlowActions();

  // Starts the load and, at the confirmation step, schedules the confirmation.
  void start();
  QCoro::Task<void> loadDedicated();

  void selectPublicPlan(const PlanDisplayItem& item);
  void selectDedicatedProduct(const DedicatedProduct& product);
  void selectRegion(const QString& code, DedicatedRegionGroup group);
  QCoro::Task<void> openOrderConfirmation();
  void handleBack();

  const PurchaseFlowState& state() const { return state_; }

 private:
  void changed();
  void scheduleConfirmation();
  // Leaves the wizard for a missing previous step, else shows it.
  void stepBackFrom(PurchaseFlowStep step);

  PurchaseFlowState state_;
  Seams seams_;
  std::unique_ptr<PlansStore> store_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
