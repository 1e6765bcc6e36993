// The card rules of shared plans and dedicated products in both languages: prices, badges,
// feature lines, sellable durations, their order and the fixed matrix of a group.

#include <gtest/gtest.h>

#include <functional>

#include "pages/plans/plan_card_rules.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the rules that turn shared plans and dedicated products into card models, without any
// window. Two builders fill in just the fields a case needs, and tables pair them with the
// expected results. Card rows hold a function instead of a finished card, so that one row can be
// built with both of these localizations. The later tests cover titles, sellable durations with
// their sort keys, and the products picked for a group.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// Quota, bandwidth and availability keep the struct's defaults. The type is personal unless given,
// even when the code names a team.
DedicatedProduct product(QString code, qint64 days, qint64 cents, QString scope = {}, QString type = u"personal"_s) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.durationDays = days;
  p.priceCents = cents;
  p.regionScope = std::move(scope);
  p.dedicatedType = std::move(type);
  return p;
}

// A device limit of 0 makes the card fall back to a number that depends on the code: 5 for
// public_12m, 2 for public_1m and 1 for odd_plan.
PlanDisplayItem item(QString code, PlanDisplaySlot slot, qint64 cents, bool highlighted = false, bool yearly = false) {
  PlanInfo plan;
  plan.productCode = std::move(code);
  plan.priceCents = cents;
  plan.maxDevices = 0;
  return {plan, slot, highlighted, yearly};
}

// Texts come in Chinese and English pairs; tone, highlight and tappability are held once because
// they must not depend on the language.
struct CardCase {
  const char* name;
  std::function<ProductMatrixCardModel(const AppLocalizations&)> card;
  QString zhPrice, enPrice;
  QStringList zhFeatures, enFeatures;
  QString zhBadge, enBadge;
  DedicatedActivationTone tone;
  // nullopt means the card carries no value badge at all.
  std::optional<QString> zhValue, enValue;
  bool highlighted;
  bool tappable;
};

