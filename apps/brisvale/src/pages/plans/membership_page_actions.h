#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "pages/page_factories.h"
#include "pages/plans/membership_page_model.h"
#include "pages/plans/plans_screen_seams.h"
#include "pages/plans/plans_store.h"
#include "pages/plans/purchase_flow_navigation.h"
#include "platform/async/lifetime.h"
#include "providers/nodes_load_provider.h"
#include "widgets/page_loader.h"

namespace brisvale {

// What the plans screen does: its dedicated load (four lists side by side, failing with the
// first error; a newer load supersedes an older one, whose result is dropped), the status
// card's refresh, the retries, the two links of the hint card and the start of a purchase (a
// shared plan to the confirmation, a dedicated product to the wizard). After an order was
// confirmed on the confirmation it opened, the dedicated data is loaded again (and for a shared
// plan the account refreshed); so it is after the wizard returns from a submitted request. Every wait checks that the screen is still shown.
class MembershipPageActions final {
 public:
  struct Seams {
    ScreenSeams screen;
    PlansStoreFactory makeStore;
    std::function<void()> refreshAccount;                         // AuthActions::refresh, not awaited
    std::function<void()> refreshMembership;                      // MembershipInfoNotifier::refresh, not awaited
    std::function<void()> reloadSharedPlans;                      // invalidates the plan list
    std::function<void()> invalidateInstances;                    // the other readers of the user's lines
    std::function<QCoro::Task<NodesLoadState>()> nodesLoadState;  // the line list, awaited
    std::function<void(LocationsPageArgs)> openLocations;
    std::function<void()> openOrders;
    std::function<QCoro::Task<PurchaseRouteResult>(PurchaseFlowContext, QList<DedicatedTeam>)> pushConfirmation;
    std::function<QCoro::Task<PurchaseRouteResult>(PurchaseFlowArgs)> pushWizard;
  };

  explicit MembershipPageActions(Seams seams);
  MembershipPageActions(const MembershipPageActions&) = delete;
  MembershipPageActions& operator=(const MembershipPageActions&) = delete;
  ~MembershipPageActions();

  QCoro::Task<void> loadDedicated();
  // The status card's refresh: the account refresh started, then the dedicated load awaited.
  QCoro::Task<void> refreshStatus();
  void retryMembership();
  void retrySharedPlans();
  QCoro::Task<void> browseLocations();
  void viewOrders();
  QCoro::Task<void> purchasePublicPlan(PlanDisplayItem item);
  QCoro::Task<void> purchaseDedicated(DedicatedProduct product);

  const MembershipDedicatedState& dedicated() const { return dedicated_; }

 private:
  void changed();
  QCoro::Task<void> purchase(PurchaseFlowContext context);
  QCoro::Task<void> openWizard(PurchaseFlowArgs args);
  QCoro::Task<void> openConfirmation(PurchaseFlowContext context);

  Seams seams_;
  std::unique_ptr<PlansStore> store_;
  MembershipDedicatedState dedicated_;
  LatestLoads loads_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
