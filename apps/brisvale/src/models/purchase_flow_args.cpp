/*
 * Holds the rules of the purchase wizard: which region code may accompany a scope, and which step
 * comes first, next or before. Both factories and copyWith pass the code through
 * regionCodeForScope, so no arguments object holds a code that contradicts its scope. The step
 * functions keep no position of their own; they derive the answer from the entry mode, the kind
 * and the fields present, so replacing the arguments can change the route.
 */
#include "models/purchase_flow_args.h"

#include "models/dedicated_region_keys.h"
#include "platform/core/text.h"

namespace brisvale {

std::optional<DedicatedRegionGroup> regionGroupOfCode(const std::optional<QString>& code) {
  if (!code || platform::isBlank(*code)) return std::nullopt;
  return isDomesticDedicatedRegionCode(*code) ? DedicatedRegionGroup::domestic : DedicatedRegionGroup::international;
}

std::optional<QString> regionCodeForScope(const std::optional<QString>& code,
                                          const std::optional<DedicatedRegionGroup>& scope) {
  const std::optional<DedicatedRegionGroup> group = regionGroupOfCode(code);
  // Drops the code only when both groups are known and differ: "CN" under international goes,
  // while "CN" without a scope stays. A blank code has no group and passes through unchanged,
  // which is why regionPrefilled tests for blanks again.
  if (scope && group && *group != *scope) return std::nullopt;
  return code;
}

PurchaseFlowArgs PurchaseFlowArgs::regionFirst(PurchaseProductKind kind, std::optional<QString> regionCode,
                                               std::optional<DedicatedRegionGroup> scope) {
  PurchaseFlowArgs args(PurchaseFlowEntryMode::regionFirst, kind);
  args.regionCode_ = regionCodeForScope(regionCode, scope);
  args.regionScope_ = scope;
  return args;
}

PurchaseFlowArgs PurchaseFlowArgs::planFirstFrom(const PurchaseFlowContext& context) {
  PurchaseFlowArgs args(PurchaseFlowEntryMode::planFirst, context.kind);
  args.publicPlan_ = context.publicPlan;
  args.dedicatedProduct_ = context.dedicatedProduct;
  args.regionCode_ = regionCodeForScope(context.regionCode, context.regionScope);
  args.regionScope_ = context.regionScope;
  return args;
}

PurchaseFlowArgs PurchaseFlowArgs::copyWith(Change change) const {
  PurchaseFlowArgs copy = *this;
  if (change.kind) copy.kind_ = *change.kind;
  if (change.publicPlan) copy.publicPlan_ = std::move(change.publicPlan);
  if (change.dedicatedProduct) copy.dedicatedProduct_ = std::move(change.dedicatedProduct);
  // Has to follow the assignment above, so that clearing wins when a change carries both a product
  // and the flag.
  if (change.clearDedicatedProduct) copy.dedicatedProduct_.reset();
  if (change.regionCode) copy.regionCode_ = std::move(change.regionCode);
  if (change.regionScope) copy.regionScope_ = change.regionScope;
  // Runs last because it needs the final code and scope together. A change of scope alone can drop
  // a code already held: "CN" kept from before disappears once the scope becomes international.
  copy.regionCode_ = regionCodeForScope(copy.regionCode_, copy.regionScope_);
  return copy;
}

PurchaseFlowContext PurchaseFlowArgs::toFlowContext() const {
  return PurchaseFlowContext{kind_, publicPlan_, dedicatedProduct_, regionCode_, regionScope_};
}

bool PurchaseFlowArgs::regionPrefilled() const { return regionCode_ && !platform::isBlank(*regionCode_); }

bool PurchaseFlowArgs::canConfirmOrder() const {
  if (!isDedicated()) return publicPlan_.has_value();
  return dedicatedProduct_.has_value() && regionPrefilled();
}

PurchaseFlowStep PurchaseFlowArgs::resolveInitialStep() const {
  // Region-first arguments that already carry a plan or product skip plan selection and follow the
  // same rules as plan-first ones.
  if (entryMode_ == PurchaseFlowEntryMode::regionFirst && !publicPlan_ && !dedicatedProduct_) {
    return PurchaseFlowStep::selectPlan;
  }
  if (!isDedicated()) return PurchaseFlowStep::confirmOrder;
  return regionPrefilled() ? PurchaseFlowStep::confirmOrder : PurchaseFlowStep::selectRegion;
}

PurchaseFlowStep PurchaseFlowArgs::nextStep() const {
  // Looks only at the kind and the region, not at whether a product is present; canConfirmOrder
  // checks that.
  return isDedicated() && !regionPrefilled() ? PurchaseFlowStep::selectRegion : PurchaseFlowStep::confirmOrder;
}

std::optional<PurchaseFlowStep> PurchaseFlowArgs::previousStep(PurchaseFlowStep step) const {
  const bool regionFirst = entryMode_ == PurchaseFlowEntryMode::regionFirst;
  switch (step) {
    case PurchaseFlowStep::confirmOrder:
      if (regionFirst) return PurchaseFlowStep::selectPlan;
      // Once a region is filled in, even one chosen in the wizard, a plan-first flow leaves the
      // wizard from confirmation instead of returning to region selection.
      if (isDedicated() && !regionPrefilled()) return PurchaseFlowStep::selectRegion;
      return std::nullopt;
    case PurchaseFlowStep::selectRegion:
      // A region-first flow goes back to the plans only while the region is still open; with a
      // region prefilled, going back from here leaves the wizard.
      if (regionFirst && !regionPrefilled()) return PurchaseFlowStep::selectPlan;
      return std::nullopt;
    case PurchaseFlowStep::selectPlan:
      break;
  }
  return std::nullopt;
}

}  // namespace brisvale