TEST(PlanCardRulesTest, CardsInBothLanguages) {
  DedicatedProduct team = product(u"dedi_team_overseas_3m"_s, 90, 5990, u"overseas"_s, u"team"_s);
  // Quota and bandwidth add a feature line each. The device and member lines come without any
  // value set here: a team product falls back to 10 devices and 5 members.
  team.trafficQuotaGb = 500;
  team.bandwidthLimitMbps = 100;
  DedicatedProduct personal = product(u"dedi_personal_domestic_1m"_s, 30, 1299, u"domestic"_s);
  // Availability turns the activation badge from review to instant. The personal one-month card is
  // also expected to be highlighted, and stays so while a request is pending.
  personal.isAvailable = true;
  // Dedicated prices come from cents and drop empty decimals: 5990 gives $59.90, 100 gives $1. The
  // functions capture the products above by reference, so they may be called only within this
  // test.
  const CardCase cases[] = {
      {"team 3 months, no devices: 10 devices and 5 members",
       [&](const auto& l) { return dedicatedPlanCard(l, team, false, false); },
       u"$59.90/ 3个月"_s,
       u"$59.90/ 3 mo"_s,
       {u"500 GB 流量"_s, u"最高 100 Mbps"_s, u"最多 10 台设备"_s, u"最多 5 名成员"_s},
       {u"500 GB traffic"_s, u"Up to 100 Mbps"_s, u"Up to 10 devices"_s, u"Up to 5 members"_s},
       u"确认后开通"_s,
       u"Review required"_s,
       DedicatedActivationTone::review,
       u"更划算"_s,
       u"Better value"_s,
       false,
       true},
      {"personal 1 month available: 2 devices, recommended",
       [&](const auto& l) { return dedicatedPlanCard(l, personal, false, false); },
       u"$12.99/ 月"_s,
       u"$12.99/ mo"_s,
       {u"最多 2 台设备"_s},
       {u"Up to 2 devices"_s},
       u"自动开通"_s,
       u"Instant setup"_s,
       DedicatedActivationTone::instant,
       u"灵活月付"_s,
       u"Flexible"_s,
       true,
       true},
      {"pending request: pending review, not tappable",
       [&](const auto& l) { return dedicatedPlanCard(l, personal, true, false); },
       u"$12.99/ 月"_s,
       u"$12.99/ mo"_s,
       {u"最多 2 台设备"_s},
       {u"Up to 2 devices"_s},
       u"等待确认"_s,
       u"Pending review"_s,
       DedicatedActivationTone::pending,
       u"灵活月付"_s,
       u"Flexible"_s,
       true,
       false},
      {"0 cents available: coming soon as price and badge",
       [&](const auto& l) {
         // A copy is changed because other rows use the same product. With 0 cents both the price
         // and the badge become "coming soon", yet the card stays tappable.
         DedicatedProduct free = personal;
         free.priceCents = 0;
         return dedicatedPlanCard(l, free, false, false);
       },
       u"即将开放"_s,
       u"Coming soon"_s,
       {u"最多 2 台设备"_s},
       {u"Up to 2 devices"_s},
       u"即将开放"_s,
       u"Coming soon"_s,
       DedicatedActivationTone::pending,
       u"灵活月付"_s,
       u"Flexible"_s,
       true,
       true},
      {"120 days: three months for the unit and badge",
       [&](const auto& l) { return dedicatedPlanCard(l, product(u"dedi_x"_s, 120, 100), false, false); },
       u"$1/ 3个月"_s,
       u"$1/ 3 mo"_s,
       {u"最多 2 台设备"_s},
       {u"Up to 2 devices"_s},
       u"确认后开通"_s,
       u"Review required"_s,
       DedicatedActivationTone::review,
       u"更划算"_s,
       u"Better value"_s,
       false,
       true},
      {"shared yearly at 0 cents: list price, 5 devices, better value",
       [&](const auto& l) {
         // At 0 cents this code falls back to its list price of $79.99. The highlight flag passed
         // is false; the card is still highlighted because the item is yearly.
         return publicPlanMatrixCard(l, item(u"public_12m"_s, PlanDisplaySlot::yearly, 0, false, true), false);
       },
       u"$79.99 / 1 年"_s,
       u"$79.99 / 1 year"_s,
       {u"1500 GB 流量"_s, u"最多 5 台设备"_s},
       {u"1500 GB traffic"_s, u"Up to 5 devices"_s},
       u"自动开通"_s,
       u"Instant setup"_s,
       DedicatedActivationTone::instant,
       u"更划算"_s,
       u"Better value"_s,
       true,
       true},
      {"shared highlighted monthly: recommended",
       [&](const auto& l) {
         // Here the highlight flag is set, which gives the "recommended" badge, and the 999 cents
         // are used as they are: $9.99.
         return publicPlanMatrixCard(l, item(u"public_1m"_s, PlanDisplaySlot::monthly, 999, true), false);
       },
       u"$9.99 / 1 个月"_s,
       u"$9.99 / 1 month"_s,
       {u"100 GB 流量"_s, u"最多 2 台设备"_s},
       {u"100 GB traffic"_s, u"Up to 2 devices"_s},
       u"自动开通"_s,
       u"Instant setup"_s,
       DedicatedActivationTone::instant,
       u"推荐"_s,
       u"Recommended"_s,
       true,
       true},
      {"shared code without a list price at 0 cents: contact us; disabled",
       [&](const auto& l) { return publicPlanMatrixCard(l, item(u"odd_plan"_s, PlanDisplaySlot::other, 0), true); },
       u"询价"_s,
       u"Contact us"_s,
       {u"最多 1 台设备"_s},
       {u"Up to 1 devices"_s},
       u"自动开通"_s,
       u"Instant setup"_s,
       DedicatedActivationTone::instant,
       std::nullopt,
       std::nullopt,
       false,
       false},
  };
  for (const CardCase& c : cases) {
    for (const bool zh : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (zh ? " / zh" : " / en"));
      // The cast gives both branches the common base type; two different derived classes would not
      // compile in one conditional expression. The chosen object is bound by reference, not
      // copied.
      const ProductMatrixCardModel card = c.card(zh ? static_cast<const AppLocalizations&>(kZh) : kEn);
      EXPECT_EQ(card.priceLine, zh ? c.zhPrice : c.enPrice);
      EXPECT_EQ(card.featureLines, zh ? c.zhFeatures : c.enFeatures);
      EXPECT_EQ(card.activationBadge.text, zh ? c.zhBadge : c.enBadge);
      EXPECT_EQ(card.activationBadge.tone, c.tone);
      EXPECT_EQ(card.valueBadgeLabel, zh ? c.zhValue : c.enValue);
      EXPECT_EQ(card.highlighted, c.highlighted);
      EXPECT_EQ(card.tappable(), c.tappable);
    }
  }
}

