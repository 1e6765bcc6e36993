/*
 * Checks the texts of the home screen's network card: exit IP with region, line response and
 * status. Small builders make a one-entry catalogue, a node and a connection state, which the
 * tests feed to the single formatters first and then to the resolver that combines them into a
 * snapshot. The texts are produced in Chinese, and a separate step translates a finished text or
 * snapshot, leaving alone what it does not recognise. The tables thus fix rounding limits, the
 * order of sources, and what each phase shows or holds back.
 */
#include "pages/home/home_network_display.h"

#include <gtest/gtest.h>

#include "pages/home/home_surface_l10n.h"
#include "qt_printers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace brisvale {

using platform::qualifiedNameOf;

namespace {

using Phase = VpnConnectionPhase;

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

// A one-entry catalogue around node `nodeId`.
struct EntrySpec {
  const char* nodeId = "n1";
  const char* country = "";
  const char* regionName = "";
  const char* lineRegionName = "";
  const char* lineCountryName = "";
  std::optional<double> latency{};
};

// The id is written to both the attempt and the node, so the entry is found by whichever of the
// two a lookup compares. Blank specs become empty strings, not missing entries.
NodeCatalogV2 catalogOf(const EntrySpec& e) {
  NodePickerItem item;
  item.attempt.nodeId = t(e.nodeId);
  item.attempt.country = t(e.country);
  item.attempt.regionName = t(e.regionName);
  item.attempt.latencyMsRecent = e.latency;
  item.line.regionName = t(e.lineRegionName);
  item.line.countryName = t(e.lineCountryName);
  item.node.id = item.attempt.nodeId;
  return NodeCatalogV2{{item}};
}

NodeInfo nodeOf(const char* id, const char* country = "", const char* regionName = "") {
  NodeInfo node;
  node.id = t(id);
  node.country = t(country);
  node.regionName = t(regionName);
  return node;
}

// The defaults describe a probe that passed but reported no exit. The exit fields are pointers so
// that "not reported" stays apart from an empty text.
struct ProbeSpec {
  bool ok = true;
  const char* exitIp = nullptr;
  const char* exitCountry = nullptr;
  const char* detail = "";
  const char* userMessage = "";
  const char* selfCheckExitIp = nullptr;
};

// Null arguments leave their patch field unset, so a state without a message differs from one with
// an empty message. Without `probe` there is no self-check at all, which the snapshot rows treat
// differently from a failed one.
VpnUiState stateOf(Phase phase, const char* message = nullptr, const char* lastError = nullptr,
                   std::optional<ProbeSpec> probe = std::nullopt) {
  VpnUiStatePatch patch;
  patch.phase = phase;
  if (message) patch.message = t(message);
  if (lastError) patch.lastError = t(lastError);
  if (probe) {
    ConnectivityProbeResult result;
    result.ok = probe->ok;
    if (probe->exitIp) result.exitIp = t(probe->exitIp);
    if (probe->exitCountry) result.exitCountry = t(probe->exitCountry);
    result.detail = t(probe->detail);
    result.diagnostics.userMessage = t(probe->userMessage);
    SelfCheckResult check;
    check.probe = result;
    // The self-check has an exit IP of its own beside the probe's, so a row can give both and show
    // which one is taken.
    if (probe->selfCheckExitIp) check.exitIp = t(probe->selfCheckExitIp);
    patch.lastSelfCheck = check;
  }
  return VpnUiState::initial().copyWith(patch);
}

TEST(HomeNetworkDisplayTest, LatencyFigures) {
  struct Case {
    double ms;
    const char* zhText;
    const char* enText;
  };
  // The figure is rounded before it is graded: 120.4 shows as 120 and is still "优秀", 120.5 becomes
  // 121 and drops to "良好". Above 300 the number gives way to "线路可用", which also covers 1e300 and
  // infinity, values no integer could hold.
  const std::vector<Case> cases = {
      {120.4, "120 ms · 优秀", "120 ms · Excellent"},
      {120.5, "121 ms · 良好", "121 ms · Good"},
      {300, "300 ms · 良好", "300 ms · Good"},
      {300.5, "线路可用", "Line available"},
      {-5, "-5 ms · 优秀", "-5 ms · 优秀"},  // the English pattern takes digits only
      {1e300, "线路可用", "Line available"},
      {std::numeric_limits<double>::infinity(), "线路可用", "Line available"},
  };
  for (const Case& c : cases) {
    const QString text = formatNodeLatencyDisplay(c.ms);
    EXPECT_EQ(text, t(c.zhText)) << c.ms;
    // The Chinese localiser has to return the text as it is, since the formatter already writes
    // Chinese.
    EXPECT_EQ(localizeHomeNetworkValue(zh, text), t(c.zhText)) << c.ms;
    EXPECT_EQ(localizeHomeNetworkValue(en, text), t(c.enText)) << c.ms;
  }
}

TEST(HomeNetworkDisplayTest, LineResponseSource) {
  // The local round trip wins over the catalogue's figure even when both are there: 250 and 40
  // give "40 ms · 优秀". The source travels with the text, so a caller can tell a measured value
  // from a health value.
  EXPECT_EQ(formatLineResponseDisplay(250.0, 40), (LineResponseDisplay{LineResponseSource::local, t("40 ms · 优秀")}));
  EXPECT_EQ(formatLineResponseDisplay(250.0, std::nullopt),
            (LineResponseDisplay{LineResponseSource::health, t("250 ms · 良好")}));
  EXPECT_EQ(formatLineResponseDisplay(std::nullopt, std::nullopt),
            (LineResponseDisplay{LineResponseSource::none, t("检测中")}));
  EXPECT_EQ(qualifiedNameOf(LineResponseSource::local), t("LineResponseSource.local"));
  // A latency that is no number counts as none.
  const NodeCatalogV2 nan = catalogOf({.latency = std::numeric_limits<double>::quiet_NaN()});
  EXPECT_EQ(nodeLatencyMsRecent(nodeOf("n1"), nan), std::nullopt);
  // The catalogue is searched by node id, so an entry for "n1" says nothing about "other".
  EXPECT_EQ(nodeLatencyMsRecent(nodeOf("other"), catalogOf({.latency = 80})), std::nullopt);
  EXPECT_EQ(nodeLatencyMsRecent(nodeOf("n1"), catalogOf({.latency = 80})), 80.0);
}

TEST(HomeNetworkDisplayTest, ExitIpAndRegion) {
  struct Case {
    const char* node;
    std::optional<EntrySpec> entry;
    const char* exitCountry;
    const char* expected;
  };
  // The exit region is added only when it differs from the line's own. "hk" on hk-01 therefore
  // leaves the bare IP, while "Japan" on the same node adds "日本". The comparison works across
  // spellings, as " United States of America " on us-01 shows. A country without a translation,
  // such as Germany, is appended as reported.
  const std::vector<Case> cases = {
      {"hk-01", std::nullopt, "Japan", "1.2.3.4 · 日本"},
      {"hk-01", std::nullopt, "hk", "1.2.3.4"},
      {"hk-01", std::nullopt, "Germany", "1.2.3.4 · Germany"},
      {"hk-01", std::nullopt, nullptr, "1.2.3.4"},
      {"us-01", std::nullopt, " United States of America ", "1.2.3.4"},
      // The fixed table wins over the catalogue's region; "CN" matches a mainland city.
      {"cn-sz-ecs-01", EntrySpec{.nodeId = "cn-sz-ecs-01", .regionName = "北京"}, "CN", "1.2.3.4"},
      {"x-01", EntrySpec{.nodeId = "x-01", .regionName = "新加坡"}, "sg", "1.2.3.4"},
      {"x-01", EntrySpec{.nodeId = "x-01", .regionName = "新加坡"}, "Japan", "1.2.3.4 · 日本"},
  };
  for (const Case& c : cases) {
    ConnectivityProbeResult probe;
    if (c.exitCountry) probe.exitCountry = t(c.exitCountry);
    const std::optional<NodeCatalogV2> catalog =
        c.entry ? std::optional<NodeCatalogV2>(catalogOf(*c.entry)) : std::nullopt;
    // This node carries nothing but its id, so its own region has to come from the id or from the
    // catalogue entry. The blanks around the IP must be gone from the result.
    EXPECT_EQ(formatHomeExitIpDisplay(catalog, t(" 1.2.3.4 "), nodeOf(c.node), &probe), t(c.expected)) << c.node;
  }
  // A blank IP reads as still being checked, and a null probe is accepted.
  EXPECT_EQ(formatHomeExitIpDisplay(std::nullopt, t("  "), nodeOf("hk-01"), nullptr), t("检测中"));
  EXPECT_EQ(shortExitRegionLabel(t(" ")), std::nullopt);
  EXPECT_EQ(shortExitRegionLabel(t(" USA ")), t("美国"));
  EXPECT_EQ(shortExitRegionLabel(t(" France ")), t("France"));
}

TEST(HomeNetworkDisplayTest, NodeRegionLabel) {
  EXPECT_EQ(nodeRegionLabel(std::nullopt, std::nullopt), QString());
  // The id decides here: "cn-sz-ecs-01" gives "深圳" although both the node and the catalogue say
  // "北京".
  EXPECT_EQ(nodeRegionLabel(nodeOf("cn-sz-ecs-01", "CN", "北京"),
                            catalogOf({.nodeId = "cn-sz-ecs-01", .regionName = "北京"})),
            t("深圳"));
  // These three rows walk down the entry's names: its own region, then the line's region, then the
  // line's country. Each row leaves out the name that won before it.
  EXPECT_EQ(nodeRegionLabel(nodeOf("n1"), catalogOf({.regionName = " 东京 ", .lineRegionName = "大阪"})), t("东京"));
  EXPECT_EQ(nodeRegionLabel(nodeOf("n1"), catalogOf({.lineRegionName = "大阪"})), t("大阪"));
  EXPECT_EQ(nodeRegionLabel(nodeOf("n1"), catalogOf({.lineCountryName = "日本国"})), t("日本国"));
  // An entry without any name falls through to the node's own region and country.
  EXPECT_EQ(nodeRegionLabel(nodeOf("n1", "JP", "关西"), catalogOf({})), t("关西"));
  // With no region name the country code is used, trimmed and translated where known. "sg" becomes
  // "新加坡", while "de" in the next row stays a bare code.
  EXPECT_EQ(nodeRegionLabel(nodeOf("n1", " sg "), catalogOf({})), t("新加坡"));
  EXPECT_EQ(nodeRegionLabel(nodeOf("n1", " de "), std::nullopt), t("de"));
}

TEST(HomeNetworkDisplayTest, SnapshotByState) {
  struct Case {
    const char* what;
    VpnUiState state;
    bool safeFlag;
    HomeNetworkSnapshot expected;
  };
  const auto health = LineResponseSource::health;
  const QString response = t("88 ms · 优秀");
  // The expected braces hold exit IP, line response, status and response source, in that order.
  // The catalogue always offers 88 ms, so a row without it shows that the state itself withholds
  // the figure: idle, disconnecting, switching, and failed without a probe. A message about
  // switching outranks the phase, which is why the first two rows read alike although one has
  // failed and the other is disconnecting. A failed probe loses its exit region when connected but
  // keeps it when degraded.
  const std::vector<Case> cases = {
      {"switching in failed",
       stateOf(Phase::failed, "线路未就绪，请切换线路"),
       false,
       {t("检测中"), t("检测中"), t("正在切换线路，请稍候"), std::nullopt}},
      {"switching stop",
       stateOf(Phase::disconnecting, "正在断开旧线路并连接新线路，请稍候。"),
       false,
       {t("检测中"), t("检测中"), t("正在切换线路，请稍候"), std::nullopt}},
      {"idle", stateOf(Phase::idle, "已取消连接"), false, {t("待连接"), t("待连接"), t("等待连接"), std::nullopt}},
      {"connecting", stateOf(Phase::connecting), false, {t("检测中"), response, t("正在连接…"), health}},
      {"verifying", stateOf(Phase::verifying), false, {t("检测中"), response, t("检测中"), health}},
      {"connected, no probe", stateOf(Phase::connected), false, {t("待确认"), response, t("检测中"), health}},
      {"connected, ok",
       stateOf(Phase::connected, nullptr, nullptr, ProbeSpec{.exitIp = "8.8.4.4", .exitCountry = "Japan"}),
       false,
       {t("8.8.4.4 · 日本"), response, t("已连接"), health}},
      {"connected, self-check exit wins",
       stateOf(Phase::connected, nullptr, nullptr, ProbeSpec{.exitIp = "8.8.4.4", .selfCheckExitIp = " 9.9.9.9 "}),
       false,
       {t("9.9.9.9"), response, t("已连接"), health}},
      {"connected, failed probe drops the region",
       stateOf(Phase::connected, nullptr, nullptr, ProbeSpec{.ok = false, .exitIp = "8.8.4.4", .exitCountry = "Japan"}),
       false,
       {t("8.8.4.4"), response, t("已连接，出口 IP 待确认"), health}},
      {"connected, failed probe without exit",
       stateOf(Phase::connected, nullptr, nullptr, ProbeSpec{.ok = false}),
       false,
       {t("待确认"), response, t("已连接，出口 IP 待确认"), health}},
      {"safe mode by flag",
       stateOf(Phase::connected, nullptr, nullptr, ProbeSpec{.exitIp = "8.8.4.4"}),
       true,
       {t("8.8.4.4（安全模式·出口不变）"), response, t("安全测试模式"), health}},
      {"safe mode by detail, no exit",
       stateOf(Phase::connected, nullptr, nullptr, ProbeSpec{.detail = "x safe_mode_expected y"}),
       false,
       {t("安全模式·出口不变"), response, t("安全测试模式"), health}},
      {"degraded, no probe", stateOf(Phase::connectedDegraded), false, {t("检测中"), response, t("线路异常"), health}},
      {"degraded, probe keeps the region",
       stateOf(Phase::connectedDegraded, nullptr, nullptr,
               ProbeSpec{.ok = false, .exitIp = "1.1.1.1", .exitCountry = "Japan"}),
       false,
       {t("1.1.1.1 · 日本"), response, t("部分可用"), health}},
      {"disconnecting", stateOf(Phase::disconnecting), false, {t("检测中"), t("检测中"), t("正在断开…"), std::nullopt}},
      {"failed, last error",
       stateOf(Phase::failed, "连接失败", "请重启 App 或电脑后再试。 "),
       false,
       {t("待确认"), t("待连接"), t("请重启 App 或电脑后再试。"), std::nullopt}},
      {"failed, message without error",
       stateOf(Phase::failed, "pipe_unavailable"),
       false,
       {t("待确认"), t("待连接"), t("请重启 App 或电脑后再试。"), std::nullopt}},
      {"failed, ok probe",
       stateOf(Phase::failed, "连接失败", nullptr, ProbeSpec{.exitIp = "2.2.2.2"}),
       false,
       {t("2.2.2.2"), response, t("可用"), health}},
      {"failed, failed probe",
       stateOf(Phase::failed, "连接失败", nullptr, ProbeSpec{.ok = false, .userMessage = "握手未完成"}),
       false,
       {t("待确认"), response, t("当前线路连接失败，可尝试切换线路"), health}},
  };
  const NodeCatalogV2 catalog = catalogOf({.nodeId = "hk-01", .latency = 88});
  for (const Case& c : cases) {
    // No local round trip is passed, so wherever a figure is shown its source has to be `health`.
    EXPECT_EQ(resolveHomeNetworkDisplay(catalog, std::nullopt, nodeOf("hk-01"), c.state, c.safeFlag), c.expected)
        << c.what;
  }
}

TEST(HomeNetworkDisplayTest, EnglishSnapshot) {
  const HomeNetworkSnapshot safe{t("安全模式·出口不变"), t("121 ms · 良好"), t("安全测试模式"),
                                 LineResponseSource::local};
  // Only the response and the status are translated. The safe-mode exit text stays Chinese in the
  // English snapshot, and the source passes through unchanged.
  EXPECT_EQ(localizeHomeNetworkSnapshot(en, safe),
            (HomeNetworkSnapshot{t("安全模式·出口不变"), t("121 ms · Good"), t("Safe test mode"),
                                 LineResponseSource::local}));
  EXPECT_EQ(localizeHomeNetworkSnapshot(zh, safe), safe);
  struct Case {
    const char* value;
    const char* english;
  };
  // The number is parsed and written anew, so leading zeros vanish however many there are: "007"
  // becomes "7", and a long run of zeros ending in 42 gives "42" without overflowing. The whole
  // text has to match the pattern, so one trailing blank is enough to leave it untranslated. A
  // status without an English wording, such as "部分可用", is returned as it came.
  const std::vector<Case> cases = {
      {"部分可用", "部分可用"},
      {"已连接，出口 IP 待确认", "Connected, exit IP pending"},
      {"正在切换线路，请稍候", "Switching line…"},
      {"当前线路连接失败，可尝试切换线路", "This line failed to connect. Try switching lines."},
      {"1.2.3.4 · 日本", "1.2.3.4 · 日本"},
      {"007 ms · 优秀", "7 ms · Excellent"},
      {"0 ms · 优秀", "0 ms · Excellent"},
      {"00000000000000000000000000000000000000042 ms · 良好", "42 ms · Good"},
      {"١٢ ms · 优秀", "١٢ ms · 优秀"},  // Arabic-Indic digits are no number here
      {"12 ms · 优秀 ", "12 ms · 优秀 "},
  };
  for (const Case& c : cases) EXPECT_EQ(localizeHomeNetworkValue(en, t(c.value)), t(c.english)) << c.value;
}

}  // namespace
}  // namespace brisvale
