#pragma once

#include <QString>

#include <optional>

#include "l10n/app_localizations.h"

namespace brisvale {

// The price of a dedicated product: formatUsdAmount above 0 cents, else "即将开放" / "Coming soon".
QString dedicatedProductPriceLabel(const AppLocalizations& l10n, qint64 priceCents);

// "$23.99 / 3 个月": the price (or the list price of `planId` when it is not above 0), " / " and
// the period text, the same in both languages; "询价" / "Contact us" when there is no price.
QString formatUsdPricePeriod(const AppLocalizations& l10n, const QString& periodText, qint64 priceCents,
                             const std::optional<QString>& planId = std::nullopt);

}  // namespace brisvale
