// The stored line list read straight from simdjson against the nlohmann reader: the same
// envelope (or none) for texts the writer makes, generated lists and a corpus of damaged ones.

#include <gtest/gtest.h>

#include <string>

#include "nodes_test_fixture.h"
#include "platform/core/simd_json.h"
#include "providers/nodes_load_codec.h"
#include "providers/nodes_load_writer.h"
#include "services/cache/simd_envelope_reader.h"
#include "stored_line_fixtures.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale {
namespace {

using namespace brisvale::testing;
using Envelope = std::optional<CacheEnvelope<NodesLoadResult>>;

// A text that decodes to no map, such as "[]" or "null", has to come out as no envelope here, and
// so does a decoder failure on a wrong-typed flag. Nothing is caught in this helper, so an
// exception that escaped fromJson would fail the test.
Envelope byReference(const std::string& text) {
  return CacheEnvelope<NodesLoadResult>::fromJson(tryDecodeJsonMapUtf8(text), decodeNodesLoadResult);
}

// The simdjson path alone; absent also when simdjson cannot read the text.
std::optional<Envelope> bySimdjson(const std::string& text) {
  // Two layers of optional keep two answers apart. An empty outer one means simdjson refused the
  // text; an engaged outer one with an empty inner one means the text was read but holds no
  // envelope, as with "[]".
  const auto document = platform::SimdDocument::tryParse(text);
  if (!document) return std::nullopt;
  return envelopeFromSimd<NodesLoadResult>(document->root(), decodeNodesLoadResultSimd);
}

// The two parts a large stored list is read in, joined; none where either throws.
Envelope byParts(const platform::SimdDocument& document) {
  // The values taken from the root refer to the document, so the caller has to keep it alive until
  // both parts are decoded and joined.
  const auto envelope = simdEnvelopeParts(document.root());
  if (!envelope) return std::nullopt;
  const platform::SimdValue data = envelope->first;
  // The order in which the two decoders run as arguments is unspecified. It makes no difference to
  // the result, because a throw from either one ends in the same catch.
  try {
    return CacheEnvelope<NodesLoadResult>(
        joinNodesLoadParts(decodeNodesLoadNodesSimd(data), decodeNodesLoadLinesSimd(data)), envelope->second);
  } catch (...) {
    return std::nullopt;
  }
}

// Fields are compared one by one before the whole, so a mismatch names the node or section at
// fault. The last comparison covers whatever the earlier ones leave out.
void expectSameList(const Envelope& actual, const Envelope& reference, const std::string& what) {
  // Fatal in this helper, since the code below dereferences both envelopes.
  ASSERT_EQ(actual.has_value(), reference.has_value()) << what;
  if (!reference) return;
  EXPECT_EQ(actual->savedAt(), reference->savedAt()) << what;
  const NodesLoadResult& a = actual->data();
  const NodesLoadResult& b = reference->data();
  ASSERT_EQ(a.nodes.size(), b.nodes.size()) << what;
  for (qsizetype i = 0; i < b.nodes.size(); ++i) EXPECT_EQ(a.nodes[i], b.nodes[i]) << what << " node " << i;
  EXPECT_TRUE(a.v2 == b.v2) << what;
  EXPECT_TRUE(a.catalog == b.catalog) << what;
  EXPECT_EQ(a, b) << what;
}

// The whole read, the two parts joined, and the reference reader give the same list.
void expectSameEnvelope(const std::string& text, bool simdjsonReads, const std::string& what) {
  const Envelope reference = byReference(text);
  const std::optional<Envelope> simd = bySimdjson(text);
  // The expected refusal is checked as well as the content: a text that simdjson began to accept
  // or to refuse would fail here even if the lists agreed.
  ASSERT_EQ(simd.has_value(), simdjsonReads) << what;
  if (!simd) return;
  expectSameList(*simd, reference, what);
  // Parsing again without a check relies on bySimdjson having just read the same text. The
  // temporary document lives to the end of this statement, which covers the whole of byParts.
  expectSameList(byParts(*platform::SimdDocument::tryParse(text)), reference, what + " (in two parts)");
}

const platform::UtcTime kSavedAt = *platform::parseIso(QStringLiteral("2026-06-01T08:00:00.123456Z"));

TEST(NodesCacheReaders, WrittenEnvelopes) {
  expectSameEnvelope(writeNodesLoadEnvelopeText(sampleList(), kSavedAt), true, "sample lines");
  expectSameEnvelope(writeNodesLoadEnvelopeText(legacyList({"a", "b"}), kSavedAt), true, "legacy list");
  expectSameEnvelope(writeNodesLoadEnvelopeText(NodesLoadResult{}, kSavedAt), true, "empty");
  const std::string generated =
      writeNodesLoadEnvelopeText(listOfAnswer(devstack::generatedLinesAnswer(300, 3)), kSavedAt);
  expectSameEnvelope(generated, true, "generated");
  // 300 lines of 3 nodes give 900. This guards against both readers agreeing on a list that is
  // wrongly short.
  ASSERT_EQ(bySimdjson(generated)->value().data().nodes.size(), 900);
  EXPECT_EQ(bySimdjson(generated)->value().data().v2->lines[2].name, QStringLiteral("洛杉矶 2 线"));
}

// The stored texts kept under data/ (odd texts, invalid UTF-8 replaced, every field).
TEST(NodesCacheReaders, KeptEnvelopes) {
  for (const char* file : {"nodes_version2.json", "nodes_legacy.json", "nodes_empty.json"}) {
    expectSameEnvelope(storedFixture(file), true, file);
  }
}

// Texts that repeat from node to node are read once per stored list, by either reader.
TEST(NodesCacheReaders, StoredNodesShareTheirRepeatingTexts) {
  const std::string text = writeNodesLoadEnvelopeText(listOfAnswer(devstack::generatedLinesAnswer(16, 3)), kSavedAt);
  for (const Envelope& envelope : {byReference(text), *bySimdjson(text)}) {
    ASSERT_TRUE(envelope);
    const QList<NodeInfo>& nodes = envelope->data().nodes;
    ASSERT_EQ(nodes.size(), 48);
    EXPECT_TRUE(nodes[24].country.isSharedWith(nodes[0].country));  // lines 0 and 8
    EXPECT_TRUE(nodes[25].tags[1].isSharedWith(nodes[1].tags[1]));
    EXPECT_TRUE(nodes[7].presentationHealth->isSharedWith(*nodes[4].presentationHealth));
    EXPECT_FALSE(nodes[1].id.isSharedWith(nodes[0].id));
  }
}

struct Case {
  const char* text;
  // When false, the comparison ends once the refusal is confirmed, so such a row says nothing
  // about the reference reader's result.
  bool simdjsonReads;
};

class DamagedEnvelopes : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedEnvelopes, SameEnvelopeOrNone) {
  expectSameEnvelope(GetParam().text, GetParam().simdjsonReads, GetParam().text);
}

