// The reading rules every account answer and cache goes through.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

// Wraps a JSON literal as the member "v", so member("5") is {"v": 5}. A JSON string needs its own
// quotes, hence the raw literals in the tables.
Json member(const char* valueJson) { return parseJson(std::string(R"({"v": )") + valueJson + "}"); }

struct IntCase {
  const char* value;
  std::optional<qint64> lenient;
};

// The notation decides: 2.0 is whole but written as a fraction, so it is no integer, and the same
// holds for the text "2.0". The last row is 2^53 + 1, which a double cannot hold, so it would come
// out changed if the reader went through one.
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
    EXPECT_EQ(platform::readInt(member(c.value), "v"), c.lenient) << c.value;
    // The same table serves both readers: where the first finds no integer, the second must give
    // 0.
    EXPECT_EQ(platform::readIntOrZero(member(c.value), "v"), c.lenient.value_or(0)) << c.value;
  }
  EXPECT_EQ(platform::readInt(parseJson("{}"), "v"), std::nullopt);
}

TEST(AccountJsonTest, TextFlagAndTime) {
  EXPECT_EQ(platform::readText(member("7"), "v"), "7");
  EXPECT_EQ(platform::readText(member("true"), "v"), "true");
  EXPECT_EQ(platform::readText(member("null"), "v"), std::nullopt);
  // An empty text is a value here, while readNonEmptyText below treats it as absent.
  EXPECT_EQ(platform::readText(member(R"("")"), "v"), "");
  EXPECT_EQ(platform::readNonEmptyText(member(R"("")"), "v"), std::nullopt);

  EXPECT_TRUE(platform::readFlag(member("true"), "v"));
  // Stricter than readBool: the text "true" and the number 1 do not count.
  for (const char* v : {R"("true")", "1", "null", "false"}) EXPECT_FALSE(platform::readFlag(member(v), "v")) << v;

  // 16:15:30 at +08:00 is 08:15:30 UTC, so the offset is applied and not just skipped.
  EXPECT_EQ(platform::readTime(member(R"("2026-06-26T16:15:30+08:00")"), "v"),
            platform::parseIso(u"2026-06-26T08:15:30Z"));
  // The sixth decimal must survive, as times are kept to the microsecond.
  EXPECT_EQ(platform::readTime(member(R"("2026-06-26T08:00:00.000001Z")"), "v"),
            platform::parseIso(u"2026-06-26T08:00:00.000001Z"));
  for (const char* v : {R"("")", R"("soon")", "12", "null"})
    EXPECT_EQ(platform::readTime(member(v), "v"), std::nullopt) << v;
}

TEST(AccountJsonTest, ReadBoolTakesTrimmedWordsAndDigits) {
  const std::pair<const char*, bool> cases[] = {
      {"true", true},    {R"("1")", true},      {R"(" TRUE ")", true}, {"1", true},
      {R"("0")", false}, {R"("false")", false}, {R"("yes")", false},   {"null", false},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(platform::readBool(member(value), "v").value_or(false), expected) << value;
  // Falling back to true shows what the table cannot: "yes" gives no value at all, while "false"
  // gives a real false.
  EXPECT_TRUE(platform::readBool(member(R"("yes")"), "v").value_or(true));
  EXPECT_FALSE(platform::readBool(member(R"("false")"), "v").value_or(true));
}

TEST(AccountJsonTest, ObjectsAndItemLists) {
  EXPECT_TRUE(platform::objectOrEmpty(parseJson("[1]")).is_object());
  EXPECT_TRUE(platform::objectOrEmpty(parseJson("[1]")).empty());
  EXPECT_TRUE(platform::readObject(member("3"), "v").empty());
  // readObject gives an empty object for a 3 as well as for {}; hasObject tells the two apart.
  EXPECT_FALSE(platform::hasObject(member("3"), "v"));
  EXPECT_TRUE(platform::hasObject(member("{}"), "v"));

  EXPECT_TRUE(platform::readObjectItems(parseJson("{}"), "v").empty());
  EXPECT_TRUE(platform::readObjectItems(member("null"), "v").empty());
  // Must be a named value, since a temporary would be gone before the items are looked at.
  const Json list = member(R"([{"a": 1}, 3, "x"])");  // the items point into it
  const auto items = platform::readObjectItems(list, "v");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ((*items[0])["a"], 1);
  // An item that is no object becomes an empty one, so count and positions stay those of the list.
  EXPECT_TRUE(items[1]->is_object() && items[1]->empty());
  // Absent and null mean no items, but another type in place of the list throws.
  EXPECT_THROW(platform::readObjectItems(member(R"({"a": 1})"), "v"), platform::JsonTypeError);
  EXPECT_THROW(platform::readObjectItems(member(R"("list")"), "v"), platform::JsonTypeError);
}

}  // namespace
}  // namespace brisvale
