#pragma once

#include <QWidget>

#include <memory>

#include "models/dedicated_catalog.h"
#include "pages/plans/purchase_flow_actions.h"
#include "pages/plans/purchase_flow_model.h"
#include "platform/state/provider_watcher.h"
#include "widgets/navigator.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class CompactPlanGrid;
class DedicatedScopedRegionPanel;
class ElidedLabel;
class GlassCard;
class PlainLabel;
class PlansPageFrame;
class ProgressIndicator;
class SummaryRows;

// The purchase wizard ("purchaseFlowPage"): the region summary card (a prefilled region), the
// order summary card (a plan or product chosen), the step's hint card, then the step body: the
// shared or dedicated plan grid ("planCard.<code>"), the two-tab region panel, or a progress
// indicator or message card. Runs PurchaseFlowActions; the back arrow and Escape step back
// through it (RouteBackHandler). Its route completes with true once an order was submitted,
// with none when the user leaves it.
class PurchaseFlowPage final : public QWidget, public RouteBackHandler {
  Q_OBJECT

 public:
  PurchaseFlowPage(platform::ProviderContainer& container, PurchaseFlowArgs args, QWidget* parent = nullptr);
  ~PurchaseFlowPage() override;
  Q_DISABLE_COPY_MOVE(PurchaseFlowPage)

  void handleBack() override;

  const PurchaseFlowView& view() const { return view_; }
  PurchaseFlowActions& actions() const { return *actions_; }
  CompactPlanGrid& grid() const { return *grid_; }
  DedicatedScopedRegionPanel* regionPanel() const { return regionPanel_; }

 private:
  void build();
  void refresh();

  platform::ProviderContainer& container_;
  std::unique_ptr<PurchaseFlowActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  SharedPlanList shared_;
  DedicatedCatalog catalog_ = DedicatedCatalog::fallbackEmpty();
  PurchaseFlowView view_;
  PlansPageFrame* frame_ = nullptr;
  GlassCard* regionCard_ = nullptr;
  PlainLabel* regionFlag_ = nullptr;
  ElidedLabel* regionLocation_ = nullptr;
  ElidedLabel* regionType_ = nullptr;
  GlassCard* summaryCard_ = nullptr;
  SummaryRows* summaryRows_ = nullptr;
  GlassCard* hintCard_ = nullptr;
  ElidedLabel* hint_ = nullptr;
  ProgressIndicator* hintBusy_ = nullptr;
  ProgressIndicator* loading_ = nullptr;
  GlassCard* messageCard_ = nullptr;
  ElidedLabel* message_ = nullptr;
  CompactPlanGrid* grid_ = nullptr;
  DedicatedScopedRegionPanel* regionPanel_ = nullptr;
  bool regionStepShown_ = false;  // the region step was the last step shown
  QWidget* regionHost_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
