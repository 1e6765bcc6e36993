/*
 * Checks nodes built in two ways, from a legacy JSON object and from a version-2 candidate
 * together with its line, and then the questions asked of them: endpoint, domestic or not, and
 * which one to pick by default. Both ways fill the same type, with fromNodesV2 telling them apart
 * and raw giving the JSON form. The legacy reader takes raw from its input, while the version-2
 * path forms it from the candidate's texts. Writing and comparing that second kind must give what
 * a real tree gives, which two tests check on awkward Unicode.
 */
#include <gtest/gtest.h>

#include "models/node_info.h"
#include "platform/core/json_writer.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

// A null id falls back to node_id, and the port may come as text. Tags are trimmed, empty ones
// dropped and the number 5 turned into "5"; the trimmed "Domestic" then makes the node domestic. A
// flag that the answer leaves out stays unset rather than false.
TEST(NodeInfoTest, LegacyNodeFallbacksAndPort) {
  const auto node = NodeInfo::fromJson(parseJson(R"({"id": null, "node_id": "hk-01", "wg_port": "443",
    "tags": ["  Domestic ", "", 5], "server_public_key": "key", "is_recommended": true})"));
  EXPECT_EQ(node.id, "hk-01");
  EXPECT_EQ(node.wgPort, 443);
  EXPECT_EQ(node.tags, QStringList({"Domestic", "5"}));
  EXPECT_TRUE(node.isDomesticOnly());
  EXPECT_EQ(node.lineGroup(), "domestic");
  EXPECT_EQ(node.serverPublicKey, "key");
  EXPECT_EQ(node.isRecommended, true);
  EXPECT_FALSE(node.isMaintenance.has_value());
  EXPECT_FALSE(node.fromNodesV2);
  EXPECT_EQ(node.raw->at("node_id"), "hk-01");

  // An empty id is a value and is kept; only a null or absent one would bring in node_id.
  EXPECT_EQ(NodeInfo::fromJson(parseJson(R"({"id": "", "node_id": "x"})")).id, "");
  // None of these is a whole number, not even 443.0, so each gives the default port 51820.
  for (const char* port : {R"("abc")", "443.0", "null", "true"}) {
    EXPECT_EQ(NodeInfo::fromJson(parseJson(std::string(R"({"wg_port": )") + port + "}")).wgPort, 51820) << port;
  }
  EXPECT_EQ(NodeInfo::fromJson(parseJson(R"({"wgPort": 8443})")).wgPort, 8443);
}

// One bad entry throws away the whole list, including good nodes before it. The two flags must be
// real booleans here, so "yes" and 1 throw, although a port of the wrong type only falls back. A
// root that is no list gives an empty result.
TEST(NodeInfoTest, LegacyListFailsAsAWhole) {
  EXPECT_EQ(NodeInfo::listFrom(parseJson(R"([{"id": "a"}, {"id": "b"}])")).size(), 2);
  EXPECT_TRUE(NodeInfo::listFrom(parseJson(R"({"id": "a"})")).isEmpty());
  EXPECT_THROW(NodeInfo::listFrom(parseJson(R"([{"id": "a"}, 3])")), platform::JsonTypeError);
  EXPECT_THROW(NodeInfo::listFrom(parseJson(R"([{"id": "a", "is_recommended": "yes"}])")), platform::JsonTypeError);
  EXPECT_THROW(NodeInfo::listFrom(parseJson(R"([{"id": "a", "isMaintenance": 1}])")), platform::JsonTypeError);
}

TEST(NodeInfoTest, FromV2CandidateTakesEndpointFromLabel) {
  NodeLineV2 line;
  line.region = "line-region";
  line.regionName = "Line Region";
  line.tags = {"premium"};
  line.clientNotice = "notice";
  NodeCandidateV2 c;
  c.nodeId = "n1";
  c.candidateId = "c1";
  c.endpointLabel = "203.0.113.7:443";
  c.label = "标签";
  c.warning = "w";

  const auto node = NodeInfo::fromV2Candidate(c, line, "line-1");
  EXPECT_EQ(node.id, "n1");
  EXPECT_EQ(node.region, "line-region");
  EXPECT_EQ(node.regionName, "Line Region");
  EXPECT_EQ(node.tags, QStringList{"premium"});
  EXPECT_EQ(node.clientNotice, "notice");
  EXPECT_EQ(node.endpointIp, "203.0.113.7");
  EXPECT_EQ(node.wgPort, 443);
  EXPECT_EQ(node.serverPublicKey, "");
  EXPECT_TRUE(node.fromNodesV2);
  EXPECT_EQ(node.presentationLabel, QStringLiteral("标签"));
  EXPECT_EQ(node.presentationWarning, QStringLiteral("w"));
  EXPECT_EQ(node.presentationSelectable, true);
  EXPECT_EQ(platform::dumpJson(*node.raw),
            R"({"node_id":"n1","candidate_id":"c1","line_id":"line-1","endpoint_label":"203.0.113.7:443"})");

  // A host name is not taken as an address, so endpointIp and endpointHost() stay empty, but the
  // port after the colon is still used.
  c.endpointLabel = "edge:8443";
  const auto noIp = NodeInfo::fromV2Candidate(c, line, "line-1");
  EXPECT_EQ(noIp.endpointIp, "");
  EXPECT_EQ(noIp.wgPort, 8443);
  EXPECT_FALSE(noIp.endpointHost().has_value());
}

