/*
 * Feeds one small line-list answer through the reader and then through the catalog built from it,
 * checking the flat entries, the tabs, the lookup by node id and the grouping of Chinese nodes by
 * region. Each test builds its own copy with fixture(), and ids() reduces picker items to
 * candidate ids, so an expectation reads as a short list of letters. Many expectations rest on
 * order and on fixed indexes, so adding or moving a candidate in the fixture shifts several tests
 * at once.
 */
#include <gtest/gtest.h>

#include "models/node_catalog_v2.h"

namespace brisvale {
namespace {

using platform::parseJson;

// Each odd entry serves a case: b and the line "empty" have candidates without a node id, 7 and
// "not an object" are no objects, sh-1 occurs on two lines (a and g), f writes its country in
// lower case, and e has no region on a line that has none either.
NodeLinesResponse fixture() {
  return NodeLinesResponse::fromJson(parseJson(R"({
    "api_version": "2", "generated_at": "2026-06-26T08:00:00Z",
    "lines": [
      {"id": "cn-shanghai", "region": "Shanghai", "tags": ["domestic"], "client_notice": "n",
       "candidates": [
         {"candidate_id": "a", "node_id": "sh-1", "country": "CN", "region": "", "endpoint_label": "1.1.1.1:51820",
          "recommended": true, "warning": "  ", "health_reason": " timeout "},
         {"candidate_id": "b", "node_id": "", "country": "CN"},
         "not an object",
         {"candidate_id": "c", "node_id": "sh-2", "country": "CN", "region": "Shanghai Pudong", "status": "testing",
          "recommended": true, "selectable": false}
       ]},
      {"id": "empty", "candidates": [{"node_id": ""}]},
      7,
      {"id": "cn-shenzhen", "candidates": [
         {"candidate_id": "d", "node_id": "sz-1", "country": "CN", "region": "深圳 Futian"},
         {"candidate_id": "e", "node_id": "gz-1", "country": "CN"}]},
      {"id": "hk", "region": "Guang Zhou", "candidates": [
         {"candidate_id": "f", "node_id": "hk-1", "country": "cn", "status": "maintenance"},
         {"candidate_id": "g", "node_id": "sh-1", "country": "HK"}]}
    ]})"));
}

// Keeps the order of the items, so comparing the result checks order as well as content.
QStringList ids(const QList<NodePickerItem>& items) {
  QStringList out;
  for (const auto& item : items) out << item.attempt.candidateId;
  return out;
}

// Entries that are no objects are dropped here: five lines become four, and the first line's four
// candidates become three. Candidate b is still among them, since a blank node id is sorted out
// only by the catalog. An unreadable version gives 2, and a "lines" value that is no list reads as
// empty instead of throwing.
TEST(NodeLinesResponseTest, ReadsVersionAndSkipsNonObjects) {
  const auto response = fixture();
  EXPECT_EQ(response.apiVersion, 2);
  EXPECT_EQ(response.lines.size(), 4);
  EXPECT_EQ(response.lines[0].candidates.size(), 3);
  EXPECT_EQ(response.lines[0].health, "unknown");
  EXPECT_EQ(NodeLinesResponse::fromJson(parseJson(R"({"api_version": "x", "lines": {}})")).apiVersion, 2);
  EXPECT_TRUE(NodeLinesResponse::fromJson(parseJson(R"({"lines": {}})")).lines.isEmpty());
  EXPECT_EQ(NodeLinesResponse::fromJson(parseJson(R"({"apiVersion": 3})")).apiVersion, 3);
  EXPECT_FALSE(NodeLineV2::fromJson(parseJson(R"({"recommended": "true"})")).recommended);
  EXPECT_TRUE(NodeLineV2::fromJson(parseJson(R"({"recommended": true})")).recommended);
}

// Lines are flattened into one list. Candidate b and the one on the line "empty" have no node id
// and vanish, which leaves six entries. Region, tags and notice come from the line where the
// candidate has none.
TEST(NodeCatalogV2Test, EntriesInAnswerOrderWithoutUnusableCandidates) {
  const auto catalog = NodeCatalogV2::fromResponse(fixture());
  EXPECT_EQ(ids(catalog.items), QStringList({"a", "c", "d", "e", "f", "g"}));
  const auto& first = catalog.items[0];
  EXPECT_EQ(first.line.id, "cn-shanghai");
  EXPECT_EQ(first.node.region, "Shanghai");  // blank candidate region falls back to the line's
  EXPECT_EQ(first.node.tags, QStringList{"domestic"});
  EXPECT_EQ(first.node.clientNotice, "n");
  EXPECT_EQ(first.node.raw->at("line_id"), "cn-shanghai");
  EXPECT_TRUE(NodeCatalogV2::fromResponse(NodeLinesResponse::fromJson(parseJson(R"({"lines": [{"candidates": []}]})")))
                  .items.isEmpty());
}

// Tabs overlap, and c appears in three of them. It is marked recommended but not selectable, so it
// is missing from the recommended tab and listed as unavailable. China and international divide
// the six entries between them; f, with its country written "cn", is expected on the international
// side.
TEST(NodeCatalogV2Test, Tabs) {
  const auto catalog = NodeCatalogV2::fromResponse(fixture());
  EXPECT_EQ(ids(catalog.forTab(NodePickerTabV2::recommended)), QStringList({"a"}));
  EXPECT_EQ(ids(catalog.forTab(NodePickerTabV2::china)), QStringList({"a", "c", "d", "e"}));
  EXPECT_EQ(ids(catalog.forTab(NodePickerTabV2::international)), QStringList({"f", "g"}));
  EXPECT_EQ(ids(catalog.forTab(NodePickerTabV2::testing)), QStringList({"c"}));
  EXPECT_EQ(ids(catalog.forTab(NodePickerTabV2::unavailable)), QStringList({"c", "f"}));
}

TEST(NodeCatalogV2Test, LookupByNodeId) {
  const auto catalog = NodeCatalogV2::fromResponse(fixture());
  EXPECT_EQ(catalog.itemForNodeId("sh-1")->attempt.candidateId, "a");  // the first line wins
  // An empty id finds nothing, just like an unknown one.
  EXPECT_FALSE(catalog.itemForNodeId("").has_value());
  EXPECT_FALSE(catalog.itemForNodeId("none").has_value());
  // Only the id is set, which is enough for the lookup to find the entry; without a node or
  // without a catalog there is no result.
  NodeInfo node;
  node.id = "sz-1";
  EXPECT_EQ(NodeCatalogV2::pickerItemForNode(node, catalog)->attempt.candidateId, "d");
  EXPECT_FALSE(NodeCatalogV2::pickerItemForNode(std::nullopt, catalog).has_value());
  EXPECT_FALSE(NodeCatalogV2::pickerItemForNode(node, std::nullopt).has_value());
}

// Groups appear in the order in which their first item is met. "Shanghai" and "Shanghai Pudong"
// share one group, "深圳 Futian" gives shenzhen, and "Guang Zhou" becomes guang-zhou. Entry f is
// appended by hand because the China tab does not hold it.
TEST(NodeCatalogV2Test, ChinaGroupsAndHints) {
  const auto catalog = NodeCatalogV2::fromResponse(fixture());
  auto china = catalog.forTab(NodePickerTabV2::china);
  china.append(catalog.items[4]);  // blank region, line region "Guang Zhou"
  const auto groups = NodeCatalogV2::groupChinaByRegion(china);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].first, "node-region-shanghai");
  EXPECT_EQ(ids(groups[0].second), QStringList({"a", "c"}));
  EXPECT_EQ(groups[1].first, "node-region-shenzhen");
  EXPECT_EQ(groups[2].first, "node-region-");  // blank region on a line without region
  EXPECT_EQ(groups[3].first, "node-region-guang-zhou");

  // The warning of a is only blanks, so the hint moves on to the health reason and trims it. Entry
  // d has neither and gives no hint.
  EXPECT_EQ(catalog.items[0].statusHint(), QStringLiteral("timeout"));
  EXPECT_FALSE(catalog.items[2].statusHint().has_value());
  EXPECT_EQ(catalog.items[0].cardSemanticsKey(), "node-card-sh-1");
}

}  // namespace
}  // namespace brisvale
