/*
 * Forwards both page requests to the factories held by the container. They are read from the
 * provider at each call rather than stored, so the factories current at that moment build the
 * page.
 */
#include "pages/plans/purchase_flow_pages.h"

#include "pages/page_factories.h"
#include "platform/state/provider_container.h"

namespace brisvale {

QWidget* ContainerPurchaseFlowPages::purchaseFlowPage(const PurchaseFlowArgs& args) {
  return container_.read(pageFactoriesProvider).purchaseFlowPage(container_, args);
}

QWidget* ContainerPurchaseFlowPages::orderConfirmationPage(const PurchaseFlowContext& context,
                                                           const QList<DedicatedTeam>& teams) {
  return container_.read(pageFactoriesProvider).orderConfirmationPage(container_, context, teams);
}

}  // namespace brisvale
