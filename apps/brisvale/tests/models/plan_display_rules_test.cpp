// Plan slots, the display list, list prices, dollar texts and the membership plan name.

#include <gtest/gtest.h>

#include <limits>

#include "models/plan_display_rules.h"

namespace brisvale {
namespace {

// Price and recommendation default to values that add nothing, so a case that sets neither is
// decided by the product code alone.
PlanInfo plan(QString code, qint64 cents = 0, bool recommended = false) {
  PlanInfo p;
  p.productCode = std::move(code);
  p.priceCents = cents;
  p.isRecommended = recommended;
  return p;
}

// Keeps the order of the items, so one comparison checks both which plans were chosen and how they
// were sorted.
QStringList codesOf(const QList<PlanDisplayItem>& items) {
  QStringList codes;
  for (const auto& item : items) codes.append(item.plan.productCode);
  return codes;
}

TEST(PlanDisplayRulesTest, Slots) {
  // Codes are matched exactly: a capital letter or a leading space is enough to send "public_1m"
  // to the slot other.
  const std::pair<const char*, PlanDisplaySlot> cases[] = {
      {"public_7d", PlanDisplaySlot::weekly},      {"velmora_weekly", PlanDisplaySlot::weekly},
      {"monthly", PlanDisplaySlot::monthly},       {"public_3m", PlanDisplaySlot::quarterly},
      {"velmora_yearly", PlanDisplaySlot::yearly}, {"Public_1m", PlanDisplaySlot::other},
      {" public_1m", PlanDisplaySlot::other},      {"dedi_personal_overseas_1m", PlanDisplaySlot::other},
  };
  for (const auto& [code, slot] : cases) EXPECT_EQ(planDisplaySlot(plan(code)), slot) << code;
}

TEST(PlanDisplayRulesTest, DisplayListTable) {
  struct Case {
    const char* name;
    QList<PlanInfo> plans;
    QStringList shown;
  };
  // Plans compete within their slot and one is kept. In the last case "a", "b" and "c" all fall
  // into other, and a price of 1 cent lets "c" win although it comes last. The left-out codes are
  // matched after trimming and lowering, so " TRIAL " is dropped too, unlike the exact match used
  // for slots.
  const Case cases[] = {
      {"public_ code beats a plain one, either order", {plan("monthly"), plan("public_1m")}, {"public_1m"}},
      {"public_ code beats a plain one, reversed", {plan("public_1m"), plan("monthly")}, {"public_1m"}},
      {"equal scores: the first", {plan("velmora_monthly", 999), plan("monthly", 999)}, {"velmora_monthly"}},
      {"price and recommendation count", {plan("public_1m"), plan("monthly", 999, true)}, {"monthly"}},  // 15 against 8
      {"slot order",
       {plan("public_12m"), plan("public_7d"), plan("gift_box")},
       {"public_7d", "public_12m", "gift_box"}},
      {"free, trial and VIP codes left out",
       {plan("free"), plan(" TRIAL "), plan("gold_vip"), plan("x_velmoravip"), plan("velmora_free"),
        plan("velmora_vip")},
       {}},
      {"one per slot", {plan("a"), plan("b"), plan("c", 1)}, {"c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(codesOf(buildPlanDisplayList(c.plans)), c.shown) << c.name;

  // The input is out of order on purpose. The result is sorted by slot, so index 1 is the monthly
  // plan and index 2 the quarterly one.
  const auto items =
      buildPlanDisplayList({plan("public_3m"), plan("public_12m"), plan("public_1m", 0, true), plan("public_7d")});
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0].slot, PlanDisplaySlot::weekly);
  EXPECT_FALSE(items[0].highlighted);
  EXPECT_TRUE(items[1].highlighted);  // recommended
  EXPECT_TRUE(items[2].highlighted);  // quarterly
  EXPECT_FALSE(items[2].isYearly);
  EXPECT_TRUE(items[3].isYearly);
  EXPECT_FALSE(items[3].highlighted);
}

TEST(PlanDisplayRulesTest, PricesAndDollarTexts) {
  // A positive price from the answer wins over the list price. Zero and negative prices fall back
  // to the list price of the code.
  EXPECT_EQ(resolvePublicPlanPriceCents(1234, QStringLiteral("public_3m")), 1234);
  EXPECT_EQ(resolvePublicPlanPriceCents(0, QStringLiteral("public_3m")), 2399);
  EXPECT_EQ(resolvePublicPlanPriceCents(-5, QStringLiteral("velmora_weekly")), 599);
  EXPECT_EQ(resolvePublicPlanPriceCents(0, QStringLiteral("public_12m")), 7999);
  EXPECT_EQ(resolvePublicPlanPriceCents(0, QStringLiteral("weekly")), 0);  // a slot, no list price
  EXPECT_EQ(resolvePublicPlanPriceCents(0, std::nullopt), 0);

  // Whole dollars lose their cents, other amounts keep two digits, and nothing below zero is shown
  // as negative. The largest qint64 needs integer division: 9223372036854775807 gives
  // 92233720368547758 dollars and 07 cents, while a double would round the last digits.
  const std::pair<qint64, const char*> amounts[] = {
      {-5, "$0"},
      {0, "$0"},
      {1, "$0.01"},
      {599, "$5.99"},
      {1000, "$10"},
      {1050, "$10.50"},
      {std::numeric_limits<qint64>::max(), "$92233720368547758.07"},
  };
  for (const auto& [cents, text] : amounts) EXPECT_EQ(formatUsdAmount(cents), text) << cents;
}

TEST(PlanDisplayRulesTest, MembershipPlanName) {
  struct Case {
    std::optional<QString> code;
    std::optional<QString> name;
    const char* shown;
  };
  // A code with a known slot decides the name, even against "Whatever". Otherwise the trimmed name
  // is shown, unless it is blank or a generic word such as "PREMIUM" or "Plan", which gives the
  // default text.
  const Case cases[] = {
      {"velmora_yearly", "Whatever", "年卡"},
      {"public_7d", std::nullopt, "7 天"},
      {"monthly", std::nullopt, "月卡"},
      {"public_3m", std::nullopt, "季卡"},
      {"vip_special", "PREMIUM", "当前套餐"},
      {"vip_special", " 黄金会员 ", "黄金会员"},
      {"", "Plan", "当前套餐"},
      {std::nullopt, "Gold", "Gold"},
      {std::nullopt, "  ", "当前套餐"},
      {std::nullopt, std::nullopt, "当前套餐"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(membershipPlanDisplayName(c.code, c.name), QString::fromUtf8(c.shown))
        << c.code.value_or("-").toStdString() << " / " << c.name.value_or("-").toStdString();
  }
}

}  // namespace
}  // namespace brisvale
