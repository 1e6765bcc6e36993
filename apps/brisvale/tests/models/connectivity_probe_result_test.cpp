/*
 * Pins the written JSON, the one-line summary and the user-facing message of a connectivity probe
 * result, together with the names and order of the failure kinds behind them. The JSON and summary
 * tests share one fixture, built anew on each call, so a test can change its copy without touching
 * another. The message test starts from bare results and varies success, failure kind, route
 * purpose and target from a table.
 */
#include "models/connectivity_probe_result.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/json.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::allMembers;
using platform::nameOf;

namespace {

using Kind = ConnectivityProbeFailureKind;

// A probe that succeeded overall although the backend timed out. The exit region, exit ISP and
// domestic status stay unset and give the JSON test its nulls.
ConnectivityProbeResult outboundOk() {
  ConnectivityProbeResult r;
  r.nodeId = "hk-01";
  r.target = ConnectivityProbeTarget::international;
  r.ok = true;
  // The dereference needs a literal that parses. The milliseconds must come back as .200Z,
  // trailing zeros included.
  r.checkedAt = *platform::parseIso(u"2026-06-26T08:00:01.200Z");
  r.failureKind = Kind::backendTimeout;
  r.exitIp = "203.0.113.9";
  r.backendStatus = 503;
  r.externalStatus = 200;
  r.detail = "connectivity=[ethernet]\nprobe_breakdown=backend=✗ domestic=✗ exit=✓ dns=✓\n";
  r.displayLatencyMs = 42;
  r.exitCountry = "Japan";
  r.exitCity = "Tokyo";
  r.exitAsn = "64500";
  r.geoSource = "ip.sb";
  r.diagnostics.nodeId = "hk-01";
  r.diagnostics.endpoint = "198.51.100.4";
  r.diagnostics.port = 51820;
  r.diagnostics.targetType = "international";
  // The latency is set but the matching ok flag keeps its default, so the JSON shows
  // backend_api_ok false beside a latency of 12.
  r.diagnostics.backendApiLatencyMs = 12;
  r.diagnostics.exitIpOk = true;
  r.diagnostics.exitIp = "203.0.113.9";
  r.diagnostics.exitIpLatencyMs = 15;
  r.diagnostics.dnsOk = true;
  r.diagnostics.dnsLatencyMs = 3;
  r.diagnostics.failureKind = Kind::backendTimeout;
  r.diagnostics.userMessage = "已连接 · 国际线路可用";
  r.diagnostics.rawDetails = "connectivity=[ethernet]\n";
  r.routePurpose = RoutePurpose::outbound;
  return r;
}

// The names end up in the JSON and the summary, so renaming a member changes written output. The
// order is pinned as well: a member inserted in the middle shifts those after it and fails here.
TEST(ConnectivityProbeFailureKindTest, SixteenMembersInOrder) {
  const std::vector<const char*> names = {"none",
                                          "noNetwork",
                                          "dns",
                                          "timeout",
                                          "noHandshakeSuspected",
                                          "tunnelNotReady",
                                          "partialConnectivity",
                                          "backendUnreachable",
                                          "externalUnreachable",
                                          "backendTimeout",
                                          "domesticTimeout",
                                          "exitTimeout",
                                          "dnsTimeout",
                                          "tunnelNoTraffic",
                                          "limitedAvailability",
                                          "unknown"};
  const auto kinds = allMembers<Kind>();
  // Stops the test when the counts differ, since the loop could otherwise index names past its
  // end.
  ASSERT_EQ(kinds.size(), names.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(nameOf(kinds[i]), names[i]);
  EXPECT_EQ(nameOf(RoutePurpose::unknownCn), "unknownCn");
  EXPECT_EQ(static_cast<int>(RoutePurpose::domesticCn), 3);
  EXPECT_EQ(nameOf(ConnectivityProbeTarget::domestic), "domestic");
}

TEST(ConnectivityProbeResultTest, JsonIsByteExact) {
  // Key order and spacing count, as the text is compared whole. The unset values in it keep their
  // key and appear as null, and failure_stage is "probe" although the fixture does not set it.
  const char* expected =
      R"({"node_id":"hk-01","target":"international","ok":true,"failure_kind":"backendTimeout",)"
      R"("exit_ip":"203.0.113.9","backend_status":503,"external_status":200,"domestic_status":null,)"
      R"("checked_at":"2026-06-26T08:00:01.200Z",)"
      R"("detail":"connectivity=[ethernet]\nprobe_breakdown=backend=✗ domestic=✗ exit=✓ dns=✓\n",)"
      R"("display_latency_ms":42,"exit_country":"Japan","exit_region":null,"exit_city":"Tokyo",)"
      R"("exit_asn":"64500","exit_isp":null,"geo_source":"ip.sb","geo_lookup_failed":false,)"
      R"("diagnostics":{"node_id":"hk-01","endpoint":"198.51.100.4","port":51820,)"
      R"("target_type":"international","vpn_stage":null,"tunnel_running":null,"system_vpn_active":null,)"
      R"("backend_api_ok":false,"backend_api_latency_ms":12,"domestic_site_ok":false,)"
      R"("domestic_site_latency_ms":null,"exit_ip_ok":true,"exit_ip":"203.0.113.9","exit_ip_latency_ms":15,)"
      R"("dns_ok":true,"dns_latency_ms":3,"failure_kind":"backendTimeout","failure_stage":"probe",)"
      R"("user_message":"已连接 · 国际线路可用","raw_details":"connectivity=[ethernet]\n"},)"
      R"("route_purpose":"outbound"})";
  EXPECT_EQ(platform::dumpJson(outboundOk().toJson()), expected);

  ConnectivityProbeResult noPurpose = outboundOk();
  // route_purpose is the exception: when unset, its key is left out instead of written as null.
  // That takes the 20 top-level keys down to 19, while the diagnostics keep their 20.
  noPurpose.routePurpose.reset();
  const auto json = noPurpose.toJson();
  EXPECT_FALSE(json.contains("route_purpose"));
  EXPECT_EQ(json.size(), 19u);
  EXPECT_EQ(json["diagnostics"].size(), 20u);
}

TEST(ConnectivityProbeResultTest, SummaryLine) {
  // latency_ms is displayLatencyMs, 42, and not one of the three diagnostics latencies. Unset
  // values print as a dash.
  EXPECT_EQ(outboundOk().summary(),
            "node=hk-01 target=international ok=true kind=backendTimeout backend=503 external=200 domestic=- "
            "exit=203.0.113.9 latency_ms=42 geo=ip.sb geo_failed=false backend=✗ domestic=✗ exit=✓ dns=✓");
  // A default result aims at international, has not succeeded and has kind none; its four marks
  // are all crosses.
  ConnectivityProbeResult empty;
  empty.nodeId = "n";
  empty.geoLookupFailed = true;
  EXPECT_EQ(empty.summary(),
            "node=n target=international ok=false kind=none backend=- external=- domestic=- exit=- latency_ms=- "
            "geo=- geo_failed=true backend=✗ domestic=✗ exit=✗ dns=✗");
}

struct MessageCase {
  bool ok;
  Kind kind;
  std::optional<RoutePurpose> purpose;
  ConnectivityProbeTarget target;
  QString message;
};

TEST(ConnectivityProbeResultTest, UserMessageFallsBackToFixedTexts) {
  using P = RoutePurpose;
  const auto intl = ConnectivityProbeTarget::international;
  const auto dom = ConnectivityProbeTarget::domestic;
  // Success is looked at before the kind: ok with backendTimeout still reports a usable line. The
  // purpose outweighs the target, so testing with a domestic target gives the neutral text; with
  // no purpose the target decides. On failure the kind picks the text, but the purpose can matter
  // too: externalUnreachable with outbound names the international exit, and with no purpose gets
  // the general text, even though the target is international. A failure of kind none shares its
  // text with tunnelNoTraffic and unknown.
  const std::vector<MessageCase> cases = {
      {true, Kind::none, P::outbound, intl, "已连接 · 国际线路可用"},
      {true, Kind::backendTimeout, P::unknownCn, dom, "已连接 · 中国线路可用"},
      {true, Kind::none, P::returnCn, dom, "已连接 · 中国线路可用"},
      {true, Kind::none, P::domesticCn, dom, "已连接 · 中国线路可用"},
      {true, Kind::none, P::testing, dom, "已连接 · 线路可用"},
      {true, Kind::none, std::nullopt, dom, "已连接 · 中国线路可用"},
      {true, Kind::none, std::nullopt, intl, "已连接 · 国际线路可用"},
      {false, Kind::noNetwork, std::nullopt, intl, "本机当前没有可用网络，请先检查 Wi‑Fi 或移动网络。"},
      {false, Kind::dns, P::outbound, intl, "DNS 解析异常，可尝试切换线路"},
      {false, Kind::dnsTimeout, P::testing, dom, "DNS 解析异常，可尝试切换线路"},
      {false, Kind::timeout, P::outbound, intl, "线路未就绪，可能未完成握手，请切换线路"},
      {false, Kind::noHandshakeSuspected, P::outbound, intl, "线路未就绪，可能未完成握手，请切换线路"},
      {false, Kind::tunnelNotReady, P::outbound, intl, "线路未就绪，可能未完成握手，请切换线路"},
      {false, Kind::partialConnectivity, P::outbound, intl, "线路部分可用，出口检测失败，请稍后重试或切换线路"},
      {false, Kind::backendUnreachable, P::outbound, intl, "服务检测异常，请稍后重试。"},
      {false, Kind::backendTimeout, P::testing, dom, "服务检测异常，请稍后重试。"},
      {false, Kind::externalUnreachable, P::outbound, intl, "国际线路出口不可用，请切换线路"},
      {false, Kind::exitTimeout, P::unknownCn, dom, "线路出口不可用，请切换线路"},
      {false, Kind::externalUnreachable, std::nullopt, intl, "线路出口不可用，请切换线路"},
      {false, Kind::domesticTimeout, P::testing, dom, "线路验证超时，请重试或切换线路"},
      {false, Kind::limitedAvailability, P::unknownCn, dom,
       "当前线路可用性受限，中国线路不保证 Google / YouTube 等境外服务可用。"},
      {false, Kind::none, P::outbound, intl, "VPN 隧道已启动，但网络暂不可用。"},
      {false, Kind::tunnelNoTraffic, P::outbound, intl, "VPN 隧道已启动，但网络暂不可用。"},
      {false, Kind::unknown, std::nullopt, intl, "VPN 隧道已启动，但网络暂不可用。"},
  };
  for (const auto& c : cases) {
    // A new result per case keeps the diagnostics message empty, which lets the fixed texts
    // through.
    ConnectivityProbeResult r;
    r.ok = c.ok;
    r.failureKind = c.kind;
    r.routePurpose = c.purpose;
    r.target = c.target;
    EXPECT_EQ(r.userMessage(), c.message) << nameOf(c.kind).toStdString();
  }
  // The breakdown's own message wins when it is not empty.
  ConnectivityProbeResult r;
  // noNetwork has a fixed text of its own in the table, so seeing the custom one shows that it
  // takes precedence.
  r.failureKind = Kind::noNetwork;
  r.diagnostics.userMessage = "自定义";
  EXPECT_EQ(r.userMessage(), "自定义");
}

}  // namespace
}  // namespace brisvale
