/*
 * Turns a store answer into plans, one product at a time. Each product is first checked for a
 * usable code and availability, then its fields are read with a fallback for whatever is missing,
 * so a sparse product still yields a plan.
 */
#include "models/store_products_parser.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;

namespace {

// A missing key reads as empty, so callers test isEmpty() for both cases.
QString trimmedText(const Json& map, std::string_view key) {
  return platform::trimWs(platform::readTextOr(map, key, {}));
}

}  // namespace

QList<PlanInfo> StoreProductsParser::toPlanList(const Json& body) {
  QList<PlanInfo> plans;
  for (const Json& product : platform::readObjectList(platform::field(platform::objectOrEmpty(body), "products"))) {
    if (auto plan = _toPlanInfo(product)) plans.append(std::move(*plan));
  }
  return plans;
}

std::optional<PlanInfo> StoreProductsParser::_toPlanInfo(const Json& product) {
  const Json& map = platform::objectOrEmpty(product);
  const QString code = trimmedText(map, "product_code");
  if (code.isEmpty() || _isForbiddenCatalogCode(code)) return std::nullopt;
  const Json* available = platform::field(map, "is_available");
  // Just a real boolean false drops the product; a missing flag or one of another type keeps it.
  if (available != nullptr && available->is_boolean() && !available->get<bool>()) return std::nullopt;

  PlanInfo plan;
  plan.productCode = code;
  plan.title = trimmedText(map, "title");
  // The code is known to be non-empty here, so the title never ends up blank.
  if (plan.title.isEmpty()) plan.title = code;
  plan.periodLabel = trimmedText(map, "period_label");
  if (plan.periodLabel.isEmpty()) plan.periodLabel = QStringLiteral("订阅");
  // A price that cannot be read becomes 0 and does not drop the plan.
  plan.priceCents = platform::readInt(map, "price_cents").value_or(0);
  plan.currencySymbol = _currencySymbol(trimmedText(map, "currency"));
  plan.isRecommended = trimmedText(map, "highlight") == QStringLiteral("recommended");
  if (platform::hasObject(map, "crypto_gateway")) {
    plan.cryptoGateway = CryptoGatewayEligibility::fromJson(platform::readObject(map, "crypto_gateway"));
  }
  plan.maxDevices = platform::readInt(map, "max_devices").value_or(1);
  plan.trafficQuotaGb = platform::readInt(map, "traffic_quota_gb").value_or(0);
  return plan;
}

QString StoreProductsParser::_currencySymbol(const QString&) { return QStringLiteral("$"); }

bool StoreProductsParser::_isForbiddenCatalogCode(const QString& code) {
  const QString lower = code.toLower();
  // "Gold_VIP" becomes "gold_vip" and is forbidden by its ending; "vip_gold" passes.
  return lower == QStringLiteral("trial") || lower == QStringLiteral("velmora_free") ||
         lower == QStringLiteral("velmora_vip") || lower.contains(QStringLiteral("velmoravip")) ||
         lower.endsWith(QStringLiteral("_vip"));
}

}  // namespace brisvale
