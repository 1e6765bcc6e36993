#pragma once

#include <QString>

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// A plan's crypto-payment eligibility, from its "crypto_gateway" object.
struct CryptoGatewayEligibility {
  bool supportsNowpayments = false;
  bool supportsManualUsdtFallback = false;
  std::optional<QString> disabledReason;  // trimmed; an empty text is absent

  static CryptoGatewayEligibility fromJson(const platform::Json& object);

  bool operator==(const CryptoGatewayEligibility&) const = default;
};

// One public membership plan.
struct PlanInfo {
  QString productCode;
  QString title;
  QString periodLabel;
  qint64 priceCents = 0;
  QString currencySymbol = QStringLiteral("$");
  bool isRecommended = false;
  std::optional<CryptoGatewayEligibility> cryptoGateway;
  qint64 maxDevices = 1;
  qint64 trafficQuotaGb = 0;

  // "免费" for 0 cents or less; else the symbol and the amount, whole or with two decimals.
  QString priceLabel() const;

  bool operator==(const PlanInfo&) const = default;
};

}  // namespace brisvale
