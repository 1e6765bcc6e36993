/*
 * Pins how loosely typed JSON values turn into integers, doubles, booleans, text, times and lists.
 * Inputs come from parseJson or are built as Json values, then go to the readers by reference or
 * by pointer, where a null pointer stands for an absent field. An unusable scalar reads as nullopt
 * and an unusable list as an empty one, while readStrictBool and readObjectListStrict throw
 * JsonTypeError for values of the wrong kind. The pointer from field() goes straight into a
 * reader, so a missing key and a null value read alike.
 */
#include "platform/core/lenient.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/text.h"

namespace platform {
namespace {

// Expected results are addresses inside this object, so field() has to point into its argument and
// not at a copy. "snake" is present but null, while "zero" and "empty" hold values that a plain
// truth test would skip.
const Json kObj = parseJson(R"({"snake":null,"camel":"c","zero":0,"empty":"","list":[1]})");

TEST(CoreField, FirstPresentNonNullKey) {
  // The null under "snake" is passed over and the next key answers.
  EXPECT_EQ(field(kObj, {"snake", "camel"}), &kObj.at("camel"));
  // 0 is not null, so the search stops here and "camel" is not used.
  EXPECT_EQ(field(kObj, {"zero", "camel"}), &kObj.at("zero"));
  EXPECT_EQ(field(kObj, {"empty"}), &kObj.at("empty"));  // empty text is present
  EXPECT_EQ(field(kObj, {"missing", "snake"}), nullptr);
  EXPECT_EQ(field(kObj, {}), nullptr);
  EXPECT_EQ(field(kObj, "list"), &kObj.at("list"));
  // Keys apply to objects only: "0" does not index the array, and a string equal to the key is no
  // match.
  EXPECT_EQ(field(Json::array({1}), {"0"}), nullptr);
  EXPECT_EQ(field(Json("snake"), {"snake"}), nullptr);
  EXPECT_EQ(field(Json(), {"snake"}), nullptr);
}

// One table for the numeric and boolean readers, so the rules for blanks, signs and
// integral doubles are pinned in one place.
struct Case {
  // JSON source text, so a row for numeric text carries its own quotes inside the raw string.
  const char* json;
  // nullopt in an expected column means that the reader must refuse the value.
  std::optional<qint64> asInt;
  std::optional<double> asDouble;
  std::optional<bool> asBool;
};

const Case kCases[] = {
    // JSON numbers
    {"443", 443, 443.0, std::nullopt},
    {"-7", -7, -7.0, std::nullopt},
    {"0", 0, 0.0, false},
    {"1", 1, 1.0, true},
    {"443.0", std::nullopt, 443.0, std::nullopt},  // an integral double is not an integer
    {"2.5", std::nullopt, 2.5, std::nullopt},
    {"1e3", std::nullopt, 1000.0, std::nullopt},
    {"1.0", std::nullopt, 1.0, std::nullopt},
    {"9223372036854775807", std::numeric_limits<qint64>::max(), 9223372036854775807.0, std::nullopt},
    {"-9223372036854775808", std::numeric_limits<qint64>::min(), -9223372036854775808.0, std::nullopt},
    {"18446744073709551615", std::nullopt, 18446744073709551615.0, std::nullopt},
    // numeric text
    {R"("443")", 443, 443.0, std::nullopt},
    {R"(" 443 ")", 443, 443.0, std::nullopt},
    {R"("\t+443\n")", 443, 443.0, std::nullopt},
    {R"("-0")", 0, -0.0, std::nullopt},
    {R"("0")", 0, 0.0, false},
    {R"("1")", 1, 1.0, true},
    {R"(" 1 ")", 1, 1.0, true},
    {R"("007")", 7, 7.0, std::nullopt},
    {R"("443.0")", std::nullopt, 443.0, std::nullopt},
    {R"("2.0")", std::nullopt, 2.0, std::nullopt},
    {R"("1e3")", std::nullopt, 1000.0, std::nullopt},
    {R"("-2.5E-1")", std::nullopt, -0.25, std::nullopt},
    {R"(".5")", std::nullopt, 0.5, std::nullopt},
    {R"("5.")", std::nullopt, 5.0, std::nullopt},
    {R"("9223372036854775807")", std::numeric_limits<qint64>::max(), 9223372036854775807.0, std::nullopt},
    {R"("9223372036854775808")", std::nullopt, 9223372036854775808.0, std::nullopt},
    {R"("-9223372036854775809")", std::nullopt, -9223372036854775809.0, std::nullopt},
    {R"("+")", std::nullopt, std::nullopt, std::nullopt},
    {R"("+-1")", std::nullopt, std::nullopt, std::nullopt},
    {R"("1 2")", std::nullopt, std::nullopt, std::nullopt},
    {R"("0x1F")", std::nullopt, std::nullopt, std::nullopt},
    {R"("1_000")", std::nullopt, std::nullopt, std::nullopt},
    {R"("abc")", std::nullopt, std::nullopt, std::nullopt},
    {R"("")", std::nullopt, std::nullopt, std::nullopt},
    {R"("  ")", std::nullopt, std::nullopt, std::nullopt},
    {R"(".")", std::nullopt, std::nullopt, std::nullopt},
    {R"("1e")", std::nullopt, std::nullopt, std::nullopt},
    {R"("NaN")", std::nullopt, std::nullopt, std::nullopt},
    {R"("Infinity")", std::nullopt, std::nullopt, std::nullopt},
    {R"("1e999")", std::nullopt, std::nullopt, std::nullopt},
    {R"("١٢")", std::nullopt, std::nullopt, std::nullopt},  // non-ASCII digits
    // booleans and their text
    {"true", std::nullopt, std::nullopt, true},
    {"false", std::nullopt, std::nullopt, false},
    {R"("true")", std::nullopt, std::nullopt, true},
    {R"(" TRUE ")", std::nullopt, std::nullopt, true},
    {R"("False")", std::nullopt, std::nullopt, false},
    {R"("yes")", std::nullopt, std::nullopt, std::nullopt},
    {"2", 2, 2.0, std::nullopt},
    // everything else
    {"null", std::nullopt, std::nullopt, std::nullopt},
    {"[1]", std::nullopt, std::nullopt, std::nullopt},
    {R"({"a":1})", std::nullopt, std::nullopt, std::nullopt},
};

TEST(CoreLenientReaders, NumbersAndBooleansTable) {
  for (const Case& c : kCases) {
    // Names the row in a failure message, since the loop reports the same source line for each
    // row.
    SCOPED_TRACE(c.json);
    const Json value = parseJson(c.json);
    EXPECT_EQ(readInt(value), c.asInt);
    EXPECT_EQ(readInt(&value), c.asInt);
    EXPECT_EQ(readDouble(value), c.asDouble);
    EXPECT_EQ(readBool(value), c.asBool);
    EXPECT_EQ(readBool(&value), c.asBool);
  }
  // The cast selects the pointer overload. Json can itself be built from nullptr, which would mean
  // a JSON null and not an absent field.
  EXPECT_EQ(readInt(static_cast<const Json*>(nullptr)), std::nullopt);
  EXPECT_EQ(readDouble(static_cast<const Json*>(nullptr)), std::nullopt);
  EXPECT_EQ(readBool(static_cast<const Json*>(nullptr)), std::nullopt);
}

// The two named integer rules side by side: where they differ (fractional numbers) and where
// both refuse (out of range, overflowing text, non-integer text).
TEST(CoreLenientReaders, RejectingAndTruncatingIntegersTable) {
  struct IntCase {
    const char* json;
    // Result when a number stored as a double is refused, even a whole one such as 999.0.
    std::optional<qint64> rejecting;
    // Result when a double is cut toward zero, so -2.7 gives -2 and not -3.
    std::optional<qint64> truncating;
  };
  // Truncation is for JSON numbers only: 19.99 gives 19, but the text "19.99" is refused by both
  // rules. The range must be checked before a double is converted, because an out-of-range
  // conversion is undefined in C++. Near -2^63 doubles lie 1024 apart, so the row
  // -9.2233720368547748e18 is the first one above the limit, -9223372036854774784.
  const IntCase cases[] = {
      {"12", 12, 12},
      {"12.9", std::nullopt, 12},
      {"-2.7", std::nullopt, -2},
      {"999.0", std::nullopt, 999},
      {"19.99", std::nullopt, 19},
      {R"("19.99")", std::nullopt, std::nullopt},
      {R"(" 1999 ")", 1999, 1999},
      {R"("12")", 12, 12},
      {R"("true")", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"1e300", std::nullopt, std::nullopt},
      {"-1e300", std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},  // a double: 2^63 is out of range
      // stored as a double that rounds to -2^63, which is in range
      {"-9223372036854775809", std::nullopt, std::numeric_limits<qint64>::min()},
      {"100000000000000000000", std::nullopt, std::nullopt},  // too big for 64 bits
      {"9223372036854775807", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
      {"-9223372036854775808", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
      {"-9.2233720368547748e18", std::nullopt, -9223372036854774784},
      {R"("99999999999999999999")", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"[3]", std::nullopt, std::nullopt},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.json);
    const Json value = parseJson(c.json);
    EXPECT_EQ(readIntRejectingFraction(value), c.rejecting);
    EXPECT_EQ(readIntRejectingFraction(&value), c.rejecting);
    EXPECT_EQ(readIntTruncatingFraction(value), c.truncating);
    EXPECT_EQ(readIntTruncatingFraction(&value), c.truncating);
  }
  EXPECT_EQ(readIntTruncatingFraction(static_cast<const Json*>(nullptr)), std::nullopt);
}

TEST(CoreLenientReaders, BoolTextWithoutTrimming) {
  // BoolText::exact turns off trimming only; the next line shows that letter case is still
  // ignored.
  EXPECT_EQ(readBool(Json(" true "), BoolText::exact), std::nullopt);
  EXPECT_EQ(readBool(Json("TRUE"), BoolText::exact), true);
  EXPECT_EQ(readBool(Json("0"), BoolText::exact), false);
  // The rule concerns text, so a JSON number 1 reads as it does by default.
  EXPECT_EQ(readBool(Json(1), BoolText::exact), true);
}

TEST(CoreLenientReaders, NumericTextDirectly) {
  // Trimming covers Unicode blanks too: an ideographic space in front and a byte order mark
  // behind.
  EXPECT_EQ(parseDecimalInt(u"\u3000 51820 \uFEFF"), 51820);
  EXPECT_EQ(parseDecimalInt(u"-"), std::nullopt);
  EXPECT_EQ(parseDecimalDouble(u" +1.25 "), 1.25);
  // A leading point and a signed exponent are both accepted: -0.5 times 10 is -5.
  EXPECT_EQ(parseDecimalDouble(u"-.5e+1"), -5.0);
}

TEST(CoreLenientReaders, TextOfAnyValueButNull) {
  EXPECT_EQ(readText(Json(7)), u"7");
  EXPECT_EQ(readText(Json(true)), u"true");
  // The fraction survives, so a double stays distinguishable from the integer 443 in text form.
  EXPECT_EQ(readText(Json(443.0)), u"443.0");
  // A string comes back without quotes and untrimmed, unlike in the numeric readers.
  EXPECT_EQ(readText(Json(" keep blanks ")), u" keep blanks ");
  // Containers become compact JSON, where inner strings do keep their quotes.
  EXPECT_EQ(readText(Json::array({"a", "b"})), u"[\"a\",\"b\"]");
  EXPECT_EQ(readText(Json()), std::nullopt);
  // field() returns a null pointer for the null member, and readText passes that on as nullopt.
  EXPECT_EQ(readText(field(kObj, {"snake"})), std::nullopt);
  EXPECT_EQ(readText(field(kObj, {"snake", "camel"})), u"c");
}

TEST(CoreLenientReaders, StrictBoolAndFlag) {
  EXPECT_EQ(readStrictBool(Json(true)), true);
  EXPECT_EQ(readStrictBool(Json(false)), false);
  EXPECT_EQ(readStrictBool(Json()), std::nullopt);
  EXPECT_EQ(readStrictBool(static_cast<const Json*>(nullptr)), std::nullopt);
  // Even 1, 0 and "true", which readBool accepts, are type errors here; only a boolean, null or an
  // absent value passes.
  for (const char* bad : {R"("true")", "1", "0", "[]", "{}"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(readStrictBool(parseJson(bad), "is_recommended"), JsonTypeError);
  }
  // Caught by hand because the message is needed: it names the key and the type that was found.
  try {
    readStrictBool(Json("true"), "is_recommended");
  } catch (const JsonTypeError& e) {
    EXPECT_STREQ(e.what(), "expected boolean or null for \"is_recommended\", got string");
  }

  // readFlag returns a plain bool with no third state, so whatever is not the JSON boolean true
  // counts as false, without throwing.
  EXPECT_TRUE(readFlag(Json(true)));
  for (const char* notTrue : {"false", R"("true")", "1", "null"}) {
    SCOPED_TRACE(notTrue);
    const Json value = parseJson(notTrue);
    EXPECT_FALSE(readFlag(value));
    EXPECT_FALSE(readFlag(&value));
  }
  EXPECT_FALSE(readFlag(static_cast<const Json*>(nullptr)));
}

TEST(CoreLenientReaders, Time) {
  // The offset is applied: 16:15:30 at +08:00 is the same instant as 08:15:30 UTC.
  EXPECT_EQ(readTime(Json("2026-06-26T16:15:30+08:00")), parseIso(u"2026-06-26T08:15:30Z"));
  EXPECT_EQ(readTime(Json(" 2026-06-26T08:15:30Z ")), parseIso(u"2026-06-26T08:15:30Z"));
  EXPECT_EQ(readTime(Json("")), std::nullopt);
  EXPECT_EQ(readTime(Json("  ")), std::nullopt);
  EXPECT_EQ(readTime(Json("yesterday")), std::nullopt);
  // A number is not taken as seconds since the epoch; only text can be a time.
  EXPECT_EQ(readTime(Json(1750000000)), std::nullopt);
  EXPECT_EQ(readTime(Json()), std::nullopt);
  EXPECT_EQ(readTime(static_cast<const Json*>(nullptr)), std::nullopt);
}

TEST(CoreLenientLists, ObjectLists) {
  const Json list = parseJson(R"([{"a":1}, 2, "x", null, [], {"b":2}])");
  // Elements that are not objects are dropped silently and the rest keep their order, leaving 2 of
  // 6.
  const std::vector<Json> objects = readObjectList(list);
  // ASSERT stops the test here, because the next lines index the vector.
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0], (Json{{"a", 1}}));
  EXPECT_EQ(objects[1], (Json{{"b", 2}}));
  EXPECT_TRUE(readObjectList(Json::object()).empty());
  EXPECT_TRUE(readObjectList(static_cast<const Json*>(nullptr)).empty());

  // The list that was filtered above is an error under the strict rule, since some elements are
  // not objects.
  EXPECT_THROW(readObjectListStrict(list, "nodes"), JsonTypeError);
  EXPECT_EQ(readObjectListStrict(parseJson(R"([{"a":1},{}])")).size(), 2u);
  // Strictness covers the elements only: a value that is no list at all still gives an empty
  // result.
  EXPECT_TRUE(readObjectListStrict(Json("not a list")).empty());
  EXPECT_TRUE(readObjectListStrict(static_cast<const Json*>(nullptr)).empty());
}

TEST(CoreLenientLists, TextListsByRule) {
  const Json mixed = parseJson(R"([" Domestic ", "", "  ", 5, null, "a b", true])");
  // Tags are trimmed first and dropped if nothing is left, so both "" and "  " vanish. The null
  // stays as the text "null".
  EXPECT_EQ(readTags(mixed), (QStringList{"Domestic", "5", "null", "a b", "true"}));
  EXPECT_EQ(readTags(Json("domestic")), QStringList());
  EXPECT_EQ(readTags(static_cast<const Json*>(nullptr)), QStringList());

  // Untrimmed, nulls kept as their text form.
  EXPECT_EQ(readTextList(mixed), (QStringList{" Domestic ", "  ", "5", "null", "a b", "true"}));
  // Only the null goes. "  " stays because list elements are not trimmed, while "" is dropped
  // under either rule.
  EXPECT_EQ(readTextList(mixed, {.skipNulls = true}), (QStringList{" Domestic ", "  ", "5", "a b", "true"}));
  // A lone scalar becomes a list of one and, unlike an element of a list, is trimmed.
  EXPECT_EQ(readTextList(Json(" 10.0.0.1/32 "), {.scalarAsSingle = true}), QStringList{"10.0.0.1/32"});
  // Blank after trimming, so there is no element at all.
  EXPECT_EQ(readTextList(Json("  "), {.scalarAsSingle = true}), QStringList());
  EXPECT_EQ(readTextList(Json(), {.scalarAsSingle = true}), QStringList());
  // Without scalarAsSingle a lone string is not a list and gives nothing.
  EXPECT_EQ(readTextList(Json("x")), QStringList());
}

}  // namespace
}  // namespace platform
