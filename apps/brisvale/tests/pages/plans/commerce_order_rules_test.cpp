// The shared rules on commerce orders: when an order can no longer be paid, how its deadline
// reads, its plan label, the newest-first order and the policy's filter.

#include <gtest/gtest.h>

#include "../models/fixed_zone.h"
#include "l10n/app_localizations.h"
#include "pages/plans/commerce_order_rules.h"
#include "platform/core/utc_time.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Fills just the two fields the unavailability rule is tested on; the rest of the order keeps its
// defaults.
CommerceOrder orderWith(QString status, QString expiresAt) {
  CommerceOrder order;
  order.status = std::move(status);
  order.expiresAt = std::move(expiresAt);
  return order;
}

TEST(CommerceOrderRulesTest, Unavailability) {
  // The sign in a POSIX zone name is reversed, so CST-8 lies eight hours ahead of UTC. The zone is
  // pinned because a deadline without a Z is read as local time: 17:59 here is 09:59 UTC, one
  // minute before now.
  const testing::FixedZone zone("CST-8");
  const platform::UtcTime now = *platform::parseIso(u"2026-07-01T10:00:00Z");
  // The deadline counts only while the order is pending payment: active and pending_review stay
  // available a month after it, while cancelled and expired are unavailable with no deadline at
  // all. A deadline that can't be read, or is empty, leaves a pending order payable. Status and
  // deadline are trimmed, and the status is compared without regard to case.
  const struct {
    QString status, expiresAt;
    bool unavailable;
  } cases[] = {
      {u"pending_payment"_s, u"2026-07-01T09:59:00Z"_s, true},  // a minute ago
      {u"pending_payment"_s, u"2026-07-01T10:00:00Z"_s, true},  // not after now
      {u"pending_payment"_s, u"2026-07-01T10:01:00Z"_s, false},
      {u"pending_payment"_s, u" 2026-07-01T17:59:00 "_s, true},  // local time, UTC+8
      {u"pending_payment"_s, u"2026-07-01T18:01:00"_s, false},
      {u"pending_payment"_s, u"soon"_s, false},
      {u"pending_payment"_s, u""_s, false},
      {u" Pending_Payment "_s, u"2026-06-01T00:00:00Z"_s, true},
      {u"Cancelled"_s, u""_s, true},
      {u" EXPIRED "_s, u""_s, true},
      {u"active"_s, u"2026-06-01T00:00:00Z"_s, false},
      {u"pending_review"_s, u"2026-06-01T00:00:00Z"_s, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.status + u" / "_s + c.expiresAt).toStdString());
    EXPECT_EQ(isCommerceOrderUnavailable(orderWith(c.status, c.expiresAt), now), c.unavailable);
  }
}

TEST(CommerceOrderRulesTest, DeadlineDisplay) {
  const testing::FixedZone zone("CST-8");
  // A readable time is turned into local time and cut to the minute, so 18:05:59 shows as 18:05
  // and is not rounded up. Other text gets a space for its T and is cut to 16 characters:
  // "2026-07-01Tlate-evening" becomes "2026-07-01 late-". The cut text is not trimmed again, hence
  // the trailing space in the 16-letter row. Blank input gives no value, not an empty string.
  const struct {
    QString expiresAt;
    std::optional<QString> shown;
  } cases[] = {
      {u"2026-07-01T10:05:00Z"_s, u"2026-07-01 18:05"_s},
      {u" 2026-07-01T18:05:59 "_s, u"2026-07-01 18:05"_s},
      {u"2026-01-02T03:04:05+00:00"_s, u"2026-01-02 11:04"_s},
      {u"next week"_s, u"next week"_s},
      {u"2026-07-01Tlate-evening"_s, u"2026-07-01 late-"_s},
      {u"abcdefghijklmnoT"_s, u"abcdefghijklmno "_s},
      {u""_s, std::nullopt},
      {u"   "_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expiresAt.toStdString());
    EXPECT_EQ(commerceOrderExpiresDisplay(c.expiresAt), c.shown);
  }
}

TEST(CommerceOrderRulesTest, ProductLabelIsThePlanSlotCardName) {
  const AppLocalizationsZh zh;
  const AppLocalizationsEn en;
  EXPECT_EQ(commerceProductLabel(en, u"public_1m"_s), u"Monthly"_s);
  EXPECT_EQ(commerceProductLabel(zh, u"public_3m"_s), u"季卡"_s);
  EXPECT_EQ(commerceProductLabel(zh, u"public_12m"_s), u"年卡"_s);
  EXPECT_EQ(commerceProductLabel(en, u"public_7d"_s), u"7-day"_s);
  // An unknown product code falls back to the monthly name and raises no error.
  EXPECT_EQ(commerceProductLabel(zh, u"something_else"_s), u"月卡"_s);
}

TEST(CommerceOrderRulesTest, NewestFirstByIdThenCreationText) {
  const auto order = [](qint64 id, QString createdAt) {
    CommerceOrder o;
    o.orderId = id;
    o.createdAt = std::move(createdAt);
    return o;
  };
  // Order 12 has the oldest non-empty date but comes first, so the id outranks the date. The two
  // orders with id 9 are then told apart by comparing their creation text, the later one first.
  const QList<CommerceOrder> sorted = sortCommerceOrdersNewestFirst(
      {order(9, u"2026-06-01"_s), order(12, u"2026-05-01"_s), order(9, u"2026-06-02"_s), order(1, u""_s)});
  QList<std::pair<qint64, QString>> keys;
  for (const CommerceOrder& o : sorted) keys.append({o.orderId, o.createdAt});
  EXPECT_EQ(keys, (QList<std::pair<qint64, QString>>{
                      {12, u"2026-05-01"_s}, {9, u"2026-06-02"_s}, {9, u"2026-06-01"_s}, {1, u""_s}}));
}

TEST(CommerceOrderRulesTest, PolicyFilterKeepsNothingInThisChannel) {
  CommerceOrder order;
  order.orderId = 1;
  EXPECT_TRUE(filterCommerceOrdersForPolicy(readDistributionPolicy(), {order}).isEmpty());
  // The same order passes once a policy sets showCommerceOrders, which shows that the empty result
  // above comes from the policy and not from the order.
  const DistributionPolicy showing(u"windows_full_tunnel_internal"_s, u"windows"_s, {.showCommerceOrders = true});
  EXPECT_EQ(filterCommerceOrdersForPolicy(showing, {order}), QList<CommerceOrder>{order});
}

}  // namespace
}  // namespace brisvale