// The cache writer writes a version-2 node's raw from its texts; the bytes are the tree's.
TEST(NodeInfoTest, V2RawIsWrittenAsItsTree) {
  // The texts cover what the writer must escape or repair: quotes, a newline, a backslash, a
  // control character, and half of a surrogate pair beside a complete one.
  NodeCandidateV2 c;
  c.nodeId = QStringLiteral("香港-01 \"快\"\n");
  c.candidateId = QStringLiteral("lone ") + QChar(0xD83D) + QStringLiteral(" 😀");
  c.endpointLabel = QStringLiteral("\\edge\u0001:443");
  const auto node = NodeInfo::fromV2Candidate(c, NodeLineV2{}, QStringLiteral("/line"));

  // Writes the same raw twice, once straight from the texts and once through the built tree; the
  // two outputs must match byte for byte.
  std::string written;
  platform::JsonWriter w(written);
  node.raw.write(w);
  std::string fromTree;
  platform::JsonWriter reference(fromTree);
  reference.value(*node.raw);
  EXPECT_EQ(written, fromTree);
  // The lone surrogate cannot be encoded in UTF-8 and becomes U+FFFD (EF BF BD), while the
  // complete pair stays the emoji.
  EXPECT_EQ(node.raw->at("candidate_id"), "lone \xEF\xBF\xBD \xF0\x9F\x98\x80");
  EXPECT_EQ(node.raw->at("line_id"), "/line");
}

