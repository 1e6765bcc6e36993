/*
 * Checks that a line list survives being stored: results are written to text, parsed and decoded
 * again, then compared with what went in. Two builders supply the main inputs, a version-2 sample
 * from the shared fixture and a legacy list parsed from JSON here. Further tests pin the exact
 * keys and their order in the stored objects, because equality after a round trip would not notice
 * a renamed or moved key. The last test feeds hand-written JSON to the decoder to fix which
 * malformed parts are skipped, which are converted and which fail the whole entry.
 */
#include "providers/nodes_load_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes_test_fixture.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;
using testing::storedText;

// Gives the keys in the order the object holds them. The expected lists are not alphabetical, so
// these checks need a Json type that keeps insertion order.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

NodesLoadResult version2Result() { return testing::sampleList(); }

NodesLoadResult legacyResult() {
  NodesLoadResult result;
  // The two nodes differ on purpose: one names itself by id and the other by node_id, and
  // is_maintenance is null in one and false in the other. The unknown key extra is there to be
  // found again in raw.
  result.nodes = NodeInfo::listFrom(parseJson(R"([
    {"id": "hk-01", "name": "香港 01", "country": "HK", "region": "hk", "tags": ["asia", "fast"],
     "client_notice": "高峰期拥挤", "endpoint_ip": "203.0.113.10", "wg_port": 51821,
     "wg_server_public_key": "c2VydmVy", "is_recommended": true, "is_maintenance": null, "extra": [1, 2]},
    {"node_id": "us-01", "name": "洛杉矶", "is_maintenance": false}
  ])"));
  // usedV2, v2 and catalog keep their defaults, which is what makes this a fallback result.
  result.fallbackReason = QStringLiteral("ApiException(503): nodes v2 unavailable");
  return result;
}

TEST(NodesLoadCodecTest, ResultsReadBackEqual) {
  struct Case {
    const char* name;
    NodesLoadResult result;
  };
  // The default-constructed result checks that nothing in the stored form depends on there being a
  // node.
  const std::vector<Case> cases = {{"version 2", version2Result()}, {"legacy fallback", legacyResult()}, {"empty", {}}};
  for (const Case& c : cases) {
    // Through the stored text, as the cache keeps it.
    const NodesLoadResult back = decodeNodesLoadResult(parseJson(storedText(c.result)));
    EXPECT_EQ(back, c.result) << c.name;
  }
}

TEST(NodesLoadCodecTest, ALegacyResultHasNoCatalogueAndKeepsItsFallbackReason) {
  const Json stored = parseJson(storedText(legacyResult()));
  // Absent top-level parts are left out of the object, not written as null.
  EXPECT_EQ(keysOf(stored), (std::vector<std::string>{"used_v2", "nodes", "fallback_reason"}));
  const NodesLoadResult back = decodeNodesLoadResult(stored);
  EXPECT_FALSE(back.usedV2);
  EXPECT_FALSE(back.v2.has_value());
  EXPECT_FALSE(back.catalog.has_value());
  EXPECT_EQ(back.fallbackReason, QStringLiteral("ApiException(503): nodes v2 unavailable"));
  // Given as wg_server_public_key in the source JSON but stored as server_public_key, so this
  // shows the value crossing from one name to the other.
  EXPECT_EQ(back.nodes.at(0).serverPublicKey, "c2VydmVy");
  EXPECT_EQ(back.nodes.at(0).raw->at("extra"), parseJson("[1, 2]"));
}

