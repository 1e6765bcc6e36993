/*
 * Checks dumpJson, parseJson and their byte and QString helpers on fixed texts. Member order and
 * number kinds must survive both ways, while invalid UTF-8 and non-finite doubles are replaced on
 * writing. Malformed or too deeply nested text must be refused, by tryParseJson with absent and by
 * parseJson with an exception.
 */
#include "platform/core/json.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(CoreJsonDump, CompactKeepsOrderAndNumberKinds) {
  // The keys are out of alphabetical order, so a sorting object type would fail here.
  Json value = Json::object();
  value["z"] = 1;
  // A double with a whole value must keep its ".0", or it would come back as an integer.
  value["a"] = 443.0;
  value["m"] = Json::array({"x/y", nullptr, true, -7, 0.1});
  value["text"] = "中文 \"q\" \\ \n\t\x01";
  EXPECT_EQ(dumpJson(value), R"({"z":1,"a":443.0,"m":["x/y",null,true,-7,0.1],"text":"中文 \"q\" \\ \n\t\u0001"})");
}

TEST(CoreJsonDump, IndentTwoForFiles) {
  const Json value = {{"saved_at", "2026-06-26T08:00:00.000Z"}, {"data", {{"k", Json::array()}}}};
  EXPECT_EQ(dumpJson(value, 2),
            "{\n  \"saved_at\": \"2026-06-26T08:00:00.000Z\",\n  \"data\": {\n    \"k\": []\n  }\n}");
}

TEST(CoreJsonDump, InvalidUtf8IsReplacedNotThrown) {
  Json value = Json::object();
  // The lone \xc3 becomes one replacement character and the "(" after it survives. The three bytes
  // of the encoded surrogate \xed\xa0\x80 become one each.
  value[std::string("k\xff")] = std::string("a\xc3(b\xed\xa0\x80");
  std::string out;
  ASSERT_NO_THROW(out = dumpJson(value));
  EXPECT_EQ(out, "{\"k\xEF\xBF\xBD\":\"a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  // The replaced text is valid JSON again.
  EXPECT_TRUE(tryParseJson(out).has_value());
}

TEST(CoreJsonDump, NonFiniteDoublesWriteNull) {
  EXPECT_EQ(dumpJson(Json::array({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})),
            "[null,null]");
}

TEST(CoreJsonParse, RoundTripKeepsOrderAndKinds) {
  // The number under "d" is the least 64-bit signed integer, which has no positive counterpart in
  // that type.
  const std::string text = R"({"b":{"y":1,"x":[1.5,2,"s"]},"a":null,"c":443.0,"d":-9223372036854775808})";
  const Json value = parseJson(text);
  EXPECT_EQ(dumpJson(value), text);
  EXPECT_TRUE(value["c"].is_number_float());
  EXPECT_TRUE(value["b"]["y"].is_number_integer());
  EXPECT_EQ(value.begin().key(), "b");
}

TEST(CoreJsonParse, AcceptsBomAndSurroundingBlanks) {
  EXPECT_EQ(parseJson("\xEF\xBB\xBF {\"a\":1} \n"), (Json{{"a", 1}}));
  EXPECT_EQ(parseJson(QByteArray(" [1] ")), Json::array({1}));
  EXPECT_EQ(jsonFromQString(QStringLiteral("\"中\"")), Json("中"));
}

// Includes near misses of JSON, invalid UTF-8 inside strings, and numbers such as 1e400 that
// exceed a double's range and must not become infinity.
TEST(CoreJsonParse, RejectsMalformedInput) {
  const char* cases[] = {
      "",
      " ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "{'a':1}",
      "nul",
      "01",
      "1 2",
      "{} x",
      "\"a",
      "[\"\\x\"]",
      "NaN",
      "Infinity",
      "/*c*/1",
      "\"\xff\"",
      "\"\xed\xa0\x80\"",
      "{\"a\" 1}",
      "1e400",
      "[-1e400]",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(tryParseJson(text).has_value());
    EXPECT_THROW(parseJson(text), JsonParseError);
  }
}

TEST(CoreJsonParse, ErrorCarriesPosition) {
  try {
    parseJson("[1, 2, x]");
    // Reached only if parseJson returns without throwing.
    FAIL() << "no error";
  } catch (const JsonParseError& e) {
    EXPECT_GT(e.position(), 0u);
    EXPECT_NE(std::string(e.what()).find("parse"), std::string::npos);
  }
}

// Wraps `inner` in `depth` arrays: nested(2) gives [[1]].
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// Tests both sides of the limit: kMaxJsonDepth levels pass and one more is refused.
TEST(CoreJsonParse, DepthLimit) {
  EXPECT_TRUE(tryParseJson(nested(kMaxJsonDepth)).has_value());
  EXPECT_FALSE(tryParseJson(nested(kMaxJsonDepth + 1)).has_value());
  EXPECT_THROW(parseJson(nested(kMaxJsonDepth + 1)), JsonParseError);
  // Far too deep: refused quickly, no stack exhaustion.
  EXPECT_FALSE(tryParseJson(nested(1'000'000)).has_value());
  // Brackets inside strings are text, not nesting; an escaped quote does not end the string.
  const std::string inString = "\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"";
  EXPECT_TRUE(tryParseJson(nested(kMaxJsonDepth - 1, inString)).has_value());
  // The key ends in an escaped backslash, so the quote after it does close the string. The object
  // adds one level to the kMaxJsonDepth - 1 arrays, which lands exactly on the limit.
  EXPECT_TRUE(tryParseJson("{\"a\\\\\":" + nested(kMaxJsonDepth - 1) + "}").has_value());
}

TEST(CoreJsonBytes, HelpersAgreeWithDump) {
  const Json value = {{"name", "线路"}, {"port", 51820}};
  EXPECT_EQ(toJsonBytes(value), QByteArray(dumpJson(value).c_str()));
  EXPECT_EQ(jsonToQString(value), QStringLiteral("{\"name\":\"线路\",\"port\":51820}"));
  // Three breaks: after the opening brace and after each of the two members.
  EXPECT_EQ(toJsonBytes(value, 2).count('\n'), 3);
  EXPECT_EQ(jsonFromQString(jsonToQString(value)), value);
}

}  // namespace
}  // namespace platform
