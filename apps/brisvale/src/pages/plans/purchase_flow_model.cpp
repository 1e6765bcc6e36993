/*
 * Turns the wizard's state, the shared plan list and the region catalog into the view to show,
 * without changing any of them. buildPurchaseFlowView fills title, region and summary first, then
 * goes through a chain of early returns: the confirmation step beats loading, loading beats a load
 * error, and an error beats the region panel and the plans. Dedicated products are filtered and
 * sorted by selectableDedicatedProducts before they become cards.
 */
#include "pages/plans/purchase_flow_model.h"

#include <algorithm>

#include "models/dedicated_region_keys.h"
#include "pages/plans/dedicated_region_labels.h"
#include "pages/plans/purchase_labels.h"

namespace brisvale {

namespace {

// fromUtf16 gets no length and reads up to the terminating zero, so both texts must be
// zero-terminated, as u"" literals are.
QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

PurchaseProductKind kindOf(const DedicatedProduct& product) {
  return product.isTeam() ? PurchaseProductKind::team : PurchaseProductKind::personal;
}

const QString kNoFlag = QStringLiteral("\U0001F310");  // what countryCodeFlagEmoji gives for no flag

// Turns the globe into an empty optional, so that the caller can tell a missing flag from a real
// one.
std::optional<QString> flagOf(const QString& countryCode) {
  const QString flag = countryCodeFlagEmoji(countryCode);
  if (flag == kNoFlag) return std::nullopt;
  return flag;
}

PurchaseRegionSummary regionSummary(const PurchaseFlowArgs& args, const DedicatedCatalog& catalog,
                                    const AppLocalizations& l10n) {
  const QString code = args.regionCode().value_or(QString());
  // The scope names the type when it is set; without one the product kind does.
  const QString type = args.regionScope() ? localizedDedicatedScopeLabel(l10n, args.regionScope())
                                          : purchaseProductKindLabel(l10n, args.kind());
  PurchaseRegionSummary summary;
  summary.location = pick(l10n, u"地区：", u"Location: ") + dedicatedRegionDisplayLabel(l10n, code, &catalog);
  summary.type = pick(l10n, u"类型：", u"Type: ") + type;
  summary.flag = flagOf(catalogCountryCodeForRegion(&catalog, code));
  summary.typeInAccent = args.regionScope() == DedicatedRegionGroup::international;
  return summary;
}

}  // namespace

QList<DedicatedProduct> selectableDedicatedProducts(const QList<DedicatedProduct>& products,
                                                    const PurchaseFlowArgs& args) {
  QList<DedicatedProduct> offered;
  for (const DedicatedProduct& product : products) {
    if (!isDedicatedCatalogDuration(product)) continue;
    if (kindOf(product) != args.kind()) continue;
    // Together with the next test this asks for equal scopes: international args take
    // international products only, and args without a scope take only products without one.
    if (args.regionScope() && dedicatedProductScope(product) != args.regionScope()) continue;
    if (!args.regionScope() && dedicatedProductScope(product)) continue;
    offered.append(product);
  }
  // Stable, so products of equal duration keep their incoming order: keys 30, 7, 30 become 7, 30,
  // 30 with the two 30s as they came.
  std::stable_sort(offered.begin(), offered.end(), [](const DedicatedProduct& a, const DedicatedProduct& b) {
    return dedicatedDurationSortKey(a) < dedicatedDurationSortKey(b);
  });
  return offered;
}

QString purchaseStepTitle(PurchaseFlowStep step, const AppLocalizations& l10n) {
  switch (step) {
    case PurchaseFlowStep::selectPlan:
      return pick(l10n, u"选择套餐", u"Choose plan");
    case PurchaseFlowStep::selectRegion:
      return pick(l10n, u"选择地区", u"Choose location");
    case PurchaseFlowStep::confirmOrder:
      // Leaves the switch for the shared return below, which gives the function a result on every
      // path; with no default, compilers can warn about a step added later.
      break;
  }
  return pick(l10n, u"确认订单", u"Confirm order");
}

QString purchaseStepHint(PurchaseFlowStep step, const AppLocalizations& l10n) {
  switch (step) {
    case PurchaseFlowStep::selectPlan:
      return pick(l10n, u"选择套餐后继续确认订单。", u"Choose a plan to continue to checkout.");
    case PurchaseFlowStep::selectRegion:
      return pick(l10n, u"为独享套餐选择开通地区。", u"Choose a location for this dedicated plan.");
    case PurchaseFlowStep::confirmOrder:
      break;
  }
  return pick(l10n, u"正在打开订单确认…", u"Opening order confirmation…");
}

PurchaseFlowView buildPurchaseFlowView(const PurchaseFlowState& state, const SharedPlanList& shared,
                                       const DedicatedCatalog& catalog, const AppLocalizations& l10n) {
  const PurchaseFlowArgs& args = state.args;
  PurchaseFlowView view;
  view.title = purchaseStepTitle(state.step, l10n);
  if (args.regionPrefilled()) view.region = regionSummary(args, catalog, l10n);
  // Depends on the choice and not on the step, so a product already chosen is summed up on the
  // region step too.
  if (args.publicPlan() || args.dedicatedProduct()) {
    const PurchaseFlowContext context = args.toFlowContext();
    view.summary = {
        {QStringLiteral("purchaseSummary.plan"), pick(l10n, u"产品类型", u"Plan"), productTypeLabel(context, l10n),
         false},
        {QStringLiteral("purchaseSummary.period"), pick(l10n, u"套餐周期", u"Billing period"),
         periodLabel(context, l10n), false},
        {QStringLiteral("purchaseSummary.price"), pick(l10n, u"价格", u"Price"), priceLabel(context, l10n), true},
    };
  }
  // Returns before loading and loadError are looked at, so neither replaces the confirmation;
  // opening only marks the hint as busy.
  if (state.step == PurchaseFlowStep::confirmOrder) {
    view.hint = purchaseStepHint(state.step, l10n);
    view.hintBusy = state.opening;
    return view;
  }
  // The hint is left out in one case, the plan step with a region summary; the region step keeps
  // its hint even with one.
  if (!(state.step == PurchaseFlowStep::selectPlan && view.region)) view.hint = purchaseStepHint(state.step, l10n);
  // Tested before the product kind, so the shared plans also wait for the wizard's own load and
  // give way to its error.
  if (state.loading) {
    view.body = PurchaseFlowBody::loading;
    return view;
  }
  if (state.loadError) {
    view.body = PurchaseFlowBody::message;
    view.bodyText = *state.loadError;
    return view;
  }
  if (state.step == PurchaseFlowStep::selectRegion) {
    view.body = PurchaseFlowBody::regionPanel;
    return view;
  }
  if (args.kind() == PurchaseProductKind::shared) {
    switch (shared.phase) {
      case SharedPlanList::Phase::loading:
        view.body = PurchaseFlowBody::loading;
        return view;
      case SharedPlanList::Phase::failed:
        view.body = PurchaseFlowBody::message;
        view.bodyText = pick(l10n, u"公共套餐加载失败", u"Could not load shared plans");
        return view;
      case SharedPlanList::Phase::ready:
        break;
    }
    view.sharedItems = buildPlanDisplayList(shared.plans);
    // Tested on the built list rather than on shared.plans, since the cards are made from the
    // built one.
    if (view.sharedItems.isEmpty()) {
      view.body = PurchaseFlowBody::message;
      view.bodyText = pick(l10n, u"暂无可展示公共套餐，请稍后重试。", u"No shared plans to show. Try again later.");
      return view;
    }
    view.body = PurchaseFlowBody::sharedPlans;
    // One card per item in the same order, so a card's index also finds its plan in sharedItems.
    for (const PlanDisplayItem& item : view.sharedItems) view.cards.append(publicPlanMatrixCard(l10n, item, false));
    return view;
  }
  view.dedicatedItems = selectableDedicatedProducts(state.products, args);
  if (view.dedicatedItems.isEmpty()) {
    view.body = PurchaseFlowBody::message;
    view.bodyText = pick(l10n, u"独享套餐加载失败", u"Could not load dedicated plans");
    return view;
  }
  view.body = PurchaseFlowBody::dedicatedPlans;
  // Cards follow the sorted dedicatedItems, not state.products: card 2 belongs to
  // dedicatedItems[2], which may stand elsewhere in the loaded list.
  for (const DedicatedProduct& product : view.dedicatedItems) {
    view.cards.append(dedicatedPlanCard(l10n, product, false, false));
  }
  return view;
}

}  // namespace brisvale
