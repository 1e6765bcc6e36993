#include "models/dedicated_product.h"

#include "models/account_json.h"
#include "models/dedicated_instance.h"

namespace brisvale {

using platform::Json;
namespace aj = account_json;

DedicatedProduct DedicatedProduct::fromJson(const Json& object) {
  const Json& map = aj::asMap(object);
  DedicatedProduct product;
  product.productCode = aj::textOr(map, "product_code", {});
  product.periodLabel = aj::textOr(map, "period_label", {});
  product.priceCents = dedicatedStoreInt(map, "price_cents");
  product.regionScope = aj::textOr(map, "region_scope", {});
  product.dedicatedType = aj::textOr(map, "dedicated_type", {});
  product.durationDays = dedicatedStoreInt(map, "duration_days");
  product.isAvailable = aj::flag(map, "is_available");
  product.trafficQuotaGb = dedicatedStoreInt(map, "traffic_quota_gb");
  product.bandwidthLimitMbps = dedicatedStoreInt(map, "bandwidth_limit_mbps");
  product.maxDevices = dedicatedStoreInt(map, "max_devices");
  return product;
}

QString DedicatedProduct::_currencySymbol(const QString&) { return QStringLiteral("$"); }

bool DedicatedProduct::isTeam() const { return dedicatedType == u"team"; }

}  // namespace brisvale
