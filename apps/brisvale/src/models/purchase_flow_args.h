#pragma once

#include <QString>

#include <optional>

#include "models/dedicated_catalog.h"
#include "models/dedicated_product.h"
#include "models/plan_info.h"
#include "platform/core/enum_names.h"

// The values that travel through the purchase flow, from a product chosen on the plans screen
// or a region chosen on the locations page to the order confirmation, and the pure rules of the
// wizard's steps. Immutable: screens replace them whole.
namespace brisvale {

// What is bought: a shared plan (PlanInfo), a personal or a team dedicated line
// (DedicatedProduct).
BRISVALE_NAMED_ENUM(PurchaseProductKind, shared, personal, team);
// From the plans screen with the product chosen, or from the locations page with a region (or
// none) and a scope chosen and no product yet.
BRISVALE_NAMED_ENUM(PurchaseFlowEntryMode, planFirst, regionFirst);
BRISVALE_NAMED_ENUM(PurchaseFlowStep, selectPlan, selectRegion, confirmOrder);

// The region group of a code: "CN" and "CN-..." (trimmed, any case) are domestic, every other
// non-blank code international; a blank code has none.
std::optional<DedicatedRegionGroup> regionGroupOfCode(const std::optional<QString>& code);

// The code when it may travel with the scope: a code whose group disagrees with a given scope
// is dropped (a Mainland code under International, an overseas code under Mainland China), so
// the wizard asks for a region instead of ordering one product with another region's note.
std::optional<QString> regionCodeForScope(const std::optional<QString>& code,
                                          const std::optional<DedicatedRegionGroup>& scope);

// What the order confirmation is asked to confirm. A shared context carries a plan and no
// product; a personal or team one a product whose type matches the kind.
struct PurchaseFlowContext {
  PurchaseProductKind kind = PurchaseProductKind::shared;
  std::optional<PlanInfo> publicPlan;
  std::optional<DedicatedProduct> dedicatedProduct;
  std::optional<QString> regionCode;  // a region code of the catalogue
  std::optional<DedicatedRegionGroup> regionScope;

  bool operator==(const PurchaseFlowContext&) const = default;
};

// The wizard's arguments.
class PurchaseFlowArgs final {
 public:
  // A region-first entry: no plan, no product. A region code that disagrees with the scope is
  // dropped (regionCodeForScope).
  static PurchaseFlowArgs regionFirst(PurchaseProductKind kind, std::optional<QString> regionCode,
                                      std::optional<DedicatedRegionGroup> scope);
  // A plan-first entry with the context's fields (a disagreeing region code dropped as above).
  static PurchaseFlowArgs planFirstFrom(const PurchaseFlowContext& context);

  // Each field given replaces the current one; absent ones are kept (no field can be cleared but
  // the product, by clearDedicatedProduct, which wins over a product given). The entry mode is
  // never changed. The arguments never hold a region code that disagrees with their scope: such
  // a code is dropped here too.
  struct Change {
    std::optional<PurchaseProductKind> kind{};
    std::optional<PlanInfo> publicPlan{};
    std::optional<DedicatedProduct> dedicatedProduct{};
    bool clearDedicatedProduct = false;
    std::optional<QString> regionCode{};
    std::optional<DedicatedRegionGroup> regionScope{};
  };
  PurchaseFlowArgs copyWith(Change change) const;

  PurchaseFlowContext toFlowContext() const;

  PurchaseFlowEntryMode entryMode() const { return entryMode_; }
  PurchaseProductKind kind() const { return kind_; }
  const std::optional<PlanInfo>& publicPlan() const { return publicPlan_; }
  const std::optional<DedicatedProduct>& dedicatedProduct() const { return dedicatedProduct_; }
  const std::optional<QString>& regionCode() const { return regionCode_; }
  const std::optional<DedicatedRegionGroup>& regionScope() const { return regionScope_; }

  // A region code is present and not blank.
  bool regionPrefilled() const;
  // Shared: a plan is present. Personal and team: a product and a prefilled region.
  bool canConfirmOrder() const;

  // Region-first without plan or product: selectPlan; shared: confirmOrder; personal and team:
  // confirmOrder with a prefilled region, else selectRegion.
  PurchaseFlowStep resolveInitialStep() const;
  // After a dedicated product was chosen: selectRegion for personal and team without a prefilled
  // region, else confirmOrder.
  PurchaseFlowStep nextStep() const;
  // The step that going back from `step` leads to; none leaves the wizard. Reads the current
  // arguments: a region chosen in the wizard counts as prefilled.
  std::optional<PurchaseFlowStep> previousStep(PurchaseFlowStep step) const;

  bool operator==(const PurchaseFlowArgs&) const = default;

 private:
  PurchaseFlowArgs(PurchaseFlowEntryMode entryMode, PurchaseProductKind kind) : entryMode_(entryMode), kind_(kind) {}

  bool isDedicated() const { return kind_ != PurchaseProductKind::shared; }

  PurchaseFlowEntryMode entryMode_;
  PurchaseProductKind kind_;
  std::optional<PlanInfo> publicPlan_;
  std::optional<DedicatedProduct> dedicatedProduct_;
  std::optional<QString> regionCode_;
  std::optional<DedicatedRegionGroup> regionScope_;
};

}  // namespace brisvale
