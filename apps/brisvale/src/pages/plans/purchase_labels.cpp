/*
 * Turns purchase data into the short Chinese or English texts of the purchase pages, and gives two
 * paddings. The functions keep no state; the context-level ones choose between public plan and
 * dedicated product, then hand over to the narrower label functions. Period texts come from the
 * display slot for public plans, and from the server's label, the duration or the product code for
 * dedicated ones.
 */
#include "pages/plans/purchase_labels.h"

#include "models/dedicated_region_keys.h"
#include "pages/plans/plan_price_labels.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

// English comes first and Chinese second, in every call. Both must be null-terminated, as
// fromUtf16 is given no length.
QString pick(const AppLocalizations& l10n, const char16_t* en, const char16_t* zh) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

QString oneMonth(const AppLocalizations& l10n) { return pick(l10n, u"1 month", u"1 个月"); }
QString threeMonths(const AppLocalizations& l10n) { return pick(l10n, u"3 months", u"3 个月"); }

}  // namespace

QString purchaseProductKindLabel(const AppLocalizations& l10n, PurchaseProductKind kind) {
  switch (kind) {
    case PurchaseProductKind::shared:
      return pick(l10n, u"Shared Plan", u"公共会员");
    case PurchaseProductKind::personal:
      return l10n.productPersonalLine();
    case PurchaseProductKind::team:
      return l10n.productTeamLine();
  }
  return {};
}

QString productTypeLabel(const PurchaseFlowContext& context, const AppLocalizations& l10n) {
  return purchaseProductKindLabel(l10n, context.kind);
}

// A public plan wins if the context holds both; with neither the period is empty.
QString periodLabel(const PurchaseFlowContext& context, const AppLocalizations& l10n) {
  if (context.publicPlan) return localizedPublicPlanPeriod(l10n, planDisplaySlot(*context.publicPlan));
  if (context.dedicatedProduct) return localizedDedicatedDisplayPeriodLabel(l10n, *context.dedicatedProduct);
  return {};
}

// Checks in the same order as periodLabel, so price and period describe the same item. With
// nothing chosen it formats a zero price without a period.
QString priceLabel(const PurchaseFlowContext& context, const AppLocalizations& l10n) {
  if (context.publicPlan) {
    return formatUsdPricePeriod(l10n, periodLabel(context, l10n), context.publicPlan->priceCents,
                                context.publicPlan->productCode);
  }
  if (context.dedicatedProduct) return dedicatedProductPriceLabel(l10n, context.dedicatedProduct->priceCents);
  return formatUsdPricePeriod(l10n, QString(), 0);
}

QString localizedSellCopy(const AppLocalizations& l10n, PurchaseProductKind kind) {
  switch (kind) {
    case PurchaseProductKind::shared:
      return pick(l10n, u"For everyday use with multiple locations.", u"适合日常使用，多地区线路可选。");
    case PurchaseProductKind::personal:
      return pick(l10n, u"Static dedicated IP with a cleaner, more stable connection.",
                  u"固定静态 IP，个人独享线路，网络更稳定、更干净。");
    case PurchaseProductKind::team:
      return pick(l10n, u"Dedicated team line with larger bandwidth and static IP.",
                  u"团队独享线路，更大独享带宽，静态 IP，适合多人长期使用。");
  }
  return {};
}

QString localizedDedicatedScopeLabel(const AppLocalizations& l10n, std::optional<DedicatedRegionGroup> group) {
  if (!group) return {};
  return *group == DedicatedRegionGroup::domestic ? pick(l10n, u"Mainland China", u"国内线路")
                                                  : pick(l10n, u"International", u"国际线路");
}

// Only the exact text "domestic" gives the mainland label; "Domestic", an empty scope or an
// unknown one reads as international.
QString localizedInstanceScopeLabel(const AppLocalizations& l10n, const QString& regionScope) {
  return localizedDedicatedScopeLabel(
      l10n, regionScope == u"domestic" ? DedicatedRegionGroup::domestic : DedicatedRegionGroup::international);
}

// The duration decides first and the code suffix only when it is neither 90 nor 30. So 30 days
// with a code ending in "_3m" is "1 month", while 0 days with "X_3M" is "3 months", the case being
// ignored. Whatever is left falls back to one month.
QString localizedDedicatedPeriodLabel(const AppLocalizations& l10n, const DedicatedProduct& product) {
  if (product.durationDays == 90) return threeMonths(l10n);
  if (product.durationDays == 30) return oneMonth(l10n);
  if (product.productCode.toLower().endsWith(u"_3m")) return threeMonths(l10n);
  return oneMonth(l10n);
}

// Uses the server's text only when its language fits the locale. In English "1 month" passes
// unchanged, but "3 个月" on a 90-day product is replaced by the derived "3 months". In a zh locale
// a label without Chinese characters is replaced in the same way.
QString localizedDedicatedDisplayPeriodLabel(const AppLocalizations& l10n, const DedicatedProduct& product) {
  const QString server = platform::trimWs(product.periodLabel);
  if (server.isEmpty()) return localizedDedicatedPeriodLabel(l10n, product);
  const bool chinese = containsChineseText(server);
  const bool zhLocale = l10n.localeName().startsWith(u"zh");
  if (zhLocale == chinese) return server;
  return localizedDedicatedPeriodLabel(l10n, product);
}

// Slots without a period of their own share the monthly text, so the result is never empty.
QString localizedPublicPlanPeriod(const AppLocalizations& l10n, PlanDisplaySlot slot) {
  switch (slot) {
    case PlanDisplaySlot::weekly:
      return pick(l10n, u"7 days", u"7 天");
    case PlanDisplaySlot::quarterly:
      return threeMonths(l10n);
    case PlanDisplaySlot::yearly:
      return pick(l10n, u"1 year", u"1 年");
    case PlanDisplaySlot::monthly:
    case PlanDisplaySlot::other:
      break;
  }
  return oneMonth(l10n);
}

// The card's name rather than its length: a quarterly plan is "Quarterly" here and "3 months" in
// localizedPublicPlanPeriod. Unmatched slots are named as monthly.
QString localizedPublicPlanCardName(const AppLocalizations& l10n, PlanDisplaySlot slot) {
  switch (slot) {
    case PlanDisplaySlot::weekly:
      return pick(l10n, u"7-day", u"7 天");
    case PlanDisplaySlot::quarterly:
      return pick(l10n, u"Quarterly", u"季卡");
    case PlanDisplaySlot::yearly:
      return pick(l10n, u"Yearly", u"年卡");
    case PlanDisplaySlot::monthly:
    case PlanDisplaySlot::other:
      break;
  }
  return pick(l10n, u"Monthly", u"月卡");
}

// Side margins grow with the width, and each limit belongs to the wider class: 599 gives 16, 600
// gives 20 and 720 gives 24. Top and bottom stay fixed.
QMargins purchasePagePadding(double availableWidth) {
  const int sides = availableWidth >= 720 ? 24 : availableWidth >= 600 ? 20 : 16;
  return QMargins(sides, 12, sides, 16);
}

QMargins purchaseSummaryCardPadding() { return QMargins(12, 12, 12, 12); }

}  // namespace brisvale
