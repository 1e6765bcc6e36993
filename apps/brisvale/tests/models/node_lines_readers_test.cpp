// The line list read straight from simdjson against the nlohmann reader: the same models for the
// backend's sample lines, generated lists and a corpus of awkward answers, and the same errors.

#include <gtest/gtest.h>

#include <string>

#include "models/node_line_v2.h"
#include "platform/core/json.h"
#include "platform/core/simd_json.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale {
namespace {

using platform::Json;

// One outcome of a read: a parsed response with an empty error, or no response and the exception's
// text. Because success leaves the error empty, comparing the two error strings is meaningful for
// good and bad texts alike.
struct Reading {
  std::optional<NodeLinesResponse> response;
  std::string error;
};

// Goes the long way round: text to a Json tree, then the tree to models. Only JsonParseError
// becomes a Reading; another exception would escape and fail the test.
Reading byReference(const std::string& text) {
  try {
    return {NodeLinesResponse::fromJson(platform::parseJson(text)), {}};
  } catch (const platform::JsonParseError& e) {
    return {std::nullopt, e.what()};
  }
}

// Hands the raw text to fromText and catches the same exception type as byReference, so the two
// Readings can be compared field by field.
Reading bySimdjson(const std::string& text) {
  try {
    return {NodeLinesResponse::fromText(text), {}};
  } catch (const platform::JsonParseError& e) {
    return {std::nullopt, e.what()};
  }
}

// The ASSERT lines guard the dereferences and indexing below them. A failed one leaves only this
// helper, so the calling test goes on to its next text.
void expectSameReading(const std::string& text, const std::string& what) {
  const Reading reference = byReference(text);
  const Reading simd = bySimdjson(text);
  EXPECT_EQ(simd.error, reference.error) << what;
  ASSERT_EQ(simd.response.has_value(), reference.response.has_value()) << what;
  // Presence is already known to be equal, so here both readers failed and their errors have been
  // compared.
  if (!reference.response) return;
  EXPECT_EQ(simd.response->apiVersion, reference.response->apiVersion) << what;
  EXPECT_EQ(simd.response->generatedAt, reference.response->generatedAt) << what;
  ASSERT_EQ(simd.response->lines.size(), reference.response->lines.size()) << what;
  for (qsizetype i = 0; i < reference.response->lines.size(); ++i) {
    const NodeLineV2& a = simd.response->lines[i];
    const NodeLineV2& b = reference.response->lines[i];
    ASSERT_EQ(a.candidates.size(), b.candidates.size()) << what << " line " << i;
    for (qsizetype c = 0; c < b.candidates.size(); ++c) {
      // Entry points are compared one by one before the whole line, so a failure names the
      // position that differs instead of just the line.
      EXPECT_TRUE(a.candidates[c] == b.candidates[c]) << what << " line " << i << " entry point " << c;
    }
    EXPECT_TRUE(a == b) << what << " line " << i << ": " << a.name.toStdString() << " / " << b.name.toStdString();
  }
}

std::string answerText(const Json& lines) { return platform::dumpJson(Json{{"api_version", 2}, {"lines", lines}}); }

TEST(NodeLinesReaders, SampleLines) {
  const std::string text = answerText(devstack::sampleLines());
  // expectSameReading can't tell which parser produced the models. This makes sure that
  // SimdDocument itself accepts the text before the results are compared.
  ASSERT_TRUE(platform::SimdDocument::tryParse(text));
  expectSameReading(text, "sample lines");
  // Indenting by 2 puts line breaks and spaces between the tokens, which must not change the
  // models.
  expectSameReading(platform::dumpJson(Json{{"api_version", 2}, {"lines", devstack::sampleLines()}}, 2), "indented");
}

// The pair holds the number of lines and the number of entry points in each line.
class GeneratedLines : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(GeneratedLines, SameModels) {
  const auto [lines, entryPoints] = GetParam();
  const std::string text = platform::dumpJson(devstack::generatedLinesAnswer(lines, entryPoints));
  ASSERT_TRUE(platform::SimdDocument::tryParse(text));
  const Reading simd = bySimdjson(text);
  ASSERT_TRUE(simd.response);
  ASSERT_EQ(simd.response->lines.size(), lines);
  // The 0 and 1 line lists have no second line to index. For the others, a fixed name catches the
  // case where both readers are wrong in the same way, which a comparison alone would miss.
  if (lines > 1) {
    EXPECT_EQ(simd.response->lines[1].name, QStringLiteral("东京 1 线"));
  }
  expectSameReading(text, "generated");
}

// Texts that repeat from line to line are read once per answer, by either reader.
TEST(NodeLinesReaders, RepeatedTextsShareOneCopy) {
  const std::string text = platform::dumpJson(devstack::generatedLinesAnswer(16, 3));
  // Sharing is checked inside one reading at a time. The two readings are separate answers and
  // need not share anything with each other.
  for (const Reading& reading : {byReference(text), bySimdjson(text)}) {
    ASSERT_TRUE(reading.response);
    const QList<NodeLineV2>& lines = reading.response->lines;
    // isSharedWith looks at the underlying buffer, not at the characters, so two equal strings
    // with separate copies would fail here.
    EXPECT_TRUE(lines[8].countryName.isSharedWith(lines[0].countryName));
    EXPECT_TRUE(lines[8].tags[1].isSharedWith(lines[0].tags[1]));
    EXPECT_TRUE(lines[2].candidates[1].status.isSharedWith(lines[1].candidates[0].status));
    EXPECT_TRUE(lines[2].candidates[1].country.isSharedWith(lines[2].country));
    // The counter-check: two different node ids must have buffers of their own, so the checks
    // above can't pass merely because isSharedWith is true for everything.
    EXPECT_FALSE(lines[0].candidates[1].nodeId.isSharedWith(lines[0].candidates[0].nodeId));
  }
}

// The sizes cover an empty list, a line without entry points, a moderate list, and 1000 lines with
// 3 entry points each, 3000 in all.
INSTANTIATE_TEST_SUITE_P(Lists, GeneratedLines,
                         testing::Values(std::pair{0, 0}, std::pair{1, 0}, std::pair{16, 3}, std::pair{1000, 3}));

// Answers whose values test the readers' rules, and texts only the reference can read or that
// neither can.
const char* const kAnswers[] = {
    R"({"api_version":2,"lines":[{"id":"a","name":12.50,"tags":[" x ",null,"",3,1.0,{"b":1}],"recommended":"true",
        "candidates":[{"candidate_id":7,"name":null,"health":"","selectable":" 0 ","recommended":"TRUE",
        "warning":"","success_rate_recent":"0.5 ","latency_ms_recent":"12.50","last_checked_at":1.0}]}]})",
    R"({"apiVersion":"3","api_version":null,"generatedAt":false,"lines":[{"id":"a","id":"b","name":"n",
        "candidates":[{"node_id":"x","nodeId":"y","node_id":"z"},5,[],{"selectable":"false","successRateRecent":-0.0}]},
        "skip",{"candidates":{}}]})",
    R"({"api_version":2,"lines":[{"name":"a","name":null,"country_name":"c","countryName":"d",
        "candidates":[{"latency_ms_recent":1e-400,"success_rate_recent":2.5e-310,"label":[1,{"a":2,"a":3}]}]}]})",
    R"({"lines":[{"country":7,"status":"7","tags":[7,"7"," 7"],"candidates":[{"country":"7","status":7}]}]})",
    R"({"api_version":2.0,"lines":[{"label":{"x":"香港","y":[true,false,null]},"health":"\u00e9\ud83d\ude00"}]})",
    R"({"api_version":9223372036854775808,"lines":[{"name":18446744073709551615,"label":-9223372036854775808}]})",
    R"([1,2])",
    R"("lines")",
    R"(null)",
    // Only the reference reads these: integers beyond 64 bits become doubles.
    R"({"api_version":18446744073709551617,"lines":[{"name":123456789012345678901234567890}]})",
    R"({"lines":[{"candidates":[{"latency_ms_recent":-18446744073709551617}]}]})",
    // Neither: the errors must be the reference's.
    R"({"lines":[{"name":"\ud800"}]})",
    R"({"lines":[{"name":"a	b"}]})",
    R"({"lines":[{"name":"a"},]})",
    R"({"lines":[)",
    R"()",
};

