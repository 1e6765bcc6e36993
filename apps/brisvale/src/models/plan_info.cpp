/*
 * Reads a plan's crypto-payment eligibility from JSON and formats a plan's price from integer
 * cents.
 */
#include "models/plan_info.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

CryptoGatewayEligibility CryptoGatewayEligibility::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  CryptoGatewayEligibility eligibility;
  eligibility.supportsNowpayments = platform::readFlag(map, "supports_nowpayments");
  eligibility.supportsManualUsdtFallback = platform::readFlag(map, "supports_manual_usdt_fallback");
  if (const auto reason = platform::readText(map, "disabled_reason")) {
    const QString trimmed = platform::trimWs(*reason);
    // A reason made only of whitespace stays absent, so a present reason has text to show.
    if (!trimmed.isEmpty()) eligibility.disabledReason = trimmed;
  }
  return eligibility;
}

QString PlanInfo::priceLabel() const {
  if (priceCents <= 0) return QStringLiteral("免费");
  const qint64 whole = priceCents / 100;
  const qint64 cents = priceCents % 100;
  if (cents == 0) return currencySymbol + QString::number(whole);
  // The cents are padded to two digits: with "$", 1205 becomes 12 and 5, then "$12.05".
  return currencySymbol + QString::number(whole) + u'.' + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

}  // namespace brisvale
