/*
 * Adapts the container's page factories to the interface the navigation functions take.
 */
#pragma once

#include "pages/plans/purchase_flow_navigation.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The flow's pages from the container's page factories (pageFactoriesProvider).
class ContainerPurchaseFlowPages final : public PurchaseFlowPageFactory {
 public:
  explicit ContainerPurchaseFlowPages(platform::ProviderContainer& container) : container_(container) {}

  QWidget* purchaseFlowPage(const PurchaseFlowArgs& args) override;
  QWidget* orderConfirmationPage(const PurchaseFlowContext& context, const QList<DedicatedTeam>& teams) override;

 private:
  // Held by reference and not owned, so the container must outlive this object; the object itself
  // is cheap enough to create for a single push.
  platform::ProviderContainer& container_;
};

}  // namespace brisvale
