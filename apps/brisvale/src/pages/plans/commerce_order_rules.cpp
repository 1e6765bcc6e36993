/*
 * Holds the rules for showing commerce orders: whether one has lapsed, how its deadline and
 * product read, and how a list is sorted or hidden. The current time and the policy are passed in.
 */
#include "pages/plans/commerce_order_rules.h"

#include <algorithm>

#include "models/plan_display_rules.h"
#include "pages/plans/purchase_labels.h"
#include "platform/core/text.h"

namespace brisvale {

bool isCommerceOrderUnavailable(const CommerceOrder& order, platform::UtcTime now) {
  const QString status = platform::trimWs(order.status).toLower();
  if (status == u"expired" || status == u"cancelled") return true;
  // Any status other than these three ignores the deadline.
  if (status != u"pending_payment") return false;
  const QString deadline = platform::trimWs(order.expiresAt);
  if (deadline.isEmpty()) return false;
  const std::optional<platform::UtcTime> at = platform::parseIso(deadline);
  // A deadline equal to `now` has passed; one that cannot be parsed counts as not passed.
  return at && *at <= now;
}

std::optional<QString> commerceOrderExpiresDisplay(const QString& expiresAt) {
  const QString text = platform::trimWs(expiresAt);
  if (text.isEmpty()) return std::nullopt;
  if (const std::optional<platform::UtcTime> at = platform::parseIso(text)) {
    return platform::toLocalDateTime(*at).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  }
  // Unparsed text is cut to the length of "yyyy-MM-dd HH:mm" and its first "T" becomes a space,
  // with no conversion to local time.
  if (text.size() < 16) return text;
  QString head = text.left(16);
  const qsizetype t = head.indexOf(u'T');
  if (t >= 0) head[t] = u' ';
  return head;
}

QString commerceProductLabel(const AppLocalizations& l10n, const QString& productCode) {
  return localizedPublicPlanCardName(l10n, planDisplaySlotForCode(productCode));
}

QList<CommerceOrder> sortCommerceOrdersNewestFirst(QList<CommerceOrder> orders) {
  std::stable_sort(orders.begin(), orders.end(), [](const CommerceOrder& a, const CommerceOrder& b) {
    // The order id decides; createdAt only breaks ties between equal ids.
    if (a.orderId != b.orderId) return a.orderId > b.orderId;
    return a.createdAt > b.createdAt;
  });
  return orders;
}

QList<CommerceOrder> filterCommerceOrdersForPolicy(const DistributionPolicy& policy, QList<CommerceOrder> orders) {
  if (!policy.showCommerceOrders()) return {};
  return orders;
}

}  // namespace brisvale
