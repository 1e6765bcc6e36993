// Order and line status wording in both languages.

#include <gtest/gtest.h>

#include "pages/plans/order_status_labels.h"

namespace brisvale {
namespace {

// Runs tables of raw backend statuses through friendlyOrderStatusLabel and
// friendlyInstanceStatusLabel in both languages. Orders and lines have separate vocabularies and
// separate fallbacks, so the same word can be worded differently.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

struct Case {
  const char* status;
  const char* zh;
  const char* en;
};

TEST(OrderStatusLabelsTest, OrderStatuses) {
  // The entries " PAID " and "Expired" show that blanks and letter case are ignored. A status
  // without a wording of its own, such as "refunded" or an empty one, falls back to waiting for
  // review.
  const Case cases[] = {
      {"pending_payment", "待支付", "Pending payment"},
      {"awaiting_payment", "待支付", "Pending payment"},
      {"manual_review", "等待确认", "Waiting for review"},
      {"confirmed", "已确认", "Confirmed"},
      {"setting_up", "开通中", "Setting up"},
      {" PAID ", "已支付", "Paid"},
      {"fulfilling", "已开通", "Active"},
      {"failed", "支付失败", "Payment failed"},
      {"rejected", "未通过", "Not approved"},
      {"unavailable", "暂未开放", "Not available yet"},
      {"canceled", "已取消", "Cancelled"},
      {"Expired", "已过期", "Expired"},
      {"refunded", "等待确认", "Waiting for review"},
      {"", "等待确认", "Waiting for review"},
  };
  for (const Case& c : cases) {
    // Streams the raw status on failure, since the loop alone would not tell which entry failed.
    EXPECT_EQ(friendlyOrderStatusLabel(kZh, c.status), QString::fromUtf8(c.zh)) << c.status;
    EXPECT_EQ(friendlyOrderStatusLabel(kEn, c.status), QString::fromUtf8(c.en)) << c.status;
  }
}

TEST(OrderStatusLabelsTest, LineStatuses) {
  // The fallback here is "Setting up", not the review text used for orders.
  const Case cases[] = {
      {"active", "已开通", "Active"},
      {" READY", "已开通", "Active"},
      {"pending", "开通中", "Setting up"},
      {"setting_up", "开通中", "Setting up"},
      {"unavailable", "暂未开放", "Not available yet"},
      {"cancelled", "已取消", "Cancelled"},
      {"expired", "开通中", "Setting up"},  // an order word only
      {"", "开通中", "Setting up"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(friendlyInstanceStatusLabel(kZh, c.status), QString::fromUtf8(c.zh)) << c.status;
    EXPECT_EQ(friendlyInstanceStatusLabel(kEn, c.status), QString::fromUtf8(c.en)) << c.status;
  }
}

}  // namespace
}  // namespace brisvale
