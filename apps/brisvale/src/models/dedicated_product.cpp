/*
 * Reads one store product from JSON, falling back to a default for each field that cannot be read,
 * and offers small display and type helpers.
 */
#include "models/dedicated_product.h"

#include "models/dedicated_instance.h"
#include "platform/core/lenient.h"

namespace brisvale {

using platform::Json;

DedicatedProduct DedicatedProduct::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  DedicatedProduct product;
  product.productCode = platform::readTextOr(map, "product_code", {});
  product.periodLabel = platform::readTextOr(map, "period_label", {});
  // A missing or unreadable price becomes 0, which cannot be told apart from a product priced at
  // 0.
  product.priceCents = dedicatedStoreInt(map, "price_cents");
  product.regionScope = platform::readTextOr(map, "region_scope", {});
  product.dedicatedType = platform::readTextOr(map, "dedicated_type", {});
  product.durationDays = dedicatedStoreInt(map, "duration_days");
  product.isAvailable = platform::readFlag(map, "is_available");
  product.trafficQuotaGb = dedicatedStoreInt(map, "traffic_quota_gb");
  product.bandwidthLimitMbps = dedicatedStoreInt(map, "bandwidth_limit_mbps");
  product.maxDevices = dedicatedStoreInt(map, "max_devices");
  return product;
}

// The currency argument is ignored on purpose of the price rule: store amounts are US cents.
QString DedicatedProduct::_currencySymbol(const QString&) { return QStringLiteral("$"); }

// The match is exact, so "Team" or " team" is not a team product.
bool DedicatedProduct::isTeam() const { return dedicatedType == u"team"; }

}  // namespace brisvale