// The title is made of region scope and period alone; neither the product code nor the word for
// its type appears in it.
TEST(PlanCardRulesTest, DedicatedTitlesJoinScopeAndPeriod) {
  EXPECT_EQ(matrixDedicatedCardTitle(kZh, product(u"dedi_team_overseas_1m"_s, 30, 1, u"overseas"_s)),
            u"国际线路 · 1 个月"_s);
  EXPECT_EQ(matrixDedicatedCardTitle(kEn, product(u"dedi_personal_domestic_3m"_s, 90, 1, u"domestic"_s)),
            u"Mainland China · 3 months"_s);
}

TEST(PlanCardRulesTest, SellableDurationsAndTheirOrder) {
  // One month sorts as 1 and three months as 2; other products sort by their days, so 7 gives 7
  // and 120 gives 120. When the days match neither period the code decides, in any letter case:
  // DEDI_X_1M with 45 days gives 1, and dedi_x_3m with 0 days gives 2.
  const struct {
    DedicatedProduct product;
    bool sellable;
    qint64 sortKey;
  } cases[] = {
      {product(u"x"_s, 30, 1), true, 1},         {product(u"x"_s, 90, 1), true, 2},
      {product(u"DEDI_X_1M"_s, 45, 1), true, 1}, {product(u"dedi_x_3m"_s, 0, 1), true, 2},
      {product(u"dedi_x_3m"_s, 30, 1), true, 1},  // the duration wins
      {product(u"x"_s, 120, 1), false, 120},     {product(u"x"_s, 7, 1), false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product.productCode.toStdString() + " " + std::to_string(c.product.durationDays));
    EXPECT_EQ(isDedicatedCatalogDuration(c.product), c.sellable);
    EXPECT_EQ(dedicatedDurationSortKey(c.product), c.sortKey);
  }
}

// The price is appended so that two products with the same code can be told apart in the result.
QStringList codesOf(const QList<DedicatedProduct>& products) {
  QStringList codes;
  for (const DedicatedProduct& p : products) codes.append(p.productCode + u':' + QString::number(p.priceCents));
  return codes;
}

// The result follows the order of the group's codes, not of the input, and a code without a
// product leaves no gap: the team group has no match for overseas one month, so three entries
// remain.
TEST(PlanCardRulesTest, MatrixOfAGroupTakesItsFourCodesInOrder) {
  // The prices 1 to 7 only number the entries. All of them have the default type personal, so the
  // group must be recognised by the code. Exact codes are needed here, while the duration rule
  // ignores letter case.
  const QList<DedicatedProduct> products = {
      product(u"dedi_team_overseas_3m"_s, 90, 1),
      product(u"dedi_personal_domestic_1m"_s, 45, 2),
      product(u"dedi_team_domestic_1m"_s, 30, 3),
      product(u"dedi_team_domestic_1m"_s, 30, 4),  // replaces 3
      product(u"dedi_team_overseas_12m"_s, 365, 5),
      product(u"dedi_team_domestic_3m"_s, 120, 6),  // sellable by its code
      product(u"DEDI_TEAM_OVERSEAS_1M"_s, 30, 7),   // not one of the exact codes
  };
  EXPECT_EQ(codesOf(pickMatrixDedicatedProducts(products, DedicatedCatalogGroup::team)),
            (QStringList{u"dedi_team_domestic_1m:4"_s, u"dedi_team_domestic_3m:6"_s, u"dedi_team_overseas_3m:1"_s}));
  // Its 45 days match no period, so this product too is sellable only through the 1m in its code.
  EXPECT_EQ(codesOf(pickMatrixDedicatedProducts(products, DedicatedCatalogGroup::personal)),
            (QStringList{u"dedi_personal_domestic_1m:2"_s}));
}

}  // namespace
}  // namespace brisvale