TEST(NodesLoadCodecTest, StoredObjectsHoldEveryFieldInOrder) {
  const NodesLoadResult result = version2Result();
  const Json stored = parseJson(storedText(result));
  // The catalogue has no key of its own, so the decoder has to rebuild it from what is stored
  // here.
  EXPECT_EQ(keysOf(stored), (std::vector<std::string>{"used_v2", "nodes", "v2"}));
  const Json& node = stored["nodes"][0];
  EXPECT_EQ(keysOf(node), (std::vector<std::string>{"id",
                                                    "name",
                                                    "country",
                                                    "region",
                                                    "regionName",
                                                    "tags",
                                                    "client_notice",
                                                    "endpoint_ip",
                                                    "wg_port",
                                                    "server_public_key",
                                                    "is_recommended",
                                                    "is_maintenance",
                                                    "presentation_label",
                                                    "presentation_health",
                                                    "presentation_warning",
                                                    "presentation_health_reason",
                                                    "presentation_selectable",
                                                    "presentation_recommended",
                                                    "from_nodes_v2",
                                                    "raw"}));
  // Inside a node, an unset flag or text is written as an explicit null, so the key list above
  // stays the same whichever values are set.
  EXPECT_TRUE(node["is_maintenance"].is_null());
  EXPECT_TRUE(node["presentation_warning"].is_null());
  EXPECT_EQ(node["wg_port"], 51820);
  EXPECT_EQ(keysOf(stored["v2"]), (std::vector<std::string>{"api_version", "generated_at", "lines"}));
  const Json& line = stored["v2"]["lines"][0];
  EXPECT_EQ(keysOf(line),
            (std::vector<std::string>{"id", "name", "country", "country_name", "region", "region_name", "tags",
                                      "client_notice", "status", "health", "label", "recommended", "candidates"}));
  const Json& candidate = line["candidates"][0];
  EXPECT_EQ(keysOf(candidate),
            (std::vector<std::string>{"candidate_id", "node_id", "name", "country", "region", "region_name",
                                      "endpoint_label", "status", "health", "label", "selectable", "recommended",
                                      "warning", "health_reason", "last_checked_at", "last_success_at", "failure_kind",
                                      "success_rate_recent", "latency_ms_recent"}));
  // Rates are stored as JSON numbers, not as text.
  EXPECT_EQ(candidate["success_rate_recent"], 0.99);
  EXPECT_TRUE(candidate["warning"].is_null());
  // The stored answer reads back through the answer's own parser.
  EXPECT_EQ(NodeLinesResponse::fromJson(stored["v2"]), *result.v2);
}

TEST(NodesLoadCodecTest, AVersion2NodeKeepsItsPresentationAndRaw) {
  const NodesLoadResult result = version2Result();
  // The search result is dereferenced directly, so the sample list has to keep a node sg-01.
  const NodeInfo& testing =
      *std::find_if(result.nodes.begin(), result.nodes.end(), [](const NodeInfo& n) { return n.id == "sg-01"; });
  const NodeInfo back = decodeCachedNodeInfo(parseJson(storedText(testing)));
  EXPECT_EQ(back, testing);
  EXPECT_TRUE(back.fromNodesV2);
  EXPECT_EQ(back.presentationWarning, QStringLiteral("测试线路，可能不稳定"));
  EXPECT_EQ(back.presentationSelectable, true);
  // No stored key holds this label; it is worked out from the fields that were read back.
  EXPECT_EQ(back.presentationEndpointLabel(), QStringLiteral("203.0.113.40:51820"));
  EXPECT_EQ(back.raw->at("line_id"), "sg-testing");
}

TEST(NodesLoadCodecTest, LenientReading) {
  // Only a JSON true sets used_v2; the text "true" reads as false and does not fail the entry,
  // unlike a wrong-typed flag inside a node.
  const NodesLoadResult textFlag = decodeNodesLoadResult(parseJson(R"({"used_v2": "true", "nodes": []})"));
  EXPECT_FALSE(textFlag.usedV2);

  // The entries 7, null and "b" are skipped, which leaves a and c. An array for v2 counts as
  // absent even though used_v2 is true, and the number 503 becomes the text "503".
  const NodesLoadResult mixed = decodeNodesLoadResult(
      parseJson(R"({"used_v2": true, "nodes": [7, {"id": "a"}, null, "b", {"id": "c", "raw": "x"}],
                    "v2": [], "fallback_reason": 503})"));
  ASSERT_EQ(mixed.nodes.size(), 2);
  EXPECT_EQ(mixed.nodes[0].id, "a");
  EXPECT_EQ(mixed.nodes[1].raw->at("raw"), "x");  // no raw object: the node object itself
  EXPECT_FALSE(mixed.v2.has_value());
  EXPECT_EQ(mixed.fallbackReason, QStringLiteral("503"));

  // An object where the list belongs gives no nodes; it is not taken as a single node.
  EXPECT_TRUE(decodeNodesLoadResult(parseJson(R"({"nodes": {"id": "a"}})")).nodes.isEmpty());
  // Null stays absent, although the number above was turned into text.
  EXPECT_EQ(decodeNodesLoadResult(parseJson(R"({"nodes": [], "fallback_reason": null})")).fallbackReason, std::nullopt);
  // A flag of the wrong type fails the whole entry (it then reads as no cache).
  EXPECT_THROW(decodeNodesLoadResult(parseJson(R"({"nodes": [{"id": "a", "is_maintenance": "yes"}]})")),
               platform::JsonTypeError);
}

}  // namespace
}  // namespace brisvale
