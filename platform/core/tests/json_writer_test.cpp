/*
 * Holds appendJson, appendJsonString and JsonWriter to the exact bytes of dumpJson, which serves
 * as the reference, so expected texts are computed and not spelt out. Strings are tried as named
 * cases, as random bytes and as random valid text; numbers and whole trees follow. The last test
 * makes the writer's calls one by one and compares the result with the same tree built as Json.
 */
#include "platform/core/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/core/text.h"

namespace platform {
namespace {

std::string written(const Json& value) {
  std::string out;
  appendJson(out, value);
  return out;
}

// `name` only labels the case; `utf8` is a std::string so that it can hold zero bytes.
struct StringCase {
  const char* name;
  std::string utf8;
};

// The parameterised cases run as Cases/JsonWriterString, a suite apart from the plain tests of the
// same name below.
class JsonWriterString : public ::testing::TestWithParam<StringCase> {};

// Every string form, valid or not, is written as the reference writer writes it.
TEST_P(JsonWriterString, MatchesDumpJson) {
  const std::string& utf8 = GetParam().utf8;
  // Starts non-empty to show that the writer appends and leaves earlier output alone.
  std::string out = "prefix";
  appendJsonString(out, std::string_view(utf8));
  EXPECT_EQ(out, "prefix" + dumpJson(Json(utf8)));
}

// The zero byte is added as a std::string of its own, since a literal converted without a length
// would end there. In "control run" the 41 control characters grow to six bytes each, 246 in all,
// which tests output much longer than its input. The invalid cases cover missing, stray and cut
// sequences, overlong forms, a surrogate and a code point above the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonWriterString,
    ::testing::Values(StringCase{"empty", ""}, StringCase{"ascii", "hk-01 Hong Kong/1"},
                      StringCase{"escapes", "\"q\" \\ \b\f\n\r\t"},
                      StringCase{"controls", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0')},
                      StringCase{"control run", std::string(41, '\x02') + "\"\\\"\\\"\\\"\\\"\\"},
                      StringCase{"chinese", "香港 01 · 推荐"}, StringCase{"astral", "\xF0\x9F\x98\x80 ok"},
                      StringCase{"lone lead", "a\xc3(b"}, StringCase{"surrogate", "x\xed\xa0\x80y"},
                      StringCase{"overlong", "\xc0\xaf \xe0\x80\xaf"}, StringCase{"above max", "\xf4\x90\x80\x80"},
                      StringCase{"cut at end", "ab\xe4\xb8"}, StringCase{"stray continuation", "\x80\xbf z"},
                      StringCase{"bad then good", "\xff\xe4\xb8\xad"}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "lone lead"
      // becomes "lone_lead".
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// Random bytes, mostly invalid UTF-8, still match byte for byte.
TEST(JsonWriterString, RandomBytesMatchDumpJson) {
  // The fixed seed repeats the same rounds on each run with the same standard library, so a
  // reported round can be found again.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 5000; ++round) {
    std::string utf8;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
      // Lean towards bytes that start or continue sequences.
      const int b = byte(random);
      // Values below 128 are mapped to 0x80 to 0xBF, for example 0x41 to 0x81. So 192 of the 256
      // draws give a continuation byte, and ASCII does not occur.
      utf8.push_back(static_cast<char>(b < 128 ? 0x80 | (b & 0x3F) : b));
    }
    std::string out;
    appendJsonString(out, std::string_view(utf8));
    // ASSERT stops at the first mismatch, so one fault does not report thousands of rounds.
    ASSERT_EQ(out, dumpJson(Json(utf8))) << "round " << round;
  }
}

// Valid text with escapes at every place of the eight-byte words the writer scans.
TEST(JsonWriterString, RandomValidTextMatchesDumpJson) {
  // The zero byte needs the count constructor: the literal "\0" would convert to an empty string.
  // The pieces are one to four bytes long, which shifts the escapes to varying offsets.
  const std::string pieces[] = {
      "a", "Zz", "\"", "\\", "\n", "\t", std::string(1, '\0'), "\x1f", "\x7f", "香", "\xF0\x9F\x98\x80"};
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 5000; ++round) {
    std::string utf8;
    for (int n = length(random); n > 0; --n) utf8 += pieces[piece(random)];
    std::string out = "x";
    appendJsonString(out, std::string_view(utf8));
    ASSERT_EQ(out, "x" + dumpJson(Json(utf8))) << "round " << round;
  }
}

TEST(JsonWriterString, Utf16IsWrittenAsItsUtf8) {
  // Two texts hold an unpaired surrogate: a high one before "a", and a low one after a complete
  // pair. The last ends at 0x7F and 0x7FF, the highest codes of one and of two UTF-8 bytes.
  const QString texts[] = {QString(), QStringLiteral("香港 \"01\"\n\t"), QString(QChar(0xD800)) + QStringLiteral("a"),
                           QStringLiteral("😀") + QChar(0xDC00), QString(QChar(0x01)) + QChar(0x7F) + QChar(0x7FF)};
  for (const QString& text : texts) {
    std::string out;
    appendJsonString(out, QStringView(text));
    EXPECT_EQ(out, dumpJson(Json(toUtf8(text))));
  }
}

TEST(JsonWriterValue, NumbersMatchDumpJson) {
  const double doubles[] = {0.0,
                            -0.0,
                            0.1,
                            443.0,
                            12.5,
                            -1.5e-7,
                            1e20,
                            1e21,
                            123456789012345680.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::nan(""),
                            std::numeric_limits<double>::infinity()};
  // The texts are compared, not the values, so NaN, which does not equal itself, can be tested
  // like the rest.
  for (const double value : doubles) EXPECT_EQ(written(Json(value)), dumpJson(Json(value))) << value;
  // The largest unsigned value does not fit a signed 64-bit integer, so it must be written as
  // unsigned.
  const Json integers[] = {Json(0), Json(-1), Json(std::numeric_limits<std::int64_t>::min()),
                           Json(std::numeric_limits<std::uint64_t>::max())};
  for (const Json& value : integers) EXPECT_EQ(written(value), dumpJson(value));
}

TEST(JsonWriterValue, NestedTreeMatchesDumpJson) {
  const Json value = parseJson(
      R"({"z":1,"a":443.0,"m":["x/y",null,true,false,-7,0.1,[],{}],"中文":{"k\"":"v\n","deep":[[[{"x":[1]}]]]}})");
  EXPECT_EQ(written(value), dumpJson(value));
  // Built by hand, as the parser refuses invalid UTF-8 and could not supply such a key.
  Json invalidKey = Json::object();
  invalidKey[std::string("k\xff")] = std::string("a\xc3(b");
  EXPECT_EQ(written(invalidKey), dumpJson(invalidKey));
}

// The calls name only values, keys and brackets; the commas and colons must come from the writer,
// also after an empty object or array.
TEST(JsonWriterStream, CallsWriteTheTreeText) {
  std::string out;
  JsonWriter writer(out);
  writer.beginObject();
  writer.key("a");
  writer.texts({QStringLiteral("x"), QStringLiteral("香")});
  writer.key("b");
  writer.beginObject();
  writer.endObject();
  writer.key("c");
  writer.beginArray();
  writer.beginArray();
  writer.endArray();
  // An empty optional must still write null, or the array would lose an element.
  writer.number(std::optional<double>());
  writer.boolean(std::optional<bool>(true));
  writer.text(std::optional<QString>());
  writer.integer(-3);
  writer.value(Json::array({1, "two"}));
  writer.endArray();
  writer.key("d");
  writer.utf8("x");
  writer.endObject();
  // The members stand in the order of the calls above, since the dump keeps insertion order.
  const Json tree = {{"a", Json::array({"x", "香"})},
                     {"b", Json::object()},
                     {"c", Json::array({Json::array(), nullptr, true, nullptr, -3, Json::array({1, "two"})})},
                     {"d", "x"}};
  EXPECT_EQ(out, dumpJson(tree));
}

}  // namespace
}  // namespace platform
