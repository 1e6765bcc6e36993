// The public plan list: the parser's skips and defaults, and the plan price label.

#include <gtest/gtest.h>

#include <string>

#include "models/store_products_parser.h"
#include "platform/core/json.h"

namespace brisvale {
namespace {

using platform::parseJson;

// Puts the given text under "products" as it stands, so it must be valid JSON by itself; otherwise
// parseJson throws before the parser is reached.
QList<PlanInfo> parse(const std::string& products) {
  return StoreProductsParser::toPlanList(parseJson(R"({"products": )" + products + "}"));
}

// The product is one raw JSON element and need not be an object, which lets the table include a
// bare string and null.
struct SkipCase {
  const char* name;
  const char* product;
  bool kept;
};

TEST(StoreProductsParserTest, SkipTable) {
  // Codes are trimmed and lowered before the exclusions apply, so " TRIAL " and "Velmora_Free" go.
  // A plain "free" passes here and is left out later by buildPlanDisplayList. Only a JSON false
  // makes a product unavailable; the text "false" and null keep it.
  const SkipCase cases[] = {
      {"plain", R"({"product_code": "public_1m"})", true},
      {"empty code", R"({"product_code": "  "})", false},
      {"missing code", R"({"title": "x"})", false},
      {"trial", R"({"product_code": "trial"})", false},
      {"trial upper", R"({"product_code": " TRIAL "})", false},
      {"free", R"({"product_code": "Velmora_Free"})", false},
      {"vip", R"({"product_code": "velmora_vip"})", false},
      {"contains velmoravip", R"({"product_code": "x_VelmoraVip_2"})", false},
      {"ends with _vip", R"({"product_code": "gold_VIP"})", false},
      {"vip without underscore", R"({"product_code": "gold_vipx"})", true},
      {"plain free passes", R"({"product_code": "free"})", true},
      {"unavailable", R"({"product_code": "public_1m", "is_available": false})", false},
      {"unavailable as text", R"({"product_code": "public_1m", "is_available": "false"})", true},
      {"available null", R"({"product_code": "public_1m", "is_available": null})", true},
      {"numeric code", R"({"product_code": 12})", true},
      {"not an object", R"("public_1m")", false},
      {"null element", R"(null)", false},
  };
  for (const auto& c : cases) {
    // The array has one element, so the size of the result says directly whether it was kept.
    EXPECT_EQ(parse(std::string("[") + c.product + "]").size(), c.kept ? 1 : 0) << c.name;
  }
}

// A missing list, a value of the wrong type or an array at the root gives an empty list, not an
// exception.
TEST(StoreProductsParserTest, WholeAnswerShapes) {
  EXPECT_TRUE(StoreProductsParser::toPlanList(parseJson("{}")).isEmpty());
  EXPECT_TRUE(StoreProductsParser::toPlanList(parseJson(R"({"products": {"product_code": "a"}})")).isEmpty());
  EXPECT_TRUE(StoreProductsParser::toPlanList(parseJson(R"({"products": null})")).isEmpty());
  EXPECT_TRUE(StoreProductsParser::toPlanList(parseJson("[]")).isEmpty());
  // Four elements go in. The number 3 and the trial product are dropped one by one without losing
  // the plans around them.
  const auto plans = parse(R"([{"product_code": "b"}, 3, {"product_code": "trial"}, {"product_code": "a"}])");
  ASSERT_EQ(plans.size(), 2);
  EXPECT_EQ(plans[0].productCode, "b");  // answer order
  EXPECT_EQ(plans[1].productCode, "a");
}

TEST(StoreProductsParserTest, FieldsAndDefaults) {
  const auto plans = parse(R"([
    {"product_code": " public_3m ", "title": " 季卡 ", "period_label": " 3 个月 ", "price_cents": "2399",
     "currency": "EUR", "highlight": " recommended ", "max_devices": 0, "traffic_quota_gb": "100",
     "crypto_gateway": {"supports_nowpayments": true, "supports_manual_usdt_fallback": "true",
                        "disabled_reason": "  "}},
    {"product_code": "x", "title": "", "highlight": "Recommended", "price_cents": 19.99,
     "crypto_gateway": "yes"},
    {"product_code": "y", "crypto_gateway": {"disabled_reason": " region "}}])");
  ASSERT_EQ(plans.size(), 3);
  // The texts "2399" and "100" are read as numbers, and the currency "EUR" still gives a dollar
  // sign. An explicit 0 for max_devices is kept. The gateway flags need real booleans, so "true"
  // as text counts as false, and a blank reason becomes none.
  const PlanInfo& a = plans[0];
  EXPECT_EQ(a.productCode, "public_3m");
  EXPECT_EQ(a.title, "季卡");
  EXPECT_EQ(a.periodLabel, "3 个月");
  EXPECT_EQ(a.priceCents, 2399);
  EXPECT_EQ(a.currencySymbol, "$");
  EXPECT_TRUE(a.isRecommended);
  EXPECT_EQ(a.maxDevices, 0);
  EXPECT_EQ(a.trafficQuotaGb, 100);
  EXPECT_EQ(a.cryptoGateway, (CryptoGatewayEligibility{true, false, std::nullopt}));

  // The empty title falls back to the code. "Recommended" with a capital is not a match, 19.99 is
  // not a whole number of cents and gives 0, and a gateway that is not an object is treated as
  // absent. A missing max_devices means 1.
  const PlanInfo& b = plans[1];
  EXPECT_EQ(b.title, "x");
  EXPECT_EQ(b.periodLabel, "订阅");
  EXPECT_EQ(b.priceCents, 0);
  EXPECT_FALSE(b.isRecommended);
  EXPECT_EQ(b.maxDevices, 1);
  EXPECT_EQ(b.trafficQuotaGb, 0);
  EXPECT_EQ(b.cryptoGateway, std::nullopt);

  // A gateway object holding only a reason still counts as present, and the reason is trimmed.
  EXPECT_EQ(plans[2].cryptoGateway->disabledReason, "region");
}

TEST(PlanInfoTest, PriceLabel) {
  // Zero and negative prices read as free here, whereas formatUsdAmount shows "$0" for them.
  // Positive amounts have the same form in both.
  const std::pair<qint64, const char*> cases[] = {
      {0, "免费"},   {-1, "免费"},     {5, "$0.05"},     {999, "$9.99"},
      {1000, "$10"}, {1050, "$10.50"}, {1999, "$19.99"}, {100, "$1"},
  };
  for (const auto& [cents, label] : cases) {
    PlanInfo plan;
    plan.priceCents = cents;
    EXPECT_EQ(plan.priceLabel(), QString::fromUtf8(label)) << cents;
  }
}

}  // namespace
}  // namespace brisvale
