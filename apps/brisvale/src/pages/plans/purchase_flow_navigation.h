#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "models/dedicated_catalog.h"
#include "models/dedicated_order.h"
#include "models/dedicated_team.h"
#include "models/purchase_flow_args.h"

class QWidget;

// The ways into the purchase flow and from the wizard to the order confirmation. The pages
// come from a factory, so the flow is built and tested before its pages exist and is rewired by
// handing in another factory.
namespace brisvale {

// Builds the two pages of the flow; the navigator takes ownership of what it returns.
class PurchaseFlowPageFactory {
 public:
  virtual ~PurchaseFlowPageFactory() = default;
  // The purchase wizard for the arguments.
  virtual QWidget* purchaseFlowPage(const PurchaseFlowArgs& args) = 0;
  // The order confirmation of the context, offering the user's teams.
  virtual QWidget* orderConfirmationPage(const PurchaseFlowContext& context, const QList<DedicatedTeam>& teams) = 0;
};

// The value a route of the flow was popped with: true when an order request was submitted,
// none when the user left it.
using PurchaseRouteResult = std::optional<bool>;

// Pushes the wizard with the arguments on the navigator of `context` and completes with the
// route's result. Arguments by value: the caller's may be gone by the time the page pops.
QCoro::Task<PurchaseRouteResult> pushPurchaseFlowPage(QWidget* context, PurchaseFlowPageFactory& pages,
                                                      PurchaseFlowArgs args);

// The locations page's way in: region first, with the region tapped or selected there (or none)
// and the scope of its tab; a region code of the other scope is dropped, so the wizard asks.
QCoro::Task<PurchaseRouteResult> openRegionFirstPurchase(QWidget* context, PurchaseFlowPageFactory& pages,
                                                         PurchaseProductKind kind, std::optional<QString> regionCode,
                                                         std::optional<DedicatedRegionGroup> scope);

using PurchaseConfirmationOpener = std::function<QCoro::Task<void>(PurchaseFlowContext)>;
using PurchaseFlowOpener = std::function<QCoro::Task<void>(PurchaseFlowArgs)>;

// The plans screen's way in: a dedicated product without a region goes through the wizard
// (plan first), anything else straight to the confirmation. Completes when the opener has.
QCoro::Task<void> routeMembershipPurchase(PurchaseFlowContext context, PurchaseConfirmationOpener openConfirmation,
                                          PurchaseFlowOpener openFlow);

// The wizard's way to the confirmation. A dedicated product that already has a request pending
// review shows "该套餐已有待确认申请，请勿重复提交" / "You already have a pending request for this
// plan" and completes with none; otherwise the confirmation page is pushed and its result
// passed on.
QCoro::Task<PurchaseRouteResult> pushFlowOrderConfirmation(QWidget* context, PurchaseFlowPageFactory& pages,
                                                           QList<DedicatedOrder> orders, PurchaseFlowContext flow,
                                                           QList<DedicatedTeam> teams);

}  // namespace brisvale