class AnswerCorpus : public testing::TestWithParam<const char*> {};

// The text is passed twice so that a failure message shows the answer that caused it.
TEST_P(AnswerCorpus, SameModelsOrErrors) { expectSameReading(GetParam(), GetParam()); }

// An entry added to kAnswers becomes a case here and also in the loop of SameTreeAsTheReference.
INSTANTIATE_TEST_SUITE_P(Corpus, AnswerCorpus, testing::ValuesIn(kAnswers));

TEST(NodeLinesReaders, BomInvalidUtf8AndDepth) {
  const std::string sample = answerText(devstack::sampleLines());
  expectSameReading("\xEF\xBB\xBF" + sample, "BOM");
  std::string invalid = sample;
  // The first character takes three bytes in UTF-8. Writing only its first two back leaves a cut
  // sequence, followed by the lead byte of the next character. If the sample lines lost this text,
  // find would return npos and replace would throw.
  invalid.replace(invalid.find("香港"), 3, "\xE9\xA6");
  expectSameReading(invalid, "invalid UTF-8");
  // The answer object, the lines array and the line object make three levels, so depth 512 needs
  // 509 brackets in the label. A depth below 3 would turn negative and wrap to a huge size in the
  // cast.
  const auto nested = [](int depth) {
    // The answer object is one level; the label holds the rest.
    return R"({"lines":[{"name":"deep","label":)" + std::string(static_cast<std::size_t>(depth - 3), '[') +
           std::string(static_cast<std::size_t>(depth - 3), ']') + "}]}";
  };
  ASSERT_TRUE(platform::SimdDocument::tryParse(nested(512)));
  expectSameReading(nested(512), "depth 512");
  // Together with the 512 case this pins the limit exactly: one more level and SimdDocument
  // refuses the text.
  ASSERT_FALSE(platform::SimdDocument::tryParse(nested(513)));
  expectSameReading(nested(513), "depth 513");
  // Two successful reads would also satisfy expectSameReading, so this shows that the reference
  // really fails one level past the limit.
  EXPECT_FALSE(byReference(nested(513)).error.empty());
}

