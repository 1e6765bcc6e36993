/*
 * Pushes the wizard and the order confirmation as routes and turns what a route was popped with
 * into a PurchaseRouteResult. Both pages are built by the factory first and then go through
 * pushRoute, which finds the navigator. Two decisions sit in front of that: whether a purchase
 * needs the wizard at all, and whether a pending request blocks the confirmation.
 */
#include "pages/plans/purchase_flow_navigation.h"

#include <QVariant>
#include <QWidget>

#include <utility>

#include "l10n/app_localizations.h"
#include "platform/core/text.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {

namespace {

// Pushes `page` on the navigator of `context`; none when there is no navigator (the page is
// deleted then).
QCoro::Task<PurchaseRouteResult> pushRoute(QWidget* context, QWidget* page) {
  Navigator* navigator = Navigator::of(context);
  if (navigator == nullptr) {
    // Nothing owns the page until it is pushed, so it would leak here otherwise.
    delete page;
    co_return std::nullopt;
  }
  QCoro::Task<QVariant> pushed = navigator->push(page);
  const QVariant result = co_await std::move(pushed);
  // An invalid QVariant means the route ended without a value. That gives none, which stays
  // distinct from a valid false.
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toBool();
}

}  // namespace

QCoro::Task<PurchaseRouteResult> pushPurchaseFlowPage(QWidget* context, PurchaseFlowPageFactory& pages,
                                                      PurchaseFlowArgs args) {
  return pushRoute(context, pages.purchaseFlowPage(args));
}

QCoro::Task<PurchaseRouteResult> openRegionFirstPurchase(QWidget* context, PurchaseFlowPageFactory& pages,
                                                         PurchaseProductKind kind, std::optional<QString> regionCode,
                                                         std::optional<DedicatedRegionGroup> scope) {
  return pushPurchaseFlowPage(context, pages, PurchaseFlowArgs::regionFirst(kind, std::move(regionCode), scope));
}

QCoro::Task<void> routeMembershipPurchase(PurchaseFlowContext context, PurchaseConfirmationOpener openConfirmation,
                                          PurchaseFlowOpener openFlow) {
  const bool dedicated = context.kind != PurchaseProductKind::shared;
  // A blank region counts as no region: a team purchase with region "  " goes to the wizard, while
  // a shared one without a region goes straight to the confirmation.
  const bool noRegion = !context.regionCode || platform::isBlank(*context.regionCode);
  // Each task in its own statement: no temporaries inside co_await.
  QCoro::Task<void> opened =
      dedicated && noRegion ? openFlow(PurchaseFlowArgs::planFirstFrom(context)) : openConfirmation(context);
  co_await std::move(opened);
}

QCoro::Task<PurchaseRouteResult> pushFlowOrderConfirmation(QWidget* context, PurchaseFlowPageFactory& pages,
                                                           QList<DedicatedOrder> orders, PurchaseFlowContext flow,
                                                           QList<DedicatedTeam> teams) {
  const bool dedicated = flow.kind != PurchaseProductKind::shared;
  // The check needs a chosen dedicated product, as it compares product codes. Without an overlay
  // host the message is skipped, but the push is still refused.
  if (dedicated && flow.dedicatedProduct && hasPendingDedicatedOrder(orders, flow.dedicatedProduct->productCode)) {
    if (OverlayHost* overlays = OverlayHost::of(context)) {
      const auto l10n = AppLocalizations::of(context);
      overlays->showSnackBar(zhOrEn(*l10n, QStringLiteral("该套餐已有待确认申请，请勿重复提交"),
                                    QStringLiteral("You already have a pending request for this plan")));
    }
    co_return std::nullopt;
  }
  QCoro::Task<PurchaseRouteResult> pushed = pushRoute(context, pages.orderConfirmationPage(flow, teams));
  co_return co_await std::move(pushed);
}

}  // namespace brisvale
