// The simdjson readers against the nlohmann ones: for every text of a corpus, the same tree and
// the same result of every lenient reader; where simdjson refuses a text, readJsonText gives
// parseJson's value or parseJson's error.

#include "platform/core/simd_lenient.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/text.h"

namespace platform {
namespace {

// Values both parsers read; each is checked alone, as a list element and as an object member.
const char* const kValues[] = {"null",
                               "true",
                               "false",
                               "0",
                               "-0",
                               "7",
                               "-7",
                               "443",
                               "443.0",
                               "12.50",
                               "-2.7",
                               "12.9",
                               "1e3",
                               "1E-2",
                               "0.1",
                               "1e-400",
                               "2.5e-310",
                               "9223372036854775807",
                               "9223372036854775808",
                               "-9223372036854775808",
                               "18446744073709551615",
                               "\"\"",
                               "\" \"",
                               "\"443\"",
                               "\" +443 \"",
                               "\"0x1F\"",
                               "\"1_000\"",
                               "\"2.0\"",
                               "\".5\"",
                               "\"5.\"",
                               "\"-2e-3\"",
                               "\"NaN\"",
                               "\"Infinity\"",
                               "\"1e400\"",
                               "\"TRUE\"",
                               "\" true \"",
                               "\"1\"",
                               "\"0\"",
                               "\" 0 \"",
                               "\"yes\"",
                               "\"香港 1 线\"",
                               "\"\\u00e9\\ud83d\\ude00\"",
                               "\"a\\u0000b\"",
                               "\"\\\"/\\\\\"",
                               "\"2026-06-26T08:00:00.123Z\"",
                               "\" 2026-06-26T08:00:00Z \"",
                               "\"2026-06-26 08:00:00\"",
                               "\"\\u3000\"",
                               "[]",
                               "{}",
                               "[1,\"a\",null,true,2.50,{\"k\":[]}]",
                               "[\" x \",null,\"\",3,\"y\"]",
                               "{\"b\":1,\"a\":2}",
                               "{\"a\":1,\"a\":2}",
                               "{\"a\":{\"x\":1},\"b\":0,\"a\":[1.0]}",
                               "[{\"a\":1},2,{},null,[{}]]"};

// One text as read by both parsers; simd is empty if simdjson refused it.
struct Parsed {
  Json json;
  std::optional<SimdDocument> simd;
};

// A refusal is only recorded here, not fatal, so callers assert on simd before they dereference
// it.
Parsed parseBoth(const std::string& text) {
  Parsed parsed{parseJson(text), SimdDocument::tryParse(text)};
  EXPECT_TRUE(parsed.simd.has_value()) << text;
  return parsed;
}

// Both arguments deduce one T, so two readers whose result types differ between the parsers would
// not compile.
template <typename T>
void expectSame(const T& a, const T& b, const std::string& what) {
  EXPECT_EQ(a, b) << what;
}

// Gives the message of the thrown error, or nullopt if the value was accepted. The auto parameter
// lets it take both a Json pointer and a SimdField.
std::optional<std::string> strictBoolError(const auto& value) {
  try {
    readStrictBool(value, "k");
    return std::nullopt;
  } catch (const JsonTypeError& e) {
    return std::string(e.what());
  }
}

// Folds both outcomes into one text, the list's size or the error message, so a single comparison
// covers them.
std::optional<std::string> strictListError(const auto& value) {
  try {
    return std::to_string(readObjectListStrict(value, "k").size());
  } catch (const JsonTypeError& e) {
    return std::string(e.what());
  }
}

// Every reader on the same value from both parsers.
void expectSameReaders(const Json* json, const SimdField& simd, const std::string& what) {
  expectSame(readText(json), readText(simd), what + " readText");
  expectSame(readInt(json), readInt(simd), what + " readInt");
  expectSame(readIntRejectingFraction(json), readIntRejectingFraction(simd), what + " rejecting");
  expectSame(readIntTruncatingFraction(json), readIntTruncatingFraction(simd), what + " truncating");
  expectSame(readDouble(json), readDouble(simd), what + " readDouble");
  expectSame(readBool(json), readBool(simd), what + " readBool");
  expectSame(readBool(json, BoolText::exact), readBool(simd, BoolText::exact), what + " readBool exact");
  expectSame(readFlag(json), readFlag(simd), what + " readFlag");
  expectSame(readTime(json), readTime(simd), what + " readTime");
  // Compares whether each side throws and with what message, so both parsers must name the found
  // type alike.
  expectSame(strictBoolError(json), strictBoolError(simd), what + " readStrictBool");
  expectSame(readObjectList(json).size(), readObjectList(simd).size(), what + " readObjectList");
  expectSame(strictListError(json), strictListError(simd), what + " readObjectListStrict");
  expectSame(readTags(json), readTags(simd), what + " readTags");
  // The default rule and two mixes of the options, since each option can change what is kept or
  // trimmed.
  for (const TextListRule rule : {TextListRule{}, TextListRule{true, true, false}, TextListRule{false, false, true}}) {
    expectSame(readTextList(json, rule), readTextList(simd, rule), what + " readTextList");
  }
}

// The parameter is one JSON text from kValues, used both alone and inside an object.
class SimdReaders : public testing::TestWithParam<const char*> {};

TEST_P(SimdReaders, GiveTheReferenceTreeAndReadings) {
  const std::string value = GetParam();
  const Parsed alone = parseBoth(value);
  // The lines below dereference simd, so a refused text has to end the test here.
  ASSERT_TRUE(alone.simd);
  const SimdValue root = alone.simd->root();
  // Dumps are compared because they also show member order and number form: 443 and 443.0 are
  // equal as numbers but not as text.
  EXPECT_EQ(dumpJson(toJson(root)), dumpJson(alone.json)) << value;
  // Integers and doubles stay apart; "-0" is parseJson's signed 0 and simdjson's unsigned 0,
  // the same value to every reader and writer.
  EXPECT_EQ(toJson(root).is_number_float(), alone.json.is_number_float()) << value;
  // The exact type also separates signed from unsigned integers, which is the one point where "-0"
  // differs.
  if (value != "-0") {
    EXPECT_EQ(toJson(root).type(), alone.json.type()) << value;
  }
  EXPECT_EQ(textForm(root), textForm(alone.json)) << value;
  EXPECT_STREQ(jsonTypeName(root), jsonTypeName(alone.json)) << value;
  // A null root is passed as an absent field, which is what field() hands the readers for a null
  // member.
  expectSameReaders(alone.json.is_null() ? nullptr : &alone.json, root.is_null() ? SimdField() : SimdField(root),
                    value);

  // As a member, behind a null, a missing and a duplicate key (the last value counts).
  const std::string object = "{\"k\":null,\"v\":0,\"v\":" + value + ",\"w\":" + value + "}";
  // For the value 443 the text is {"k":null,"v":0,"v":443,"w":443}, so taking the first "v" would
  // read 0 and show up as a difference.
  const Parsed member = parseBoth(object);
  ASSERT_TRUE(member.simd);
  // Also checks that the duplicate "v" is merged into one member in the same way by both.
  EXPECT_EQ(dumpJson(toJson(member.simd->root())), dumpJson(member.json)) << object;
  // The search has to pass a null and an absent key before it reaches the duplicated one.
  expectSameReaders(field(member.json, {"k", "missing", "v"}), field(member.simd->root(), {"k", "missing", "v"}),
                    object);
  // A longer key list in which only the last key exists at the top level. If the value is an
  // object with its own "a" or "b", as in {"b":1,"a":2}, those nested members must not be found.
  expectSameReaders(field(member.json, {"a", "b", "c", "d", "w"}),
                    field(member.simd->root(), {"a", "b", "c", "d", "w"}), object);
}

// Runs the comparison once for each text in kValues, so a new text there is covered without
// further code.
INSTANTIATE_TEST_SUITE_P(Corpus, SimdReaders, testing::ValuesIn(kValues));

TEST(SimdField, FirstPresentNonNullKeyWithTheLastValueOfADuplicate) {
  // Two duplicates with opposite outcomes: "camel" ends in a text, "dup" ends in null.
  const auto document = SimdDocument::tryParse(R"({"snake":null,"camel":"c","camel":"d","zero":0,"dup":1,"dup":null})");
  ASSERT_TRUE(document);
  const SimdValue obj = document->root();
  // "snake" is null, so "camel" answers, with its last value "d" and not "c".
  EXPECT_EQ(readText(field(obj, {"snake", "camel"})), QStringLiteral("d"));
  EXPECT_EQ(readText(field(obj, {"zero", "camel"})), QStringLiteral("0"));
  // A duplicate whose last value is null counts as null.
  EXPECT_EQ(readText(field(obj, {"dup", "zero"})), QStringLiteral("0"));
  // An absent result is false in a boolean context, whether the key is missing or its value is
  // null.
  EXPECT_FALSE(field(obj, {"missing", "snake"}));
  EXPECT_FALSE(field(obj, {}));
  // A duplicate keeps the place of its first occurrence and takes the value of its last, so
  // "camel" stays second. The null of "dup" remains in the tree although field() skips it.
  EXPECT_EQ(dumpJson(toJson(obj)), R"({"snake":null,"camel":"d","zero":0,"dup":null})");
}

// Keys alike in length and in their first, middle and last bytes are still told apart, as are
// an empty key and keys with a NUL or beyond the first bytes' reach.
TEST(SimdField, KeysAlikeInPlacesAreToldApart) {
  // The doubled backslash leaves the NUL as a JSON escape, so the key becomes three bytes, a, NUL
  // and d, only once it is parsed.
  const auto document = SimdDocument::tryParse(
      "{\"axcd\":1,\"aycd\":2,\"\":3,\"a\\u0000d\":4,\"region_name_long_a\":5,\"region_name_long_b\":6}");
  ASSERT_TRUE(document);
  const SimdValue obj = document->root();
  EXPECT_EQ(readInt(field(obj, "axcd")), 1);
  EXPECT_EQ(readInt(field(obj, "aycd")), 2);
  // Same length and same outer bytes as two real keys, so only a full comparison can reject it.
  EXPECT_FALSE(field(obj, "azcd"));
  EXPECT_EQ(readInt(field(obj, "")), 3);
  // The length is given because a view made from the bare literal would end at the NUL and look
  // for "a".
  EXPECT_EQ(readInt(field(obj, std::string_view("a\0d", 3))), 4);
  EXPECT_FALSE(field(obj, std::string_view("a\0e", 3)));
  EXPECT_EQ(readInt(field(obj, "region_name_long_b")), 6);
  // The first key differs from real ones in its last byte only; it must miss so that the second
  // can answer.
  EXPECT_EQ(readInt(field(obj, {"region_name_long_c", "region_name_long_a"})), 5);
}

// Look-ups that move between objects, and a document parsed where a freed one was, each find
// their own object's members.
TEST(SimdField, EachObjectAnswersForItselfWhereverItsDocumentLived) {
  // The outer object has "k" on both sides of the nested one, so a search that stops early or
  // strays inside gives "outer" or "inner" instead of "last".
  const auto document = SimdDocument::tryParse(R"({"k":"outer","in":{"k":"inner","x":1},"y":2,"k":"last"})");
  ASSERT_TRUE(document);
  const SimdValue outer = document->root();
  const SimdValue inner = *field(outer, "in");
  // The look-ups alternate between the two objects on purpose: anything remembered from one must
  // not answer for the other.
  EXPECT_EQ(readText(field(outer, "k")), QStringLiteral("last"));
  EXPECT_EQ(readText(field(inner, "k")), QStringLiteral("inner"));
  // "y" belongs to the outer object only, and "x" below to the inner one only.
  EXPECT_FALSE(field(inner, "y"));
  EXPECT_EQ(readInt(field(outer, "y")), 2);
  EXPECT_FALSE(field(outer, "x"));
  // Each document is destroyed at the end of its round, so the next may occupy the same memory.
  // The key and the text's length stay the same, and only the value shows whether a stale answer
  // was used.
  for (const char* value : {"1", "2", "3"}) {
    const std::string text = std::string(R"({"k":)") + value + "}";
    const auto again = SimdDocument::tryParse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(readText(field(again->root(), "k")), QString::fromLatin1(value));
  }
}

// Builds arrays inside one another, so nested(2) is [[]]. It serves to probe the depth limit from
// both sides.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// An empty result means that parseJson accepted the text, so callers test it with empty().
std::string parseError(std::string_view text) {
  try {
    parseJson(text);
    return {};
  } catch (const JsonParseError& e) {
    return e.what();
  }
}

// What readJsonText makes of a text: the dump of its value, or the error's message.
std::string readBoth(std::string_view text) {
  try {
    // The callback is generic because readJsonText passes the root of whichever parser read the
    // text. The prefix added here makes the choice visible to the tests.
    return readJsonText(text, [](const auto& root) {
      // if constexpr drops the other branch for each root type, so toJson is not instantiated for
      // a root that is a Json already.
      if constexpr (std::is_same_v<std::decay_t<decltype(root)>, Json>) {
        return "nlohmann " + dumpJson(root);
      } else {
        return "simdjson " + dumpJson(toJson(root));
      }
    });
  } catch (const JsonParseError& e) {
    return std::string("error ") + e.what();
  }
}

struct TextCase {
  std::string text;
  // False does not mean that the text is bad: 18446744073709551617 is refused by simdjson but read
  // by parseJson, as a double.
  bool simdjsonReads;
};

class SimdTexts : public testing::TestWithParam<TextCase> {};

TEST_P(SimdTexts, ReadOrFallBackToTheReference) {
  const TextCase& c = GetParam();
  // The reference decides first whether the text is valid; the rest is measured against that.
  const std::string error = parseError(c.text);
  EXPECT_EQ(SimdDocument::tryParse(c.text).has_value(), c.simdjsonReads);
  if (error.empty()) {
    // Checks the value and the parser that gave it, so a needless fallback fails as well as a
    // wrong tree.
    EXPECT_EQ(readBoth(c.text), (c.simdjsonReads ? "simdjson " : "nlohmann ") + dumpJson(parseJson(c.text)));
  } else {
    // A text that the reference rejects must not be accepted by simdjson, or readJsonText would
    // return a value where parseJson fails.
    EXPECT_FALSE(c.simdjsonReads);
    // The message has to match too, so a caller cannot tell from the error which parser was tried
    // first.
    EXPECT_EQ(readBoth(c.text), "error " + error);
  }
}

// Read in place, a text followed by bytes that would close or continue it reads as its copy does.
TEST_P(SimdTexts, InPlaceReadIgnoresWhatFollowsTheText) {
  const std::string& text = GetParam().text;
  // The unclosed text "abc followed by a quote would look complete, and so would an open array
  // followed by a bracket.
  for (const char after : {'"', '}', ']', '1', '\\'}) {
    const std::string buffer = text + std::string(SimdDocument::kPadding, after);
    // The view covers the text alone, though the buffer goes on for kPadding more bytes.
    const std::string_view inPlace(buffer.data(), text.size());
    // The second argument tells how many readable bytes follow the view, which lets the parser
    // work on the buffer without a padded copy.
    const std::optional<SimdDocument> read = SimdDocument::tryParse(inPlace, SimdDocument::kPadding);
    ASSERT_EQ(read.has_value(), GetParam().simdjsonReads) << "followed by " << after;
    if (read) EXPECT_EQ(dumpJson(toJson(read->root())), dumpJson(parseJson(text))) << "followed by " << after;
  }
}

// The text that fills most of a file takes over the file's buffer, with room for its own read in
// place; another large text gets a buffer of its own; both read as the reference reads them.
TEST(SimdFileRead, TheFileTextTakesOverTheBuffer) {
  // Sizes decide the outcome: the main text is about 200 KiB of a file of some 270 KiB, while this
  // one is large but far from most of it.
  const std::string other(70 * 1024, 'x');
  // Ends in an escaped quote, two bytes in the file and one in the value, so the text must be
  // unescaped and not just moved.
  const std::string main = std::string(200 * 1024, 'y') + "\\\"";
  const std::string file = "{\"small\":\"s\",\"other\":\"" + other + "\",\"n\":[1,{\"main\":\"" + main + "\"}]}";
  std::string bytes;
  // Reserved before the assignment, so the padding is already there and the address taken below is
  // that of the final buffer.
  bytes.reserve(file.size() + SimdDocument::kPadding);
  bytes.assign(file);
  const char* buffer = bytes.data();
  const std::optional<Json> read = tryReadJson(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(dumpJson(*read), dumpJson(parseJson(file)));
  // The buffer has left the caller's string, so its bytes cannot be used after a successful read
  // of this kind.
  EXPECT_TRUE(bytes.empty());
  const std::string& taker = (*read)["n"][1]["main"].get_ref<const std::string&>();
  // The same address proves that the buffer itself was handed over and the long text not copied
  // elsewhere.
  EXPECT_EQ(taker.data(), buffer);
  // The spare capacity must hold kPadding bytes, or a later in-place parse of this text would lack
  // the room it needs.
  EXPECT_GE(taker.capacity() - taker.size(), SimdDocument::kPadding);
  const std::string& own = (*read)["other"].get_ref<const std::string&>();
  EXPECT_NE(own.data(), buffer);
  EXPECT_GE(own.capacity() - own.size(), SimdDocument::kPadding);
}

// Without a large text, or read by the reference, the caller keeps its bytes.
TEST(SimdFileRead, OtherwiseTheBytesStayWithTheCaller) {
  // The second text is large but has no closing quote or brace, so size alone must not cost the
  // caller its bytes when the read fails.
  for (const std::string& file :
       {std::string(R"({"a":"short","b":[1,2]})"), "{\"a\":\"" + std::string(70 * 1024, 'x')}) {
    std::string bytes = file;
    const std::optional<Json> read = tryReadJson(bytes);
    EXPECT_EQ(bytes, file);
    // Success has to agree with the reference; only the start of the text goes into the message,
    // as one of them is 70 KiB long.
    EXPECT_EQ(read.has_value(), tryParseJson(file).has_value()) << file.substr(0, 20);
  }
}

// A byte order mark is skipped before a value but is not a value by itself. Depth 512 is read and
// 513 is left to the reference. The text with a trailing NUL is built with an explicit length of
// 4, since a plain literal would lose that byte.
INSTANTIATE_TEST_SUITE_P(
    Corpus, SimdTexts,
    testing::Values(TextCase{"\xEF\xBB\xBF{\"a\":1}", true}, TextCase{" \n[1] \t", true}, TextCase{nested(512), true},
                    TextCase{nested(513), false}, TextCase{"18446744073709551617", false},
                    TextCase{"[-9223372036854775809]", false},
                    TextCase{"{\"a\":123456789012345678901234567890}", false}, TextCase{"\"\xFF\"", false},
                    TextCase{"[\"\xC3\"]", false}, TextCase{"\"\xED\xA0\x80\"", false},
                    TextCase{"[\"\\ud800\"]", false}, TextCase{"[\"\\udc00x\"]", false}, TextCase{"{\"a\":[1,2", false},
                    TextCase{"{\"a\"", false}, TextCase{"\"abc", false}, TextCase{"", false}, TextCase{"  ", false},
                    TextCase{"[1,]", false}, TextCase{"{\"a\":1,}", false}, TextCase{"[1] [2]", false},
                    TextCase{"01", false}, TextCase{"1.", false}, TextCase{"NaN", false}, TextCase{"[\"a\tb\"]", false},
                    TextCase{std::string("[1]\0", 4), false}, TextCase{"\xEF\xBB\xBF", false}, TextCase{"tru", false}));

}  // namespace
}  // namespace platform