// The preference file's reader: the same tree as the reference for a file as the store writes
// it (a cached line list among the values) and for the corpus, and none where the reference
// reads none.
void expectSameTree(const std::string& text, const std::string& what) {
  const std::optional<Json> reference = platform::tryParseJson(text);
  // tryReadJson gets a copy of its own, so nothing it does to the buffer can alter the text used
  // for the reference.
  std::string buffer = text;
  const std::optional<Json> simd = platform::tryReadJson(buffer);
  ASSERT_EQ(simd.has_value(), reference.has_value()) << what;
  // Comparing indented dumps gives a readable difference on failure. It also tells 1 from 1.0,
  // which comparing by numeric value would treat as equal.
  if (reference) EXPECT_EQ(platform::dumpJson(*simd, 2), platform::dumpJson(*reference, 2)) << what;
}

TEST(PreferenceFileReader, SameTreeAsTheReference) {
  Json file = Json::object();
  file["flutter.theme"] = "dark";
  // The cached answer is stored as JSON text inside a string, so its quotes are escaped in the
  // file and the reader has to unescape one very long value.
  file["nodes_cache_v2"] = platform::dumpJson(
      Json{{"saved_at", "2026-06-01T08:00:00.000Z"}, {"data", devstack::generatedLinesAnswer(1000, 3)}});
  file["launch_count"] = 12;
  file["ratio"] = 12.50;
  file["recent"] = Json::array({"hk-01", "东京 1 线"});
  file["flag"] = false;
  const std::string text = platform::dumpJson(file, 2);
  ASSERT_TRUE(platform::SimdDocument::tryParse(text));
  expectSameTree(text, "store file");
  expectSameTree("\xEF\xBB\xBF" + text, "BOM");
  // Half of the file never closes the outer object, so this is the case where both readers must
  // return nothing.
  expectSameTree(text.substr(0, text.size() / 2), "cut in half");
  for (const char* answer : kAnswers) expectSameTree(answer, answer);
  // The key "a" comes first with a number and later with an object, so both trees have to settle
  // on the same one. 1e-400 is too small for a double and underflows.
  expectSameTree(R"({"a":1,"b":2,"a":{"x":[1.0,-0,1e-400]}})", "duplicate key");
}

TEST(NodeLinesReaders, TruncatedAnswers) {
  const std::string text = platform::dumpJson(devstack::generatedLinesAnswer(3, 2));
  // The cuts run from the opening brace alone to a text that lacks only its last character. At
  // each one the error text has to match as well.
  for (std::size_t size : {std::size_t{1}, std::size_t{17}, text.size() / 3, text.size() / 2, text.size() - 1}) {
    expectSameReading(text.substr(0, size), "cut at " + std::to_string(size));
  }
}

}  // namespace
}  // namespace brisvale
