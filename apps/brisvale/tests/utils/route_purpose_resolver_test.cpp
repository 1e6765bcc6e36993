/*
 * Checks how a route's purpose is worked out from three clues: the picker entry if there is one,
 * the region of the client's network, and the node's own fields, tags and raw JSON. A table of
 * cases runs through resolveRoutePurpose, with small builders that fill in just the fields a case
 * is about. A second test covers how the region setting is parsed and what follows for a mainland
 * node when it is unset.
 */
#include "utils/route_purpose_resolver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/json.h"

namespace brisvale {

using platform::nameOf;

namespace {

using Region = ClientNetworkRegion;

// `raw` is JSON text, so a case can carry values, such as a number for the country, that the typed
// fields could not hold.
NodeInfo node(const char* country, QStringList tags = {}, const char* raw = "{}") {
  NodeInfo n;
  n.id = "n1";
  n.country = QString::fromUtf8(country);
  n.tags = tags;
  n.raw = platform::parseJson(raw);
  return n;
}

NodePickerItem item(const char* status, const char* label = "") {
  NodePickerItem i;
  i.attempt.status = QString::fromUtf8(status);
  i.attempt.label = QString::fromUtf8(label);
  return i;
}

struct PurposeCase {
  const char* what;
  std::optional<NodePickerItem> item;
  Region region;
  NodeInfo node;
  RoutePurpose purpose;
};

TEST(RoutePurposeTest, ResolvesByEntryNodeAndRegion) {
  // Neighbouring rows show which clue wins. A CN node on a CN network is domesticCn, yet a
  // "testing" entry turns the same pair into testing; a "domestic" tag makes an HK node
  // domesticCn. An empty country falls back to the raw one, where "cn " is accepted and the number
  // 86 is ignored, giving outbound.
  const std::vector<PurposeCase> cases = {
      {"test entry beats a CN node", item("testing"), Region::cn, node("CN"), RoutePurpose::testing},
      {"test label", item("public", "测试"), Region::unknown, node("CN"), RoutePurpose::testing},
      {"trouble label", item("public", "连接异常"), Region::unknown, node("US"), RoutePurpose::testing},
      {"public entry, outside", item("public", "推荐"), Region::unknown, node("JP"), RoutePurpose::outbound},
      {"raw status with blanks", std::nullopt, Region::unknown, node("CN", {}, R"({"status": " Testing "})"),
       RoutePurpose::testing},
      {"raw status other", std::nullopt, Region::unknown, node("US", {}, R"({"status": "public"})"),
       RoutePurpose::outbound},
      {"country lower case with blanks", std::nullopt, Region::unknown, node(" cn "), RoutePurpose::unknownCn},
      {"mainland tag", std::nullopt, Region::unknown, node("", {" China-Mainland "}), RoutePurpose::unknownCn},
      {"domestic tag", std::nullopt, Region::cn, node("HK", {"domestic"}), RoutePurpose::domesticCn},
      {"raw country", std::nullopt, Region::nonCn, node("", {}, R"({"country": "cn "})"), RoutePurpose::returnCn},
      {"raw country not text", std::nullopt, Region::cn, node("", {}, R"({"country": 86})"), RoutePurpose::outbound},
      {"CN from a CN network", std::nullopt, Region::cn, node("CN"), RoutePurpose::domesticCn},
      {"CN from outside", std::nullopt, Region::nonCn, node("CN"), RoutePurpose::returnCn},
      {"us lower case", std::nullopt, Region::cn, node("us"), RoutePurpose::outbound},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and `what` tells which row it was.
    EXPECT_EQ(resolveRoutePurpose(c.item, c.region, c.node), c.purpose) << c.what;
  }
}

TEST(RoutePurposeTest, RegionSetting) {
  // Surrounding blanks are dropped, but a spelling that is not recognised, like the hyphenated one
  // below, gives unknown and not a guess.
  EXPECT_EQ(parseClientNetworkRegion(u" cn "), Region::cn);
  EXPECT_EQ(parseClientNetworkRegion(u"non_cn"), Region::nonCn);
  EXPECT_EQ(parseClientNetworkRegion(u"NON-CN"), Region::unknown);
  EXPECT_EQ(parseClientNetworkRegion(u""), Region::unknown);
  // This build leaves the setting empty, so every mainland line is unknownCn.
  EXPECT_EQ(clientNetworkRegion(), Region::unknown);
  // The CN node is the one that is domesticCn from cn and returnCn from nonCn in the table; with
  // no region known it commits to neither.
  EXPECT_EQ(resolveRoutePurpose(std::nullopt, clientNetworkRegion(), node("CN")), RoutePurpose::unknownCn);
  EXPECT_EQ(nameOf(Region::nonCn), "nonCn");
}

}  // namespace
}  // namespace brisvale
