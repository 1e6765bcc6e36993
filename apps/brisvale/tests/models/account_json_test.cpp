// The reading rules every account answer and cache goes through.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "models/account_json.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;
namespace aj = account_json;

Json member(const char* valueJson) { return parseJson(std::string(R"({"v": )") + valueJson + "}"); }

struct IntCase {
  const char* value;
  std::optional<qint64> lenient;
};

TEST(AccountJsonTest, LenientIntegerTellsWholeNumbersFromFractions) {
  const IntCase cases[] = {
      {"5", 5},
      {R"("5")", 5},
      {R"(" 12 ")", 12},
      {"-3", -3},
      {"2.0", std::nullopt},
      {"2.5", std::nullopt},
      {R"("2.5")", std::nullopt},
      {R"("2.0")", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
      {R"("x")", std::nullopt},
      {R"("")", std::nullopt},
      {"[1]", std::nullopt},
      {"9007199254740993", 9007199254740993LL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aj::lenientInt(member(c.value), "v"), c.lenient) << c.value;
    EXPECT_EQ(aj::wholeNumberOrZero(member(c.value), "v"), c.lenient.value_or(0)) << c.value;
  }
  EXPECT_EQ(aj::lenientInt(parseJson("{}"), "v"), std::nullopt);
}

TEST(AccountJsonTest, TextFlagAndTime) {
  EXPECT_EQ(aj::text(member("7"), "v"), "7");
  EXPECT_EQ(aj::text(member("true"), "v"), "true");
  EXPECT_EQ(aj::text(member("null"), "v"), std::nullopt);
  EXPECT_EQ(aj::text(member(R"("")"), "v"), "");
  EXPECT_EQ(aj::nonEmptyText(member(R"("")"), "v"), std::nullopt);

  EXPECT_TRUE(aj::flag(member("true"), "v"));
  for (const char* v : {R"("true")", "1", "null", "false"}) EXPECT_FALSE(aj::flag(member(v), "v")) << v;

  EXPECT_EQ(aj::time(member(R"("2026-06-26T16:15:30+08:00")"), "v"), platform::parseIso(u"2026-06-26T08:15:30Z"));
  EXPECT_EQ(aj::time(member(R"("2026-06-26T08:00:00.000001Z")"), "v"),
            platform::parseIso(u"2026-06-26T08:00:00.000001Z"));
  for (const char* v : {R"("")", R"("soon")", "12", "null"}) EXPECT_EQ(aj::time(member(v), "v"), std::nullopt) << v;
}

TEST(AccountJsonTest, ReadBoolTakesTrimmedWordsAndDigits) {
  const std::pair<const char*, bool> cases[] = {
      {"true", true},    {R"("1")", true},      {R"(" TRUE ")", true}, {"1", true},
      {R"("0")", false}, {R"("false")", false}, {R"("yes")", false},   {"null", false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(aj::readBool(member(value), "v", false), expected) << value;
  EXPECT_TRUE(aj::readBool(member(R"("yes")"), "v", true));
  EXPECT_FALSE(aj::readBool(member(R"("false")"), "v", true));
}

TEST(AccountJsonTest, ObjectsAndItemLists) {
  EXPECT_TRUE(aj::asMap(parseJson("[1]")).is_object());
  EXPECT_TRUE(aj::asMap(parseJson("[1]")).empty());
  EXPECT_TRUE(aj::objectAt(member("3"), "v").empty());
  EXPECT_FALSE(aj::hasObject(member("3"), "v"));
  EXPECT_TRUE(aj::hasObject(member("{}"), "v"));

  EXPECT_TRUE(aj::objectItems(parseJson("{}"), "v").empty());
  EXPECT_TRUE(aj::objectItems(member("null"), "v").empty());
  const Json list = member(R"([{"a": 1}, 3, "x"])");  // the items point into it
  const auto items = aj::objectItems(list, "v");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ((*items[0])["a"], 1);
  EXPECT_TRUE(items[1]->is_object() && items[1]->empty());
  EXPECT_THROW(aj::objectItems(member(R"({"a": 1})"), "v"), platform::JsonTypeError);
  EXPECT_THROW(aj::objectItems(member(R"("list")"), "v"), platform::JsonTypeError);
}

}  // namespace
}  // namespace brisvale
