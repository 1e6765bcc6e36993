/*
 * Checks how a line is worded for the user in Chinese and English: the title and subtitle of the
 * node card, and the short presentation label. Rows are written as small specs of C strings,
 * turned into a node and a picker item, and passed to the same functions once per language. The
 * expected texts therefore show which source wins when name, country, region and line details
 * disagree or are blank.
 */
#include "pages/home/home_line_display_l10n.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <vector>

namespace brisvale {
namespace {

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

struct NodeSpec {
  const char* id = "n1";
  const char* name = "";
  const char* country = "";
  const char* region = "";
  const char* regionName = "";
};

NodeInfo nodeOf(const NodeSpec& s) {
  NodeInfo node;
  node.id = t(s.id);
  node.name = t(s.name);
  node.country = t(s.country);
  node.region = t(s.region);
  node.regionName = t(s.regionName);
  return node;
}

// `country`, `region` and `regionName` go to the item's attempt, while the two `line...` fields go
// to its line. Keeping them apart lets a row show which one is used as the fallback.
struct ItemSpec {
  const char* nodeId = "n1";
  const char* country = "";
  const char* region = "";
  const char* regionName = "";
  const char* lineCountryName = "";
  const char* lineRegionName = "";
};

NodePickerItem itemOf(const ItemSpec& s) {
  NodePickerItem item;
  item.attempt.nodeId = t(s.nodeId);
  item.attempt.country = t(s.country);
  item.attempt.region = t(s.region);
  item.attempt.regionName = t(s.regionName);
  item.line.countryName = t(s.lineCountryName);
  item.line.regionName = t(s.lineRegionName);
  return item;
}

TEST(HomeLineDisplayL10nTest, TitleAndSubtitle) {
  struct Case {
    const char* what;
    std::optional<NodeSpec> node;
    std::optional<ItemSpec> item;
    const char* zhTitle;
    const char* enTitle;
    const char* zhSubtitle;
    const char* enSubtitle;
  };
  // A name that contains the node's id is not used as title: "jp-07 Tokyo" with id "jp-07" gives
  // the country, "日本", while " 东京一号 " is trimmed and kept in both languages. Where an item is
  // given, its country and region make the title and its id ends the subtitle, unless the id is
  // blank as in the last row. Region codes are translated where known (" shanghai-2 " becomes
  // "上海") and shown as they are otherwise ("us-west").
  const std::vector<Case> cases = {
      {"no node", std::nullopt, std::nullopt, "选择线路", "Choose a line", "点击选择要使用的线路",
       "Tap to pick a line"},
      {"name with its id", NodeSpec{.id = "jp-07", .name = "jp-07 Tokyo", .country = "jp", .regionName = "Tokyo"},
       std::nullopt, "日本", "Japan", "日本 · Tokyo", "Japan · Tokyo"},
      {"empty name", NodeSpec{.country = "HK"}, std::nullopt, "香港", "Hong Kong", "香港", "Hong Kong"},
      {"own name", NodeSpec{.name = " 东京一号 ", .country = "JP", .region = " shanghai-2 "}, std::nullopt, "东京一号",
       "东京一号", "日本 · 上海", "Japan · Shanghai"},
      {"nothing known", NodeSpec{.name = "X"}, std::nullopt, "X", "X", "点击选择要使用的线路", "Tap to pick a line"},
      {"mainland entry", NodeSpec{}, ItemSpec{.nodeId = "cn-sh-01", .country = "cn", .regionName = "Shanghai"},
       "中国大陆 · 上海", "Mainland China · Shanghai", "中国大陆 · 上海 · cn-sh-01",
       "Mainland China · Shanghai · cn-sh-01"},
      {"unknown code uses the line's country", NodeSpec{},
       ItemSpec{.nodeId = "xx-1", .country = "XX", .lineCountryName = "Atlantis"}, "Atlantis", "Atlantis",
       "Atlantis · xx-1", "Atlantis · xx-1"},
      {"region from the line, then the entry's code", NodeSpec{},
       ItemSpec{.nodeId = " ", .country = "US", .region = "us-west", .lineRegionName = ""}, "美国 · us-west",
       "United States · us-west", "美国 · us-west", "United States · us-west"},
  };
  for (const Case& c : cases) {
    // An absent spec must stay `nullopt`: a default `NodeSpec` is a present node with id "n1",
    // which is a different case.
    const std::optional<NodeInfo> node = c.node ? std::optional<NodeInfo>(nodeOf(*c.node)) : std::nullopt;
    const std::optional<NodePickerItem> item = c.item ? std::optional<NodePickerItem>(itemOf(*c.item)) : std::nullopt;
    EXPECT_EQ(localizedNodeCardTitle(zh, node, item), t(c.zhTitle)) << c.what;
    EXPECT_EQ(localizedNodeCardTitle(en, node, item), t(c.enTitle)) << c.what;
    EXPECT_EQ(localizedNodeCardSubtitle(zh, node, item), t(c.zhSubtitle)) << c.what;
    EXPECT_EQ(localizedNodeCardSubtitle(en, node, item), t(c.enSubtitle)) << c.what;
  }
}

TEST(HomeLineDisplayL10nTest, PresentationLabel) {
  // The label is recognised in either language, whatever its case or outer blanks, and then worded
  // in the language asked for.
  EXPECT_EQ(localizedPresentationLabel(en, t(" 推荐 ")), t("Recommended"));
  EXPECT_EQ(localizedPresentationLabel(en, t("RECOMMENDED")), t("Recommended"));
  EXPECT_EQ(localizedPresentationLabel(zh, t("recommended ")), t("推荐"));
  // A label that is not recognised comes back untouched, blanks included, so trimming serves the
  // comparison and not the result.
  EXPECT_EQ(localizedPresentationLabel(en, t(" 稳定 ")), t(" 稳定 "));
}

}  // namespace
}  // namespace brisvale
