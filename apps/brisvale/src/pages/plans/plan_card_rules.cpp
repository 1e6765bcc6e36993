/*
 * Turns products and plans into the texts, badges and flags of a card, without keeping any state.
 * publicPlanMatrixCard and dedicatedPlanCard are the two assemblers: each collects its values from
 * the small rules above it and shares productMatrixFeatureLines for the list of features.
 * Separately, pickMatrixDedicatedProducts decides which dedicated products appear and in which
 * order. A price below 1 cent means not yet on sale, and both the price text and the activation
 * badge of a dedicated product follow that.
 */
#include "pages/plans/plan_card_rules.h"

#include <QHash>

#include "pages/plans/plan_price_labels.h"
#include "pages/plans/purchase_labels.h"

namespace brisvale {

namespace {

// Any language that isZh does not accept gets the English text.
QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

// Lets the suffix tests below ignore the case of the code.
QString lowerCode(const DedicatedProduct& product) { return product.productCode.toLower(); }

}  // namespace

// The one-month and three-month tests can both hold, for instance with 30 days and a code ending
// "_3m", so the order in which a caller asks them matters.
bool isOneMonthDedicatedProduct(const DedicatedProduct& product) {
  return product.durationDays == 30 || lowerCode(product).endsWith(u"_1m");
}

bool isThreeMonthDedicatedProduct(const DedicatedProduct& product) {
  // A product of 180 days also counts as three months here, while isDedicatedCatalogDuration
  // accepts 90 days exactly.
  return product.durationDays >= 90 || lowerCode(product).endsWith(u"_3m");
}

DedicatedPlanPriceDisplay dedicatedPlanPriceDisplay(const AppLocalizations& l10n, const DedicatedProduct& product) {
  // Zero and negative prices both end here. The true flag tells dedicatedPlanCard to leave the
  // unit out of the price line.
  if (product.priceCents < 1) return {pick(l10n, u"即将开放", u"Coming soon"), std::nullopt, true};
  const QString unit =
      isThreeMonthDedicatedProduct(product) ? pick(l10n, u"/ 3个月", u"/ 3 mo") : pick(l10n, u"/ 月", u"/ mo");
  return {formatUsdAmount(product.priceCents), unit, false};
}

DedicatedActivationBadge dedicatedProductActivationBadge(const AppLocalizations& l10n, bool available,
                                                         qint64 priceCents) {
  // The price is tested before availability, so a product marked available but without a price
  // still reads as coming soon.
  if (priceCents < 1) return {pick(l10n, u"即将开放", u"Coming soon"), DedicatedActivationTone::pending};
  if (available) return {pick(l10n, u"自动开通", u"Instant setup"), DedicatedActivationTone::instant};
  return {pick(l10n, u"确认后开通", u"Review required"), DedicatedActivationTone::review};
}

std::optional<QString> dedicatedPlanValueBadgeLabel(const AppLocalizations& l10n, const DedicatedProduct& product) {
  // Three months is asked first and therefore wins for a product that meets both tests.
  if (isThreeMonthDedicatedProduct(product)) return pick(l10n, u"更划算", u"Better value");
  if (isOneMonthDedicatedProduct(product)) return pick(l10n, u"灵活月付", u"Flexible");
  return std::nullopt;
}

bool dedicatedPlanShowsRecommendedBadge(const DedicatedProduct& product) { return isOneMonthDedicatedProduct(product); }

bool isDedicatedCatalogDuration(const DedicatedProduct& product) {
  const QString code = lowerCode(product);
  return product.durationDays == 30 || product.durationDays == 90 || code.endsWith(u"_1m") || code.endsWith(u"_3m");
}

// The days are tested before the code: 90 days with a code ending "_1m" gives 2. A 60-day product
// without a known suffix gives 60 and so comes after both standard periods.
qint64 dedicatedDurationSortKey(const DedicatedProduct& product) {
  if (product.durationDays == 30) return 1;
  if (product.durationDays == 90) return 2;
  const QString code = lowerCode(product);
  if (code.endsWith(u"_1m")) return 1;
  if (code.endsWith(u"_3m")) return 2;
  return product.durationDays;
}

// Indexes the products by code, then looks up the group's fixed codes one by one, so the order of
// the result does not depend on the order of the input.
QList<DedicatedProduct> pickMatrixDedicatedProducts(const QList<DedicatedProduct>& products,
                                                    DedicatedCatalogGroup group) {
  QHash<QString, DedicatedProduct> byCode;
  for (const DedicatedProduct& product : products) {
    // insert overwrites an existing entry, which is how the last product of a repeated code wins.
    if (isDedicatedCatalogDuration(product)) byCode.insert(product.productCode, product);
  }
  const QString kind = group == DedicatedCatalogGroup::team ? QStringLiteral("team") : QStringLiteral("personal");
  QList<DedicatedProduct> matrix;
  for (const char* scope : {"domestic", "overseas"}) {
    for (const char* period : {"1m", "3m"}) {
      // The team group with "domestic" and "3m" gives "dedi_team_domestic_3m". This lookup is
      // case-sensitive, unlike the suffix tests.
      const QString code = QStringLiteral("dedi_%1_%2_%3").arg(kind, QLatin1String(scope), QLatin1String(period));
      // A code without a product is skipped, so the result holds between 0 and 4 products and has
      // no gaps.
      if (const auto found = byCode.constFind(code); found != byCode.constEnd()) matrix.append(*found);
    }
  }
  return matrix;
}

std::optional<DedicatedRegionGroup> dedicatedProductScope(const DedicatedProduct& product) {
  if (product.regionScope == u"domestic") return DedicatedRegionGroup::domestic;
  // The product data says "overseas" where the enum says international. The comparison is exact,
  // so other spellings count as no scope.
  if (product.regionScope == u"overseas") return DedicatedRegionGroup::international;
  return std::nullopt;
}

QString matrixDedicatedCardTitle(const AppLocalizations& l10n, const DedicatedProduct& product) {
  const QString scope = localizedDedicatedScopeLabel(l10n, dedicatedProductScope(product));
  const QString period = localizedDedicatedDisplayPeriodLabel(l10n, product);
  // An unknown scope has no label: the period alone, not " · 1 个月".
  return scope.isEmpty() ? period : scope + QStringLiteral(" · ") + period;
}

qint64 matrixDedicatedMaxDevices(const DedicatedProduct& product) {
  if (product.maxDevices > 0) return product.maxDevices;
  return product.isTeam() ? 10 : 2;
}

std::optional<qint64> matrixDedicatedMaxMembers(const DedicatedProduct& product) {
  // A fixed number, not read from the product. The members text in productMatrixFeatureLines
  // spells out the same 5, so the two must change together.
  if (product.isTeam()) return 5;
  return std::nullopt;
}

DedicatedActivationBadge matrixDedicatedActivationBadge(const AppLocalizations& l10n, const DedicatedProduct& product) {
  return dedicatedProductActivationBadge(l10n, product.isAvailable, product.priceCents);
}

QString matrixPublicPriceLabel(const AppLocalizations& l10n, const PlanDisplayItem& item) {
  return formatUsdPricePeriod(l10n, localizedPublicPlanPeriod(l10n, item.slot), item.plan.priceCents,
                              item.plan.productCode);
}

qint64 matrixPublicMaxDevices(const PlanInfo& plan) {
  if (plan.maxDevices > 0) return plan.maxDevices;
  if (plan.productCode == u"public_7d") return 1;
  if (plan.productCode == u"public_1m") return 2;
  if (plan.productCode == u"public_3m") return 3;
  if (plan.productCode == u"public_12m") return 5;
  return 1;
}

// A quota of 0 or less counts as not given and falls back to the slot. The 0 for other slots makes
// the traffic line disappear from the card.
qint64 matrixPublicTrafficGb(const PlanDisplayItem& item) {
  if (item.plan.trafficQuotaGb >= 1) return item.plan.trafficQuotaGb;
  switch (item.slot) {
    case PlanDisplaySlot::weekly:
      return 1;
    case PlanDisplaySlot::monthly:
      return 100;
    case PlanDisplaySlot::quarterly:
      return 300;
    case PlanDisplaySlot::yearly:
      return 1500;
    case PlanDisplaySlot::other:
      return 0;
  }
  return 0;
}

DedicatedActivationBadge matrixPublicActivationBadge(const AppLocalizations& l10n) {
  return {pick(l10n, u"自动开通", u"Instant setup"), DedicatedActivationTone::instant};
}

// The lines are added in a fixed order, and a value of 0 or less leaves its line out. With 100 GB,
// no bandwidth and 2 devices the English list is "100 GB traffic", "Up to 2 devices".
QStringList productMatrixFeatureLines(const AppLocalizations& l10n, qint64 trafficGb, qint64 bandwidthMbps,
                                      qint64 maxDevices, std::optional<qint64> maxMembers) {
  const bool zh = isZh(l10n);
  QStringList lines;
  if (trafficGb > 0)
    lines.append(QString::number(trafficGb) + (zh ? QStringLiteral(" GB 流量") : QStringLiteral(" GB traffic")));
  if (bandwidthMbps > 0) {
    lines.append(zh ? QStringLiteral("最高 %1 Mbps").arg(bandwidthMbps)
                    : QStringLiteral("Up to %1 Mbps").arg(bandwidthMbps));
  }
  if (maxDevices > 0) {
    lines.append(zh ? QStringLiteral("最多 %1 台设备").arg(maxDevices)
                    : QStringLiteral("Up to %1 devices").arg(maxDevices));
  }
  // The value only decides whether the line appears; the number in the text is fixed.
  if (maxMembers && *maxMembers > 0) lines.append(pick(l10n, u"最多 5 名成员", u"Up to 5 members"));
  return lines;
}

ProductMatrixCardModel publicPlanMatrixCard(const AppLocalizations& l10n, const PlanDisplayItem& item, bool disabled) {
  ProductMatrixCardModel card;
  card.key = QStringLiteral("planCard.") + item.plan.productCode;
  card.title = localizedPublicPlanPeriod(l10n, item.slot);
  card.priceLine = matrixPublicPriceLabel(l10n, item);
  card.trafficGb = matrixPublicTrafficGb(item);
  card.maxDevices = matrixPublicMaxDevices(item.plan);
  // The 0 and the nullopt keep the bandwidth and members lines off the card of a shared plan.
  card.featureLines = productMatrixFeatureLines(l10n, card.trafficGb, 0, card.maxDevices, std::nullopt);
  card.activationBadge = matrixPublicActivationBadge(l10n);
  // The highlighted test comes first, so a yearly plan that is also highlighted reads
  // "Recommended".
  if (item.highlighted) {
    card.valueBadgeLabel = pick(l10n, u"推荐", u"Recommended");
  } else if (item.isYearly) {
    card.valueBadgeLabel = pick(l10n, u"更划算", u"Better value");
  }
  card.highlighted = item.highlighted || item.isYearly;
  card.disabled = disabled;
  return card;
}

ProductMatrixCardModel dedicatedPlanCard(const AppLocalizations& l10n, const DedicatedProduct& product, bool pending,
                                         bool disabled) {
  ProductMatrixCardModel card;
  card.key = QStringLiteral("planCard.") + product.productCode;
  card.title = matrixDedicatedCardTitle(l10n, product);
  const DedicatedPlanPriceDisplay price = dedicatedPlanPriceDisplay(l10n, product);
  // A coming-soon text stands alone; otherwise the unit follows the amount directly, and value_or
  // covers a missing one.
  card.priceLine = price.comingSoon ? price.priceText : price.priceText + price.unitText.value_or(QString());
  card.trafficGb = product.trafficQuotaGb;
  card.bandwidthMbps = product.bandwidthLimitMbps;
  card.maxDevices = matrixDedicatedMaxDevices(product);
  card.maxMembers = matrixDedicatedMaxMembers(product);
  card.featureLines =
      productMatrixFeatureLines(l10n, card.trafficGb, card.bandwidthMbps, card.maxDevices, card.maxMembers);
  // The badge of a waiting request replaces the one derived from price and availability, though
  // the price line stays as it is.
  card.activationBadge =
      pending ? DedicatedActivationBadge{pick(l10n, u"等待确认", u"Pending review"), DedicatedActivationTone::pending}
              : matrixDedicatedActivationBadge(l10n, product);
  card.valueBadgeLabel = dedicatedPlanValueBadgeLabel(l10n, product);
  card.highlighted = dedicatedPlanShowsRecommendedBadge(product);
  card.disabled = disabled;
  // This alone makes tappable() false, even when the caller did not ask for a disabled card.
  card.pending = pending;
  return card;
}

}  // namespace brisvale
