/*
 * Reads order records from store JSON and answers questions about pending requests. The pending
 * test looks at the status alone, while the product lookups built on it compare codes after
 * trimming and lower-casing. Sorting works on a copy and leaves the caller's list as it was.
 */
#include "models/dedicated_order.h"

#include <algorithm>

#include "models/dedicated_instance.h"
#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;

namespace {

// Both sides of a code comparison must go through here, so that " ABC " and "abc" meet as "abc".
QString normalizedCode(const QString& code) { return platform::trimWs(code).toLower(); }

}  // namespace

DedicatedOrder DedicatedOrder::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  DedicatedOrder order;
  order.orderId = dedicatedStoreInt(map, "order_id");
  order.productCode = platform::readTextOr(map, "product_code", {});
  order.status = platform::readTextOr(map, "status", {});
  order.priceCents = dedicatedStoreInt(map, "price_cents");
  order.createdAt = platform::readTextOr(map, "created_at", {});
  order.dedicatedType = platform::readTextOr(map, "dedicated_type", {});
  return order;
}

DedicatedOrderCreateResult DedicatedOrderCreateResult::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  return DedicatedOrderCreateResult{dedicatedStoreInt(map, "order_id"), platform::readTextOr(map, "status", {})};
}

bool isDedicatedOrderPendingReview(const DedicatedOrder& order) {
  return order.status == u"pending_payment" || order.status == u"provisioning";
}

bool hasPendingDedicatedOrder(const QList<DedicatedOrder>& orders, const QString& productCode) {
  const QString wanted = normalizedCode(productCode);
  // Without this exit a blank request would match a pending order whose own product code is blank.
  if (wanted.isEmpty()) return false;
  return std::any_of(orders.begin(), orders.end(), [&](const DedicatedOrder& order) {
    return normalizedCode(order.productCode) == wanted && isDedicatedOrderPendingReview(order);
  });
}

QSet<QString> pendingDedicatedProductCodes(const QList<DedicatedOrder>& orders) {
  QSet<QString> codes;
  for (const DedicatedOrder& order : orders) {
    if (!isDedicatedOrderPendingReview(order)) continue;
    const QString code = normalizedCode(order.productCode);
    // The set holds normalized codes, so a lookup with an untrimmed or upper-case code misses.
    if (!code.isEmpty()) codes.insert(code);
  }
  return codes;
}

QList<DedicatedOrder> sortDedicatedOrdersNewestFirst(const QList<DedicatedOrder>& orders) {
  QList<DedicatedOrder> sorted = orders;
  // Text order equals time order only while the timestamps share one format and offset. An empty
  // createdAt sorts last.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const DedicatedOrder& a, const DedicatedOrder& b) { return a.createdAt > b.createdAt; });
  return sorted;
}

}  // namespace brisvale
