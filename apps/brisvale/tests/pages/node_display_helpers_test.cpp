/*
 * Pins down how a picker entry is classified, sorted, titled and described, mostly through tables
 * of cases. Each table row is an Entry that names only the fields that matter; item() turns it
 * into the NodePickerItem the helpers take. Expected texts are checked against the Chinese and the
 * English localization where the helper depends on language. The cases keep no state between them,
 * so rows can be added or reordered freely.
 */
#include "pages/node_display_helpers.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace brisvale {
namespace {

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

// An entry with the fields these helpers read; the rest default.
struct Entry {
  // The defaults describe a public, selectable entry that is not recommended and has no port or
  // latency. A row that sets one field therefore tests that field alone.
  const char* nodeId = "n1";
  const char* name = "";
  const char* country = "";
  const char* region = "";
  const char* regionName = "";
  const char* status = "public";
  const char* health = "unknown";
  const char* label = "";
  bool selectable = true;
  bool recommended = false;
  std::optional<int> port{};
  const char* endpointLabel = "";
  std::optional<double> latency{};
  const char* lineCountry = "";
  const char* lineRegionName = "";
};

// The texts go to three places: most to the attempt, the two line fields to the line, and the id
// to both the attempt and the node. A new Entry field has no effect until it is copied here.
NodePickerItem item(const Entry& e) {
  NodePickerItem i;
  i.attempt.nodeId = t(e.nodeId);
  i.attempt.name = t(e.name);
  i.attempt.country = t(e.country);
  i.attempt.region = t(e.region);
  i.attempt.regionName = t(e.regionName);
  i.attempt.status = t(e.status);
  i.attempt.health = t(e.health);
  i.attempt.label = t(e.label);
  i.attempt.selectable = e.selectable;
  i.attempt.recommended = e.recommended;
  i.attempt.port = e.port;
  i.attempt.endpointLabel = t(e.endpointLabel);
  i.attempt.latencyMsRecent = e.latency;
  i.line.countryName = t(e.lineCountry);
  i.line.regionName = t(e.lineRegionName);
  i.node.id = i.attempt.nodeId;
  return i;
}

TEST(NodeDisplayHelpersTest, Classification) {
  struct Case {
    Entry entry;
    bool publicTab;
    bool temporarilyUnavailable;
    bool badge;
    bool testing;
  };
  // Status and label both count. The label "测试" makes a public entry a testing one, while "已下线"
  // only hides it from the public tab. An unselectable public entry stays visible as temporarily
  // unavailable, but with an empty status it is visible only if selectable. A recommended entry
  // gets no badge once it is hidden.
  const std::vector<Case> cases = {
      {{.recommended = true}, true, false, true, false},
      {{.status = "maintenance", .recommended = true}, false, false, false, false},
      {{.status = "deprecated"}, false, false, false, false},
      {{.status = "failed"}, false, false, false, false},
      {{.status = "testing", .recommended = true}, false, false, false, true},
      {{.label = "测试"}, false, false, false, true},
      {{.label = "连接异常"}, false, false, false, true},
      {{.label = "已下线"}, false, false, false, false},
      {{.selectable = false}, true, true, false, false},
      {{.status = "", .selectable = false}, false, false, false, false},
      {{.status = "", .selectable = true, .recommended = true}, true, false, true, false},
  };
  for (const Case& c : cases) {
    const NodePickerItem i = item(c.entry);
    SCOPED_TRACE(::testing::Message() << "status " << c.entry.status << " label " << c.entry.label << " selectable "
                                      << c.entry.selectable);
    EXPECT_EQ(visibleInPublicNodeTab(i), c.publicTab);
    EXPECT_EQ(isTemporaryPublicUnavailable(i), c.temporarilyUnavailable);
    EXPECT_EQ(shouldShowRecommendedBadge(i), c.badge);
    EXPECT_EQ(isTestingCandidate(i), c.testing);
  }
  // The filter drops "b" for maintenance and keeps the unselectable "c", with the input order
  // unchanged.
  const QList<NodePickerItem> all{item({.nodeId = "a"}), item({.nodeId = "b", .status = "maintenance"}),
                                  item({.nodeId = "c", .selectable = false})};
  const QList<NodePickerItem> shown = filterPublicTabNodes(all);
  // Stops here on a wrong size, since the at() calls below need two elements.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown.at(0).attempt.nodeId, QStringLiteral("a"));
  EXPECT_EQ(shown.at(1).attempt.nodeId, QStringLiteral("c"));
}

// Case and outer blanks are ignored, but the whole word must match: "administrator" is refused
// although it begins with "admin". A blank or absent role is refused as well.
TEST(NodeDisplayHelpersTest, OperatorRoles) {
  EXPECT_TRUE(canSeeOpsNodeTabs(QStringLiteral(" Admin ")));
  EXPECT_TRUE(canSeeOpsNodeTabs(QStringLiteral("internal_test")));
  EXPECT_FALSE(canSeeOpsNodeTabs(QStringLiteral("administrator")));
  EXPECT_FALSE(canSeeOpsNodeTabs(QStringLiteral("  ")));
  EXPECT_FALSE(canSeeOpsNodeTabs(std::nullopt));
}

TEST(NodeDisplayHelpersTest, SortingPutsTheSelectedFirstThenBadgesThenSelectableThenNames) {
  // "sel" is unselectable and has the last name in the alphabet, so only the selection can bring
  // it to the front. "off" has an early name and must still come last, which shows that
  // selectability outweighs the name.
  const QList<NodePickerItem> items{
      item({.nodeId = "off", .name = "A off", .selectable = false}),
      item({.nodeId = "b", .name = "b", .recommended = true}),
      item({.nodeId = "B", .name = "B", .recommended = true}),
      item({.nodeId = "plain", .name = "Plain"}),
      item({.nodeId = "sel", .name = "Zed", .selectable = false}),
      item({.nodeId = "blank", .name = "  "}),
  };
  const QList<NodePickerItem> before = items;
  const QList<NodePickerItem> sorted = sortNodePickerItems(items, QStringLiteral("sel"));
  QStringList order;
  for (const NodePickerItem& i : sorted) order << i.attempt.nodeId;
  // "B" before "b" (ordinal); a blank name sorts by its node id ("Plain" < "blank": 'P' < 'b').
  EXPECT_EQ(order, (QStringList{"sel", "B", "b", "plain", "blank", "off"}));
  EXPECT_EQ(items, before) << "the input is left as it was";
  // Lower ranks come first. A recommended, selectable entry gets -110 without a selection, and the
  // selected one gets -1000 even though it is unselectable.
  EXPECT_EQ(nodePickerSortRank(items.at(1), std::nullopt), -110);
  EXPECT_EQ(nodePickerSortRank(items.at(4), QStringLiteral("sel")), -1000);
}

TEST(NodeDisplayHelpersTest, CardTitles) {
  struct Case {
    Entry entry;
    const char* zhTitle;
    const char* enTitle;
  };
  // A known mainland city is put before the name unless the name already has it: "Shanghai 01"
  // gains "上海 · " in Chinese but stays as it is in English. With name and id blank, the city or
  // else the country is the title. A name that only repeats the country is replaced by the
  // localized country. Outside the mainland, a known region gives country and region in place of
  // the name, so "Tokyo 2" becomes "日本 · Tokyo"; without a region the name stays.
  const std::vector<Case> cases = {
      {{.name = "Shanghai 01", .country = "CN", .regionName = "shanghai"}, "上海 · Shanghai 01", "Shanghai 01"},
      {{.name = "上海 01", .country = "cn", .regionName = "上海"}, "上海 01", "上海 01"},
      {{.name = "电信 · 深圳", .country = "CN", .region = "shenzhen"}, "电信 · 深圳", "Shenzhen · 电信 · 深圳"},
      {{.name = "Guangzhou", .country = "CN"}, "Guangzhou", "Guangzhou"},
      {{.nodeId = "", .name = " ", .country = "CN"}, "中国大陆", "Mainland China"},
      {{.nodeId = "", .name = "", .country = "CN", .regionName = "shenzhen"}, "深圳", "Shenzhen"},
      {{.name = "japan", .country = "JP", .lineCountry = "Japan"}, "日本", "Japan"},
      {{.name = "US", .country = " us "}, "美国", "United States"},
      {{.name = "Tokyo 2", .country = "JP", .lineRegionName = "Tokyo"}, "日本 · Tokyo", "Japan · Tokyo"},
      {{.name = "Tokyo 2", .country = "JP"}, "Tokyo 2", "Tokyo 2"},
      {{.name = "XX 1", .country = "xx", .region = "Somewhere"}, "XX · Somewhere", "XX · Somewhere"},
  };
  for (const Case& c : cases) {
    const NodePickerItem i = item(c.entry);
    EXPECT_EQ(localizedPickerCardTitle(zh, i), t(c.zhTitle)) << c.entry.name;
    EXPECT_EQ(localizedPickerCardTitle(en, i), t(c.enTitle)) << c.entry.name;
  }
  EXPECT_EQ(nodeDisplayTitle(item({.nodeId = "hk-01", .name = "  "})), QStringLiteral("hk-01"));
}

TEST(NodeDisplayHelpersTest, RegionGroupTitles) {
  // With no entries the title is empty, even though the group id itself names a city.
  EXPECT_EQ(localizedCatalogRegionTitle(zh, QStringLiteral("shanghai"), {}), QString());
  // The city is found inside a longer text and regardless of case.
  EXPECT_EQ(localizedCatalogRegionTitle(en, QStringLiteral("x"), {item({.regionName = "SHANGHAI Pudong"})}),
            QStringLiteral("Shanghai"));
  EXPECT_EQ(localizedCatalogRegionTitle(zh, QStringLiteral("x"), {item({.lineRegionName = "杭州"})}), t("杭州"));
  // The entry's region "gd" names no known city, so the group id supplies Shenzhen. In the next
  // check the id does not help either, and the raw region is shown.
  EXPECT_EQ(localizedCatalogRegionTitle(zh, QStringLiteral("cn-shenzhen"), {item({.region = "gd"})}), t("深圳"));
  EXPECT_EQ(localizedCatalogRegionTitle(en, QStringLiteral("cn-other"), {item({.region = "gd"})}),
            QStringLiteral("gd"));
}

TEST(NodeDisplayHelpersTest, SummaryAndMetaLines) {
  struct Case {
    Entry entry;
    const char* summary;
    const char* zhMeta;  // with the port
    const char* enMeta;
  };
  // The label "推荐" is not doubled by the recommended flag, whereas another label gets it appended.
  // Maintenance alone still reads as online in the meta line; only when the entry is also
  // unselectable does that line say maintenance. A testing entry has no availability part and
  // loses its latency of 10, so just the port from its endpoint label remains, or nothing.
  const std::vector<Case> cases = {
      {{.label = "推荐", .recommended = true, .port = 51820, .latency = 87.5},
       "推荐",
       "响应 88ms · 在线 · 端口 51820",
       "Response 88 ms · 在线 · 端口 51820"},
      {{.label = "晚高峰优化", .recommended = true}, "晚高峰优化 · 推荐", "在线", "在线"},
      {{.region = "hk", .health = "degraded"}, "hk", "异常", "异常"},
      {{.health = "unhealthy"}, "异常", "异常", "异常"},
      {{.status = "maintenance"}, "维护中", "在线", "在线"},
      {{.status = "maintenance", .selectable = false}, "维护中 · 暂不可用", "维护中", "维护中"},
      {{.selectable = false}, "维护中 · 暂不可用", "暂不可用", "暂不可用"},
      {{.status = "testing", .endpointLabel = "1.2.3.4:51820", .latency = 10},
       "内测线路 · 仅运维排障",
       "端口 51820",
       "端口 51820"},
      {{.status = "testing"}, "内测线路 · 仅运维排障", "", ""},
      // A latency the backend cannot mean: no response part.
      {{.latency = std::numeric_limits<double>::quiet_NaN()}, "在线", "在线", "在线"},
  };
  for (const Case& c : cases) {
    const NodePickerItem i = item(c.entry);
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(nodeSummaryLine(i), t(c.summary));
    EXPECT_EQ(nodeMetaLineLocalized(zh, i, true), t(c.zhMeta));
    EXPECT_EQ(nodeMetaLineLocalized(en, i, true), t(c.enMeta));
  }
  // When unselectable, a deprecated node reads as under maintenance and an unknown status as
  // unavailable. A selectable testing node reads as unstable despite its healthy state.
  EXPECT_EQ(nodeAvailabilityLabel(false, QStringLiteral("healthy"), QStringLiteral("deprecated")), t("维护中"));
  EXPECT_EQ(nodeAvailabilityLabel(false, QStringLiteral("healthy"), QStringLiteral("gone")), t("不可用"));
  EXPECT_EQ(nodeAvailabilityLabel(true, QStringLiteral("healthy"), QStringLiteral("testing")), t("不稳定"));
}

TEST(NodeDisplayHelpersTest, LatencyRoundsHalvesAwayAndRefusesWhatIsNoNumber) {
  struct Case {
    std::optional<double> ms;
    std::optional<qint64> rounded;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Halves move away from zero, so 87.5 gives 88 and -2.5 gives -3. Finite values are held within
  // plus or minus 1,000,000,000, because converting a double such as 1e300 to an integer type that
  // cannot hold it is undefined.
  const std::vector<Case> cases = {
      {87.5, 88},
      {87.49, 87},
      {-2.5, -3},
      {std::nullopt, std::nullopt},
      {std::nan(""), std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {1e300, 1'000'000'000},
      {-1e300, -1'000'000'000},
  };
  for (const Case& c : cases) {
    // The -12345 only fills the failure message when a case has no latency.
    EXPECT_EQ(roundedLatencyMs(c.ms), c.rounded) << c.ms.value_or(-12345);
  }
  EXPECT_EQ(formatNodeLatencyMsLocalized(zh, 87.5), t("响应 88ms"));
  EXPECT_EQ(formatNodeLatencyMsLocalized(en, 87.5), QStringLiteral("Response 88 ms"));
  EXPECT_EQ(formatNodeLatencyMsLocalized(en, inf), std::nullopt);
}

TEST(NodeDisplayHelpersTest, PortsComeFromTheEntryOrItsLabel) {
  struct Case {
    Entry entry;
    std::optional<QString> port;
  };
  // An explicit port wins over the label, so the first row gives 443 and not 51820. From a label
  // the digits after the last colon count, which keeps the colons of an IPv6 address out. One
  // digit is too few to be taken, and a longer run is cut to its first five: 1234567 gives 12345.
  const std::vector<Case> cases = {
      {{.port = 443, .endpointLabel = "x:51820"}, QStringLiteral("443")},
      {{.endpointLabel = " 203.0.113.1:51820 "}, QStringLiteral("51820")},
      {{.endpointLabel = "host:5"}, std::nullopt},
      {{.endpointLabel = "[2001:db8::1]:4500"}, QStringLiteral("4500")},
      {{.endpointLabel = "host:1234567"}, QStringLiteral("12345")},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatNodePort(item(c.entry)), c.port) << c.entry.endpointLabel;
  }
}

TEST(NodeDisplayHelpersTest, ActionWordsAndRegionIcons) {
  // The flags are tried in order: the first alone gives "connected". With the second set, the
  // third chooses between "selected" and "select". With the second clear the third has no effect,
  // and the fourth chooses between temporarily unavailable and unavailable.
  EXPECT_EQ(nodeActionLabelLocalized(zh, true, false, false, false), t("已连接"));
  EXPECT_EQ(nodeActionLabelLocalized(en, false, true, true, false), QStringLiteral("Selected"));
  EXPECT_EQ(nodeActionLabelLocalized(zh, false, true, false, false), t("选择"));
  EXPECT_EQ(nodeActionLabelLocalized(zh, false, false, true, true), t("暂不可用"));
  EXPECT_EQ(nodeActionLabelLocalized(en, false, false, false, true), QStringLiteral("Unavailable"));
  EXPECT_EQ(nodeActionLabelLocalized(zh, false, false, false, false), t("不可用"));
  // Country codes match in either case, and each of these four has its own icon.
  EXPECT_EQ(nodeRegionIcon(item({.country = "cn"})), NodeRegionIcon::flag);
  EXPECT_EQ(nodeRegionIcon(item({.country = "HK"})), NodeRegionIcon::city);
  EXPECT_EQ(nodeRegionIcon(item({.country = "SG"})), NodeRegionIcon::travelExplore);
  EXPECT_EQ(nodeRegionIcon(item({.country = "JP"})), NodeRegionIcon::temple);
  EXPECT_EQ(nodeRegionIcon(item({.country = " JP"})), NodeRegionIcon::globe) << "not trimmed";
}

}  // namespace
}  // namespace brisvale
