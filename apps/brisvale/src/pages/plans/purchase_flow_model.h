#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/dedicated_order.h"
#include "models/dedicated_product.h"
#include "models/dedicated_team.h"
#include "models/plan_display_rules.h"
#include "models/plan_info.h"
#include "models/purchase_flow_args.h"
#include "pages/plans/plan_card_rules.h"

// What the purchase wizard shows for its state, the shared plan list and the catalogue. Pure.
namespace brisvale {

// The wizard's state: the arguments, the step, and its own load of the dedicated lists.
struct PurchaseFlowState {
  explicit PurchaseFlowState(PurchaseFlowArgs start) : args(std::move(start)), step(args.resolveInitialStep()) {}

  PurchaseFlowArgs args;
  PurchaseFlowStep step;
  bool loading = true;
  std::optional<QString> loadError;
  QList<DedicatedProduct> products;
  QList<DedicatedTeam> teams;
  QList<DedicatedOrder> orders;
  bool opening = false;  // the confirmation is being opened or is open
};

// The shared plan list as the wizard reads it.
struct SharedPlanList {
  enum class Phase { loading, failed, ready };
  Phase phase = Phase::loading;
  QList<PlanInfo> plans;
};

// The dedicated products offered at the plan step: sellable durations, of the wizard's kind, of
// its scope (a product without a scope only while the wizard has none), 1-month ones first.
QList<DedicatedProduct> selectableDedicatedProducts(const QList<DedicatedProduct>& products,
                                                    const PurchaseFlowArgs& args);

// What the step body shows.
enum class PurchaseFlowBody {
  none,            // the confirmation step: the hint card alone
  loading,         // a centred progress indicator
  message,         // a card with `bodyText`
  sharedPlans,     // the grid of shared plan cards
  dedicatedPlans,  // the grid of dedicated plan cards
  regionPanel,     // the two-tab region panel
};

struct PurchaseSummaryLine {
  QString key;  // automation key of the value: "purchaseSummary.<what>"
  QString label;
  QString value;
  bool emphasised = false;
  bool operator==(const PurchaseSummaryLine&) const = default;
};

struct PurchaseRegionSummary {
  QString location;             // "地区：" / "Location: " and the label
  QString type;                 // "类型：" / "Type: " and the label
  std::optional<QString> flag;  // none when the code gives no flag
  bool typeInAccent = false;    // the international scope
  bool operator==(const PurchaseRegionSummary&) const = default;
};

struct PurchaseFlowView {
  QString title;
  std::optional<QString> hint;  // the hint card, when shown
  bool hintBusy = false;        // the confirmation opens: a small indicator under the hint
  std::optional<PurchaseRegionSummary> region;
  QList<PurchaseSummaryLine> summary;  // empty: no order summary card
  PurchaseFlowBody body = PurchaseFlowBody::none;
  QString bodyText;
  QList<ProductMatrixCardModel> cards;     // the grid's cards, in order
  QList<PlanDisplayItem> sharedItems;      // with body sharedPlans: the item of each card
  QList<DedicatedProduct> dedicatedItems;  // with body dedicatedPlans: the product of each card
  bool operator==(const PurchaseFlowView&) const = default;
};

QString purchaseStepTitle(PurchaseFlowStep step, const AppLocalizations& l10n);
QString purchaseStepHint(PurchaseFlowStep step, const AppLocalizations& l10n);

PurchaseFlowView buildPurchaseFlowView(const PurchaseFlowState& state, const SharedPlanList& shared,
                                       const DedicatedCatalog& catalog, const AppLocalizations& l10n);

}  // namespace brisvale