// Rows cover missing, null and wrong-typed parts, keys in the other order, repeated keys where
// both readers must settle on the same one, and list entries that are not objects. The port
// 18446744073709551617 is 2^64 + 1, one of the refused texts.
INSTANTIATE_TEST_SUITE_P(
    Corpus, DamagedEnvelopes,
    ::testing::Values(
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":{}})", true},
        Case{R"({"data":{},"saved_at":"2026-06-01T08:00:00"})", true}, Case{R"({"saved_at":null,"data":{}})", true},
        Case{R"({"saved_at":12,"data":{}})", true}, Case{R"({"saved_at":"2026-06-01T08:00:00Z"})", true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":null})", true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":[]})", true},
        Case{
            R"({"saved_at":"x","saved_at":"2026-06-01T08:00:00Z","data":{"used_v2":true},"data":{"nodes":[{"id":"a"}]}})",
            true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":{"nodes":[{"id":"a","is_recommended":"yes"}]}})", true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":{"nodes":[{"id":7,"wg_port":"51820","raw":[1]},3,
             {"id":"b","raw":{"x":12.50,"x":1}}],"v2":{"lines":[{"name":"香港"}]},"fallback_reason":5}})",
             true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":{"used_v2":true,"v2":{"lines":[1,{"id":"a","name":"A",
             "candidates":[{"candidate_id":"c1","node_id":"n1"}]},null,{"id":"b","candidates":[{"node_id":"n2"},
             {"node_id":""}]},"x"]}}})",
             true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":{"nodes":[{"id":"a","wg_port":18446744073709551617}]}})",
             false},
        Case{"\xEF\xBB\xBF{\"saved_at\":\"2026-06-01T08:00:00Z\",\"data\":{}}", true},
        Case{R"({"saved_at":"2026-06-01T08:00:00Z","data":{"nodes":[)", false}, Case{"", false}, Case{"  ", false},
        Case{"[]", true}, Case{"null", true}));

}  // namespace
}  // namespace brisvale
