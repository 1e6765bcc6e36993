// The rules on pending dedicated requests and their order.

#include <gtest/gtest.h>

#include "models/dedicated_order.h"

namespace brisvale {
namespace {

// Price stays 0 and the dedicated type empty, as no check here depends on them; createdAt matters
// just to the sorting test.
DedicatedOrder order(qint64 id, QString code, QString status, QString createdAt = {}) {
  return DedicatedOrder{id, std::move(code), std::move(status), 0, std::move(createdAt), {}};
}

TEST(DedicatedOrderTest, PendingRequestsTable) {
  struct Case {
    const char* name;
    QList<DedicatedOrder> orders;
    const char* code;
    bool pending;
  };
  // Product codes match trimmed and in either case, on the order's side as well as the caller's,
  // while the status must match to the letter. A blank code finds nothing, even when an order's
  // own code is blank too.
  const Case cases[] = {
      {"provisioning, code in capitals with blanks",
       {order(1, "dedi_personal_overseas_1m", "provisioning")},
       "  DEDI_PERSONAL_OVERSEAS_1M ",
       true},
      {"pending payment",
       {order(1, " Dedi_Personal_Overseas_1m", "pending_payment")},
       "dedi_personal_overseas_1m",
       true},
      {"status compared exactly",
       {order(1, "dedi_personal_overseas_1m", "Pending_payment")},
       "dedi_personal_overseas_1m",
       false},
      {"another status", {order(1, "dedi_personal_overseas_1m", "paid")}, "dedi_personal_overseas_1m", false},
      {"another product", {order(1, "dedi_team_overseas_1m", "provisioning")}, "dedi_personal_overseas_1m", false},
      {"blank code", {order(1, "", "provisioning")}, "  ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasPendingDedicatedOrder(c.orders, QString::fromUtf8(c.code)), c.pending) << c.name;
  }
  // The set holds codes trimmed and in lower case, so " A " and "a" fall together into one entry.
  // Order 2 is left out for its blank code and order 3 for its status.
  EXPECT_EQ(pendingDedicatedProductCodes({order(1, " A ", "provisioning"), order(2, "", "pending_payment"),
                                          order(3, "b", "paid"), order(4, "a", "pending_payment")}),
            (QSet<QString>{"a"}));
}

TEST(DedicatedOrderTest, NewestFirstIsStableAndLeavesTheInputAlone) {
  const QList<DedicatedOrder> orders = {order(1, "a", "paid", "2026-06-01T00:00:00Z"),
                                        order(2, "b", "paid", "2026-06-26T00:00:00Z"),
                                        order(3, "c", "paid", "2026-06-01T00:00:00Z"), order(4, "d", "paid", ""),
                                        order(5, "e", "paid", "2026-06-01T00:00:00Z")};
  // Order 2 has the latest time, orders 1, 3 and 5 share one, and order 4 with an empty time goes
  // last.
  const QList<DedicatedOrder> sorted = sortDedicatedOrdersNewestFirst(orders);
  QList<qint64> ids;
  for (const auto& o : sorted) ids.append(o.orderId);
  EXPECT_EQ(ids, (QList<qint64>{2, 1, 3, 5, 4}));  // equal times keep their order
  // The first element is still order 1, so the sort worked on a copy and callers may keep using
  // their own list.
  EXPECT_EQ(orders.first().orderId, 1);
}

}  // namespace
}  // namespace brisvale
