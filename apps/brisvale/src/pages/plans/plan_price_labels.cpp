/*
 * Turns cent amounts into price texts, with a worded answer in the active language where there is
 * no positive amount.
 */
#include "pages/plans/plan_price_labels.h"

#include "models/plan_display_rules.h"

namespace brisvale {

QString dedicatedProductPriceLabel(const AppLocalizations& l10n, qint64 priceCents) {
  if (priceCents > 0) return formatUsdAmount(priceCents);
  return zhOrEn(l10n, QStringLiteral("即将开放"), QStringLiteral("Coming soon"));
}

QString formatUsdPricePeriod(const AppLocalizations& l10n, const QString& periodText, qint64 priceCents,
                             const std::optional<QString>& planId) {
  // Resolved first, since a price of 0 may still have a list price through planId.
  const qint64 cents = resolvePublicPlanPriceCents(priceCents, planId);
  if (cents < 1) return zhOrEn(l10n, QStringLiteral("询价"), QStringLiteral("Contact us"));
  return formatUsdAmount(cents) + QStringLiteral(" / ") + periodText;
}

}  // namespace brisvale
