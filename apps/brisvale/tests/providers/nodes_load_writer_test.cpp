#include "providers/nodes_load_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes_test_fixture.h"
#include "providers/nodes_load_codec.h"
#include "services/cache/cache_envelope.h"
#include "stored_line_fixtures.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

// The text the envelope's tree gives: what the cache held before the streaming writer.
std::string treeText(const NodesLoadResult& result, platform::UtcTime savedAt) {
  return platform::dumpJson(CacheEnvelope<NodesLoadResult>(result, savedAt).toJson(encodeNodesLoadResult));
}

NodesLoadResult legacyWithOddValues() {
  NodesLoadResult result;
  result.nodes = NodeInfo::listFrom(parseJson(R"([
    {"id": "hk-01", "name": "香港 01 \"快\"\n\t\u0001", "country": "HK", "tags": ["asia", "亚洲\\"],
     "wg_port": 51821, "is_recommended": true, "is_maintenance": null,
     "extra": [1, -2, 18446744073709551615, 0.1, 443.0, 1e300, null, {"深": {"k": []}}], "/": "a/b"},
    {"node_id": "us-01", "name": "洛杉矶", "is_maintenance": false}
  ])"));
  result.nodes[1].raw = Json::array({1});  // not an object: written as {}
  result.nodes[1].name = QStringLiteral("lone ") + QChar(0xD83D) + QStringLiteral(" 😀");
  result.nodes[1].presentationLabel = QString();
  result.nodes[1].presentationSelectable = false;
  result.nodes[0].raw.edit()[std::string("bad\xff")] = std::string("a\xc3(b");
  result.fallbackReason = QStringLiteral("ApiException(503): 线路 v2 unavailable");
  return result;
}

NodesLoadResult bothParts() {
  NodesLoadResult result = testing::sampleList();
  result.fallbackReason = QStringLiteral("");
  result.v2->lines[0].candidates[0].successRateRecent = 0.1 + 0.2;
  result.v2->lines[0].candidates[0].latencyMsRecent = -0.0;
  return result;
}

struct Case {
  const char* name;
  NodesLoadResult result;
};

TEST(NodesLoadWriterTest, WritesTheTextOfTheEnvelopeTree) {
  const std::vector<Case> cases = {
      {"empty", {}},
      {"sample version 2", testing::sampleList()},
      {"legacy with odd values", legacyWithOddValues()},
      {"version 2 and a fallback reason", bothParts()},
      {"generated 1000 lines", testing::listOfAnswer(devstack::generatedLinesAnswer(1000, 3))},
      {"generated lines, one entry point", testing::listOfAnswer(devstack::generatedLinesAnswer(37, 1))},
  };
  const platform::UtcTime savedAts[] = {*platform::parseIso(QStringLiteral("2026-06-01T08:00:00.123456Z")),
                                        *platform::parseIso(QStringLiteral("2026-06-01T08:00:00Z"))};
  for (const Case& c : cases) {
    for (const platform::UtcTime savedAt : savedAts) {
      const std::string streamed = writeNodesLoadEnvelopeText(c.result, savedAt);
      const std::string tree = treeText(c.result, savedAt);
      ASSERT_EQ(streamed.size(), tree.size()) << c.name;
      EXPECT_TRUE(streamed == tree) << c.name;
    }
  }
}

TEST(NodesLoadWriterTest, TheGeneratedListCarriesChineseNames) {
  const NodesLoadResult result = testing::listOfAnswer(devstack::generatedLinesAnswer(8, 1));
  const std::string text = writeNodesLoadEnvelopeText(result, platform::UtcTime{});
  EXPECT_NE(text.find("东京"), std::string::npos);
}

TEST(NodesLoadWriterTest, ASelectedNodeIsWrittenAsItsObject) {
  for (const NodeInfo& node : legacyWithOddValues().nodes + testing::sampleList().nodes) {
    std::string out;
    platform::JsonWriter writer(out);
    writeNodeInfo(writer, node);
    EXPECT_EQ(out, platform::dumpJson(encodeNodeInfo(node)));
  }
}

// A stored text kept under data/, with the list it was written from and the list it reads as.
struct StoredList {
  const char* file;
  NodesLoadResult result;
  NodesLoadResult readBack;
};
void PrintTo(const StoredList& c, std::ostream* os) { *os << c.file; }

class StoredLists : public ::testing::TestWithParam<StoredList> {};

TEST_P(StoredLists, AreWrittenByteForByteAndReadBack) {
  const StoredList& c = GetParam();
  const platform::UtcTime savedAt = testing::fixtureTime("2026-06-01T08:00:00.123456Z");
  const std::string kept = testing::storedFixture(c.file);
  EXPECT_EQ(writeNodesLoadEnvelopeText(c.result, savedAt), kept);

  const auto envelope = CacheEnvelope<NodesLoadResult>::fromJson(tryDecodeJsonMapUtf8(kept), decodeNodesLoadResult);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->savedAt(), savedAt);
  EXPECT_EQ(envelope->data(), c.readBack);

  // The kept text is the compact text of its own tree, so each node's object in it is the
  // text of that tree's node: the node written alone.
  const Json tree = parseJson(kept);
  ASSERT_EQ(platform::dumpJson(tree), kept);
  ASSERT_EQ(tree["data"]["nodes"].size(), static_cast<std::size_t>(c.result.nodes.size()));
  for (qsizetype i = 0; i < c.result.nodes.size(); ++i) {
    std::string out;
    platform::JsonWriter writer(out);
    writeNodeInfo(writer, c.result.nodes[i]);
    EXPECT_EQ(out, platform::dumpJson(tree["data"]["nodes"][static_cast<std::size_t>(i)])) << "node " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, StoredLists,
                         ::testing::Values(StoredList{"nodes_version2.json", testing::fixtureVersion2List(),
                                                      testing::fixtureVersion2List()},
                                           StoredList{"nodes_legacy.json", testing::fixtureLegacyList(),
                                                      testing::fixtureLegacyListReadBack()},
                                           StoredList{"nodes_empty.json", {}, {}}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace brisvale