// A version-2 node's raw compared with the trees of a stored list and with other nodes' raw
// gives what comparing the built trees gives.
TEST(NodeInfoTest, V2RawComparesAsItsTree) {
  // The candidate id ends in a lone surrogate, and the trees below hold U+FFFD in its place, so
  // equality must compare the converted text and not the original one.
  NodeCandidateV2 c;
  c.nodeId = QStringLiteral("hk-01");
  c.candidateId = QStringLiteral("香港 ") + QChar(0xD83D);
  c.endpointLabel = QStringLiteral("203.0.113.7:443");
  const NodeInfo node = NodeInfo::fromV2Candidate(c, NodeLineV2{}, QStringLiteral("hk"));
  const std::string id = "香港 \xEF\xBF\xBD";

  // A tree to compare with the node's raw, and whether the two count as equal. Member order
  // matters, as the second row shows.
  struct Case {
    const char* name;
    Json tree;
    bool equal;
  };
  const Case cases[] = {
      {"the same tree",
       Json{{"node_id", "hk-01"}, {"candidate_id", id}, {"line_id", "hk"}, {"endpoint_label", "203.0.113.7:443"}},
       true},
      {"members in another order",
       Json{{"candidate_id", id}, {"node_id", "hk-01"}, {"line_id", "hk"}, {"endpoint_label", "203.0.113.7:443"}},
       false},
      {"one member more",
       Json{{"node_id", "hk-01"},
            {"candidate_id", id},
            {"line_id", "hk"},
            {"endpoint_label", "203.0.113.7:443"},
            {"x", 1}},
       false},
      {"one member less", Json{{"node_id", "hk-01"}, {"candidate_id", id}, {"line_id", "hk"}}, false},
      {"a number for a text",
       Json{{"node_id", "hk-01"}, {"candidate_id", id}, {"line_id", 7}, {"endpoint_label", "203.0.113.7:443"}}, false},
      {"another label",
       Json{{"node_id", "hk-01"}, {"candidate_id", id}, {"line_id", "hk"}, {"endpoint_label", "203.0.113.7:444"}},
       false},
      {"not an object", Json::array(), false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The copy differs from the node only in raw, so that member alone decides the result. Both
    // operand orders are tried because one side holds texts and the other a tree.
    NodeInfo stored = node;
    stored.raw = platform::SharedJson(row.tree);
    EXPECT_EQ(node == stored, row.equal);
    EXPECT_EQ(stored == node, row.equal);
    EXPECT_EQ(*node.raw == row.tree, row.equal);
  }

  // Two version-2 nodes: the same texts, or texts that give one tree.
  NodeCandidateV2 other = c;
  // A different lone surrogate, which also becomes U+FFFD. The source texts differ but the trees
  // do not, so the nodes must be equal.
  other.candidateId = QStringLiteral("香港 ") + QChar(0xDC00);
  EXPECT_EQ(node, NodeInfo::fromV2Candidate(c, NodeLineV2{}, QStringLiteral("hk")));
  EXPECT_EQ(node, NodeInfo::fromV2Candidate(other, NodeLineV2{}, QStringLiteral("hk")));
  EXPECT_NE(node, NodeInfo::fromV2Candidate(c, NodeLineV2{}, QStringLiteral("jp")));
}

// Host and port come from the same source. With a blank endpoint_ip both are taken from the label,
// giving 51821 and not the wg_port of 1000. Once endpointIp is set, the host is its trimmed text
// and the port is 1000 again.
TEST(NodeInfoTest, EndpointGettersFallBackToTheRawLabel) {
  auto node = NodeInfo::fromJson(parseJson(R"({"id": "a", "endpoint_ip": "  ", "wg_port": 1000,
    "endpoint_label": " 198.51.100.2:51821 "})"));
  EXPECT_EQ(node.presentationEndpointLabel(), QStringLiteral("198.51.100.2:51821"));
  EXPECT_EQ(node.endpointHost(), QStringLiteral("198.51.100.2"));
  EXPECT_EQ(node.endpointPort(), 51821);

  node.endpointIp = " 192.0.2.1 ";
  EXPECT_EQ(node.endpointHost(), QStringLiteral("192.0.2.1"));
  EXPECT_EQ(node.endpointPort(), 1000);

  // The label is read from raw at each call, so editing raw takes effect at once, and a label of
  // blanks counts as none.
  node.raw.edit()["endpoint_label"] = "   ";
  EXPECT_FALSE(node.presentationEndpointLabel().has_value());
}

// Builds a node with just what pickDefault() weighs: the id, a domestic tag, and the two flags,
// which stay unset unless given.
NodeInfo node(const char* id, bool domestic = false, std::optional<bool> recommended = std::nullopt,
              std::optional<bool> selectable = std::nullopt) {
  NodeInfo n;
  n.id = id;
  if (domestic) n.tags = {"china-mainland"};
  n.presentationRecommended = recommended;
  n.presentationSelectable = selectable;
  return n;
}

// Recommended nodes go first, so jp-1 beats an unmarked hk-01. Within the remaining choice hk-01
// is preferred, and otherwise the first node in list order wins. Domestic nodes are passed over
// while there is another, which is why cn-1 loses to jp-1 yet is picked from an all-domestic list.
// An empty list gives no node.
TEST(NodeInfoTest, PickDefault) {
  EXPECT_FALSE(NodeInfo::pickDefault({}).has_value());
  EXPECT_EQ(NodeInfo::pickDefault({node("cn-1", true), node("cn-2", true)})->id, "cn-1");
  EXPECT_EQ(NodeInfo::pickDefault({node("cn-1", true), node("jp-1"), node("hk-01")})->id, "hk-01");
  EXPECT_EQ(NodeInfo::pickDefault({node("cn-1", true), node("jp-1"), node("us-1")})->id, "jp-1");
  EXPECT_EQ(NodeInfo::pickDefault({node("jp-1", false, true), node("hk-01", false, true)})->id, "hk-01");
  EXPECT_EQ(NodeInfo::pickDefault({node("hk-01"), node("jp-1", false, true)})->id, "jp-1");
  // A recommended node that is not selectable does not count as recommended.
  EXPECT_EQ(NodeInfo::pickDefault({node("jp-1", false, true, false), node("us-1"), node("hk-01")})->id, "hk-01");
  // A recommended domestic line counts only when every line is domestic.
  EXPECT_EQ(NodeInfo::pickDefault({node("cn-1", true, true), node("us-1"), node("jp-1")})->id, "us-1");
  EXPECT_EQ(NodeInfo::pickDefault({node("cn-1", true), node("cn-2", true, true)})->id, "cn-2");
}

// The tag under test stands second, so one match anywhere in the list is enough. Trimming also
// removes the no-break space U+00A0. The whole tag must match: neither the longer "domestics" nor
// the shorter "domesti" counts, and nor does a space in place of the hyphen.
TEST(NodeInfoTest, DomesticTagsAreTrimmedAndCaseBlind) {
  const struct {
    QString tag;
    bool domestic;
  } cases[] = {
      {"domestic", true},   {" Domestic\t", true}, {"CHINA-MAINLAND", true},  {"\u00a0china-mainland", true},
      {"domestics", false}, {"domesti", false},    {"china mainland", false}, {"\u56fd\u5185", false},
      {"", false},
  };
  for (const auto& c : cases) {
    NodeInfo n;
    n.tags = {QStringLiteral("streaming"), c.tag};
    EXPECT_EQ(n.isDomesticOnly(), c.domestic) << c.tag.toStdString();
  }
}

}  // namespace
}  // namespace brisvale
