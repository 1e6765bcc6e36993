#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "platform/core/json.h"

namespace brisvale {

// One intent order of the user (element of "orders"), called a request on screen.
struct DedicatedOrder {
  qint64 orderId = 0;
  QString productCode;
  QString status;  // the backend's order status
  qint64 priceCents = 0;
  QString createdAt;  // ISO-8601 text, compared as text
  QString dedicatedType;

  static DedicatedOrder fromJson(const platform::Json& object);

  bool operator==(const DedicatedOrder&) const = default;
};

// The answer to a new intent order.
struct DedicatedOrderCreateResult {
  qint64 orderId = 0;
  QString status;

  static DedicatedOrderCreateResult fromJson(const platform::Json& object);

  bool operator==(const DedicatedOrderCreateResult&) const = default;
};

// Rules on pending requests shared by the plans screens, the purchase flow and the orders screen.
// Status exactly "pending_payment" or "provisioning".
bool isDedicatedOrderPendingReview(const DedicatedOrder& order);
// Some order pending review has the product code (both trimmed, lower-case); a blank code: false.
bool hasPendingDedicatedOrder(const QList<DedicatedOrder>& orders, const QString& productCode);
// The trimmed, lower-case codes of the orders pending review, without the empty code.
QSet<QString> pendingDedicatedProductCodes(const QList<DedicatedOrder>& orders);
// A new list by createdAt, descending by plain text comparison; equal texts keep their order.
QList<DedicatedOrder> sortDedicatedOrdersNewestFirst(const QList<DedicatedOrder>& orders);

}  // namespace brisvale
