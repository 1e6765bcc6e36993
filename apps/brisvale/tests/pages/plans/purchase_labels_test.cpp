// Purchase texts in both languages, the plan price texts and the page paddings.

#include <gtest/gtest.h>

#include <functional>

#include "pages/plans/plan_price_labels.h"
#include "pages/plans/purchase_labels.h"

namespace brisvale {
namespace {

// Compares purchase labels, prices, periods and paddings with literal expected values, calling the
// functions directly with two constant localizations objects, so no window is needed. The
// product() and plan() builders fill in just the fields that the labels here depend on. The first
// test keeps each call in a std::function so that one row runs in both languages, and the later
// ones loop over value tables or call the functions one by one. Prices are given in cents, so 2999
// is expected as "$29.99".
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// The defaults stand for values that are not given: with 0 days the period has to come from the
// product code, and with 0 cents the price reads as coming soon.
DedicatedProduct product(QString code, qint64 days = 0, QString period = {}, qint64 cents = 0) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.durationDays = days;
  p.periodLabel = std::move(period);
  p.priceCents = cents;
  return p;
}

PlanInfo plan(QString code, qint64 cents) {
  PlanInfo p;
  p.productCode = std::move(code);
  p.priceCents = cents;
  return p;
}

struct TextCase {
  const char* name;
  // Takes the base class, so the generic lambdas in the table work on AppLocalizations and the
  // same call serves either language.
  std::function<QString(const AppLocalizations&)> text;
  const char* en;
  const char* zh;
};

TEST(PurchaseLabelsTest, TextsInBothLanguages) {
  // A default context reads as a shared purchase with nothing chosen: it has a type label,
  // "Contact us" as price and an empty period.
  const PurchaseFlowContext none{};
  // A plan price of 0 falls back on the list price for the code, here $23.99 for public_3m, and
  // the label includes the period.
  const PurchaseFlowContext shared3m{PurchaseProductKind::shared, plan("public_3m", 0), std::nullopt, std::nullopt,
                                     std::nullopt};
  // This code has no list price, so the price becomes "Contact us", but it still yields a period
  // of 7 days.
  const PurchaseFlowContext sharedUnknown{PurchaseProductKind::shared, plan("weekly", 0), std::nullopt, std::nullopt,
                                          std::nullopt};
  // Unlike the shared plan's label, a dedicated product's price comes without a period: 2999 gives
  // just "$29.99".
  const PurchaseFlowContext personal{PurchaseProductKind::personal, std::nullopt,
                                     product("dedi_personal_overseas_1m", 30, {}, 2999), std::nullopt, std::nullopt};
  // Price 0 means "Coming soon" here, with no list price as for plans. The period label is in
  // Chinese, so Chinese shows it as it is, while English works out "3 months" from the _3m ending,
  // as the duration is 0.
  const PurchaseFlowContext teamFree{PurchaseProductKind::team, std::nullopt,
                                     product("dedi_team_overseas_3m", 0, "每季", 0), std::nullopt, std::nullopt};
  // The lambdas refer to the contexts above, which live until the test ends. In the line scope
  // rows only the exact lower-case "domestic" counts as Mainland China; "Domestic" is labelled
  // International like any other value tried. The slot `other` is treated as one month.
  const TextCase cases[] = {
      {"type shared", [&](const auto& l) { return productTypeLabel(none, l); }, "Shared Plan", "公共会员"},
      {"type personal", [&](const auto& l) { return productTypeLabel(personal, l); }, "Personal Line", "个人专属线路"},
      {"type team", [&](const auto& l) { return productTypeLabel(teamFree, l); }, "Team Line", "团队专属线路"},
      {"price, nothing chosen", [&](const auto& l) { return priceLabel(none, l); }, "Contact us", "询价"},
      {"price, plan at 0: list price", [&](const auto& l) { return priceLabel(shared3m, l); }, "$23.99 / 3 months",
       "$23.99 / 3 个月"},
      {"price, plan without list price", [&](const auto& l) { return priceLabel(sharedUnknown, l); }, "Contact us",
       "询价"},
      {"price, product", [&](const auto& l) { return priceLabel(personal, l); }, "$29.99", "$29.99"},
      {"price, product at 0", [&](const auto& l) { return priceLabel(teamFree, l); }, "Coming soon", "即将开放"},
      {"period, nothing chosen", [&](const auto& l) { return periodLabel(none, l); }, "", ""},
      {"period, plan", [&](const auto& l) { return periodLabel(sharedUnknown, l); }, "7 days", "7 天"},
      {"period, product in one script only", [&](const auto& l) { return periodLabel(teamFree, l); }, "3 months",
       "每季"},
      {"sell copy shared", [](const auto& l) { return localizedSellCopy(l, PurchaseProductKind::shared); },
       "For everyday use with multiple locations.", "适合日常使用，多地区线路可选。"},
      {"sell copy team", [](const auto& l) { return localizedSellCopy(l, PurchaseProductKind::team); },
       "Dedicated team line with larger bandwidth and static IP.",
       "团队独享线路，更大独享带宽，静态 IP，适合多人长期使用。"},
      {"scope none", [](const auto& l) { return localizedDedicatedScopeLabel(l, std::nullopt); }, "", ""},
      {"scope domestic", [](const auto& l) { return localizedDedicatedScopeLabel(l, DedicatedRegionGroup::domestic); },
       "Mainland China", "国内线路"},
      {"line scope domestic", [](const auto& l) { return localizedInstanceScopeLabel(l, "domestic"); },
       "Mainland China", "国内线路"},
      {"line scope Domestic", [](const auto& l) { return localizedInstanceScopeLabel(l, "Domestic"); }, "International",
       "国际线路"},
      {"line scope overseas", [](const auto& l) { return localizedInstanceScopeLabel(l, "overseas"); }, "International",
       "国际线路"},
      {"plan period other", [](const auto& l) { return localizedPublicPlanPeriod(l, PlanDisplaySlot::other); },
       "1 month", "1 个月"},
      {"plan period yearly", [](const auto& l) { return localizedPublicPlanPeriod(l, PlanDisplaySlot::yearly); },
       "1 year", "1 年"},
      {"card name weekly", [](const auto& l) { return localizedPublicPlanCardName(l, PlanDisplaySlot::weekly); },
       "7-day", "7 天"},
      {"card name other", [](const auto& l) { return localizedPublicPlanCardName(l, PlanDisplaySlot::other); },
       "Monthly", "月卡"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text(kEn), QString::fromUtf8(c.en));
    EXPECT_EQ(c.text(kZh), QString::fromUtf8(c.zh));
  }
}

TEST(PurchaseLabelsTest, DedicatedPeriods) {
  struct Case {
    DedicatedProduct product;
    const char* en;  // localizedDedicatedPeriodLabel
    // The display variant may show the product's own period label, but only in the language whose
    // script it is written in; otherwise it gives the computed period.
    const char* displayEn;
    const char* displayZh;
  };
  // With 0 days the period is read from the code, whatever its case: DEDI_TEAM_OVERSEAS_3M gives 3
  // months. " Monthly " is trimmed and shown in English, while Chinese gets "1 个月"; "月付" works the
  // other way round. A label of spaces counts as none.
  const Case cases[] = {
      {product("dedi_personal_overseas_3m", 30), "1 month", "1 month", "1 个月"},  // the duration wins
      {product("dedi_personal_overseas_1m", 90), "3 months", "3 months", "3 个月"},
      {product("DEDI_TEAM_OVERSEAS_3M", 0), "3 months", "3 months", "3 个月"},
      {product("dedi_team_overseas_6m", 180), "1 month", "1 month", "1 个月"},
      {product("x", 30, " Monthly "), "1 month", "Monthly", "1 个月"},
      {product("x", 30, "月付"), "1 month", "1 month", "月付"},
      {product("x", 30, "  "), "1 month", "1 month", "1 个月"},
  };
  for (const Case& c : cases) {
    // Three rows share the code "x", so the period label is needed to tell them apart.
    SCOPED_TRACE(c.product.productCode.toStdString() + " / " + c.product.periodLabel.toStdString());
    // This function ignores the product's own label: the " Monthly " row still expects "1 month".
    EXPECT_EQ(localizedDedicatedPeriodLabel(kEn, c.product), QString::fromUtf8(c.en));
    EXPECT_EQ(localizedDedicatedDisplayPeriodLabel(kEn, c.product), QString::fromUtf8(c.displayEn));
    EXPECT_EQ(localizedDedicatedDisplayPeriodLabel(kZh, c.product), QString::fromUtf8(c.displayZh));
  }
}

TEST(PurchaseLabelsTest, PlanPriceTexts) {
  EXPECT_EQ(dedicatedProductPriceLabel(kEn, 1), "$0.01");
  // A negative price is handled like 0 and never printed as an amount.
  EXPECT_EQ(dedicatedProductPriceLabel(kZh, -1), "即将开放");
  EXPECT_EQ(formatUsdPricePeriod(kZh, QStringLiteral("1 个月"), 999), "$9.99 / 1 个月");
  // With 0 cents the optional code is used to find a list price, which gives $9.99 here; in the
  // call above the 999 cents are used directly.
  EXPECT_EQ(formatUsdPricePeriod(kEn, QStringLiteral("1 month"), 0, QStringLiteral("velmora_monthly")),
            "$9.99 / 1 month");
  // Without an amount or a list price the period is left out as well.
  EXPECT_EQ(formatUsdPricePeriod(kEn, QStringLiteral("7 days"), 0, QStringLiteral("weekly")), "Contact us");
}

TEST(PurchaseLabelsTest, PagePadding) {
  // The side padding steps up at exactly 600 and 720. The width is compared without rounding:
  // 599.9 still gives 16, where rounding to 600 would give 20.
  const std::pair<double, int> sides[] = {{0, 16},     {599, 16}, {599.9, 16}, {600, 20},
                                          {719.9, 20}, {720, 24}, {1100, 24}};
  for (const auto& [width, side] : sides) {
    // Only the sides depend on the width; top and bottom stay at 12 and 16.
    EXPECT_EQ(purchasePagePadding(width), QMargins(side, 12, side, 16)) << width;
  }
  EXPECT_EQ(purchaseSummaryCardPadding(), QMargins(12, 12, 12, 12));
}

}  // namespace
}  // namespace brisvale
