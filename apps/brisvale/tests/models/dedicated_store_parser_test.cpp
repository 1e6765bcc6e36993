// The dedicated store's records and list parsers: lenient fields, skips and defaults.

#include <gtest/gtest.h>

#include <string>

#include "models/dedicated_store_parser.h"
#include "platform/core/json.h"

namespace brisvale {
namespace {

using platform::parseJson;

// The argument is the text of a JSON array; it is wrapped in the object with a "products" key that
// the parser looks into.
QList<DedicatedProduct> products(const std::string& list) {
  return DedicatedStoreParser::parseProducts(parseJson(R"({"products": )" + list + "}"));
}

TEST(DedicatedStoreParserTest, ProductFieldsTable) {
  struct Case {
    const char* name;
    const char* fields;  // added to a product with a code
    qint64 priceCents;
  };
  // A JSON number is cut to a whole one, while text must already be whole, so 19.99 gives 19 but
  // "19.99" gives 0. Values that do not fit 64 bits also give 0 rather than a wrapped or clamped
  // number.
  const Case cases[] = {
      {"integer", R"("price_cents": 1999)", 1999},
      {"numeric text", R"("price_cents": "1999")", 1999},
      {"fraction truncated", R"("price_cents": 19.99)", 19},
      {"fractional text", R"("price_cents": "19.99")", 0},
      {"out of range", R"("price_cents": 1e300)", 0},
      {"integer literal past 64 bits", R"("price_cents": 100000000000000000000)", 0},
      {"overflowing text", R"("price_cents": "99999999999999999999")", 0},
      {"truth value", R"("price_cents": true)", 0},
      {"missing", R"("title": "x")", 0},
  };
  for (const Case& c : cases) {
    const auto list = products(std::string(R"([{"product_code": "dedi_personal_overseas_1m", )") + c.fields + "}]");
    // A price that cannot be read does not cost the product its place: the record stays, with
    // price 0.
    ASSERT_EQ(list.size(), 1) << c.name;
    EXPECT_EQ(list[0].priceCents, c.priceCents) << c.name;
  }
}

TEST(DedicatedStoreParserTest, ProductsKeepOrderAndSkip) {
  const auto list = products(R"([
      {"product_code": "dedi_team_overseas_3m", "period_label": "3 个月", "region_scope": "overseas",
       "dedicated_type": "team", "duration_days": "90", "is_available": true, "traffic_quota_gb": 500,
       "bandwidth_limit_mbps": 100.7, "max_devices": 10, "currency": "EUR", "title": "ignored"},
      3, "x", null,
      {"product_code": ""},
      {"product_code": 12, "is_available": "true", "dedicated_type": "Team"},
      {"product_code": " "}])");
  // Of seven elements three remain: the two numbers-or-text entries, the null and the product with
  // an empty code are skipped.
  ASSERT_EQ(list.size(), 3);
  // The missing price becomes 0, the text "90" is read as a number and 100.7 is cut to 100.
  EXPECT_EQ(list[0],
            (DedicatedProduct{"dedi_team_overseas_3m", "3 个月", 0, "overseas", "team", 90, true, 500, 100, 10}));
  EXPECT_TRUE(list[0].isTeam());
  // A numeric code is turned into text, not rejected.
  EXPECT_EQ(list[1].productCode, "12");
  EXPECT_FALSE(list[1].isAvailable);    // only the literal true
  EXPECT_FALSE(list[1].isTeam());       // exact comparison
  EXPECT_EQ(list[2].productCode, " ");  // untrimmed, so taken
  // The symbol is a dollar sign even when the currency passed in is EUR.
  EXPECT_EQ(DedicatedProduct::_currencySymbol("EUR"), "$");

  for (const char* body : {"{}", R"({"products": null})", R"({"products": {"product_code": "a"}})", "[]", "null"}) {
    EXPECT_TRUE(DedicatedStoreParser::parseProducts(parseJson(body)).isEmpty()) << body;
  }
}

TEST(DedicatedStoreParserTest, OrdersTeamsAndCreateResult) {
  const auto orders = DedicatedStoreParser::parseOrders(parseJson(R"({"orders": [
      {"order_id": "7", "product_code": "dedi_personal_overseas_1m", "status": "pending_payment",
       "price_cents": 2999, "created_at": "2026-06-26T08:00:00Z", "dedicated_type": "personal",
       "status_label": "ignored"},
      {"order_id": 0, "product_code": "a"}, {"product_code": "b"}, {"order_id": -3}, {"order_id": 2.9}, [1]]})"));
  // An order needs an id above zero once it has been read as an integer: "7" passes and 2.9 is cut
  // to 2, while 0, -3 and a missing id are skipped. The order with id 2 has no product code and is
  // still kept, unlike a product without one.
  ASSERT_EQ(orders.size(), 2);
  EXPECT_EQ(orders[0], (DedicatedOrder{7, "dedi_personal_overseas_1m", "pending_payment", 2999, "2026-06-26T08:00:00Z",
                                       "personal"}));
  EXPECT_EQ(orders[1].orderId, 2);

  const auto teams = DedicatedStoreParser::parseTeams(
      parseJson(R"({"teams": [{"team_id": 4, "name": "Ops", "role": "owner"}, {"name": "no id"}, {"team_id": "x"}]})"));
  // A team with a missing or unreadable id is dropped, even if it has a name.
  ASSERT_EQ(teams.size(), 1);
  EXPECT_EQ(teams[0], (DedicatedTeam{4, "Ops"}));

  // A reply that is null or has no fields still gives a record, with id 0 and an empty status, so
  // callers must look at the id.
  EXPECT_EQ(DedicatedStoreParser::parseCreateOrderResult(parseJson("null")), (DedicatedOrderCreateResult{0, ""}));
  EXPECT_EQ(DedicatedStoreParser::parseCreateOrderResult(parseJson("{}")), (DedicatedOrderCreateResult{0, ""}));
  EXPECT_EQ(DedicatedStoreParser::parseCreateOrderResult(
                parseJson(R"({"order_id": 31, "status": "pending_payment", "notice": "x"})")),
            (DedicatedOrderCreateResult{31, "pending_payment"}));
}

}  // namespace
}  // namespace brisvale
