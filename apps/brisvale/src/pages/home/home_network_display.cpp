/*
 * Turns the connection state, the last self-check and the node's latency into the three Chinese
 * texts of the network card. resolveHomeNetworkDisplay works out the latency text and the exit IP
 * first; then a line switch or the phase decides which of them appear and which give way to fixed
 * words. An exit IP usually passes through formatHomeExitIpDisplay, which adds the exit's region
 * when exitRegionMatchesNode does not find it equal to the node's.
 */
#include "pages/home/home_network_display.h"

#include <cmath>

#include "config/node_display_overrides.h"
#include "connection_rules/connection_ux_copy.h"
#include "pages/node_display_helpers.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

using platform::trimWs;
using Phase = VpnConnectionPhase;

QString t(const char16_t* text) { return QString::fromUtf16(text); }

// Matches without regard to case or outer spaces; a code outside the table comes back trimmed in
// its own case, so " de " gives "de".
QString countryCodeLabel(const QString& code) {
  struct Row {
    const char* code;
    const char16_t* label;
  };
  static constexpr Row kRows[] = {
      {"HK", u"香港"}, {"US", u"美国"}, {"CN", u"中国"}, {"SG", u"新加坡"}, {"JP", u"日本"}};
  const QString trimmed = trimWs(code);
  const QString upper = trimmed.toUpper();
  for (const Row& row : kRows) {
    if (upper == QLatin1String(row.code)) return t(row.label);
  }
  return trimmed;
}

HomeNetworkSnapshot snapshot(const char16_t* exitIp, QString lineResponse, QString networkStatus,
                             std::optional<LineResponseSource> source) {
  return HomeNetworkSnapshot{t(exitIp), std::move(lineResponse), std::move(networkStatus), source};
}

}  // namespace

LineResponseDisplay formatLineResponseDisplay(std::optional<double> recentLatencyMs,
                                              std::optional<int> localRoundTripMs) {
  if (localRoundTripMs) return {LineResponseSource::local, formatNodeLatencyDisplay(*localRoundTripMs)};
  if (!recentLatencyMs) return {LineResponseSource::none, t(u"检测中")};
  return {LineResponseSource::health, formatNodeLatencyDisplay(*recentLatencyMs)};
}

QString formatNodeLatencyDisplay(double milliseconds) {
  const std::optional<qint64> rounded = roundedLatencyMs(milliseconds);
  // Both limits apply to the rounded value: 120.4 becomes 120 and reads "120 ms · 优秀", 120.5
  // becomes 121 and reads "121 ms · 良好", and 300 still shows its number while 301 does not.
  if (!rounded || *rounded > 300) return t(u"线路可用");
  return QString::number(*rounded) + (*rounded <= 120 ? t(u" ms · 优秀") : t(u" ms · 良好"));
}

std::optional<double> nodeLatencyMsRecent(const std::optional<NodeInfo>& node,
                                          const std::optional<NodeCatalogV2>& catalog) {
  const std::optional<NodePickerItem> item = NodeCatalogV2::pickerItemForNode(node, catalog);
  // A latency that is not finite is dropped here, so formatLineResponseDisplay says "检测中"; passed
  // on, it would read "线路可用".
  if (!item || !item->attempt.latencyMsRecent || !std::isfinite(*item->attempt.latencyMsRecent)) return std::nullopt;
  return item->attempt.latencyMsRecent;
}

std::optional<QString> shortExitRegionLabel(const std::optional<QString>& country) {
  if (!country || platform::isBlank(*country)) return std::nullopt;
  struct Alias {
    const char* key;
    const char16_t* label;
  };
  static constexpr Alias kAliases[] = {
      {"united states", u"美国"}, {"united states of america", u"美国"},
      {"usa", u"美国"},           {"us", u"美国"},
      {"hong kong", u"香港"},     {"hk", u"香港"},
      {"china", u"中国"},         {"cn", u"中国"},
      {"singapore", u"新加坡"},   {"sg", u"新加坡"},
      {"japan", u"日本"},         {"jp", u"日本"},
      {"taiwan", u"台湾"},        {"tw", u"台湾"},
  };
  const QString trimmed = trimWs(*country);
  // The table's keys are lower case, so the input has to be too: "USA" finds "usa", while
  // "Germany" is not listed and returns as it is.
  const QString key = trimmed.toLower();
  for (const Alias& alias : kAliases) {
    if (key == QLatin1String(alias.key)) return t(alias.label);
  }
  return trimmed;
}

bool exitRegionMatchesNode(const std::optional<QString>& exitCountry, const QString& nodeRegionLabel) {
  const QString region = trimWs(nodeRegionLabel);
  const std::optional<QString> shortLabel = shortExitRegionLabel(exitCountry);
  if (region.isEmpty() || !shortLabel) return false;
  if (region == *shortLabel) return true;
  const QString c = exitCountry ? trimWs(*exitCountry).toLower() : QString();
  auto oneOf = [&c](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      if (c == QLatin1String(key)) return true;
    }
    return false;
  };
  if (region == t(u"香港")) return oneOf({"hong kong", "hk"});
  if (region == t(u"美国")) return oneOf({"us", "usa", "united states", "united states of america"});
  // The node's label may be a city where the exit has just a country. For "上海" and the exit "CN",
  // the short label "中国" differs from the region, but "cn" is accepted here.
  if (region == t(u"上海") || region == t(u"深圳") || region == t(u"中国")) return oneOf({"china", "cn"});
  return false;
}

QString nodeRegionLabel(const std::optional<NodeInfo>& node, const std::optional<NodeCatalogV2>& catalog) {
  if (!node) return {};
  if (const std::optional<NodeDisplayOverride> row = nodeDisplayOverrideFor(node->id)) return row->cityLabel;
  if (const std::optional<NodePickerItem> item = NodeCatalogV2::pickerItemForNode(node, catalog)) {
    for (const QString& text : {item->attempt.regionName, item->line.regionName, item->line.countryName}) {
      const QString trimmed = trimWs(text);
      if (!trimmed.isEmpty()) return trimmed;
    }
  }
  const QString regionName = trimWs(node->regionName);
  if (!regionName.isEmpty()) return regionName;
  // Gives the same Chinese word as shortExitRegionLabel for the codes in its table, so a node in
  // "HK" and an exit in "hong kong" compare equal as "香港".
  return countryCodeLabel(node->country);
}

QString formatHomeExitIpDisplay(const std::optional<NodeCatalogV2>& catalog, const QString& exitIp,
                                const std::optional<NodeInfo>& node, const ConnectivityProbeResult* probe) {
  const QString ip = trimWs(exitIp);
  if (ip.isEmpty()) return t(u"检测中");
  const std::optional<QString> exitCountry = probe ? probe->exitCountry : std::nullopt;
  const std::optional<QString> shortLabel = shortExitRegionLabel(exitCountry);
  if (!shortLabel) return ip;
  // Without a node the region label is empty and cannot match, so a known exit country is still
  // added. An exit in "Japan" for a node labelled "香港" gives the IP and " · 日本".
  if (exitRegionMatchesNode(exitCountry, nodeRegionLabel(node, catalog))) return ip;
  return ip + QStringLiteral(" · ") + *shortLabel;
}

HomeNetworkSnapshot resolveHomeNetworkDisplay(const std::optional<NodeCatalogV2>& catalog,
                                              std::optional<int> localRoundTripMs, const std::optional<NodeInfo>& node,
                                              const VpnUiState& state, bool lastConnectSafeMode) {
  const LineResponseDisplay response = formatLineResponseDisplay(nodeLatencyMsRecent(node, catalog), localRoundTripMs);
  const ConnectivityProbeResult* probe = state.lastSelfCheck ? &state.lastSelfCheck->probe : nullptr;
  QString exitText;
  if (state.lastSelfCheck && state.lastSelfCheck->exitIp) {
    exitText = trimWs(*state.lastSelfCheck->exitIp);
  } else if (probe && probe->exitIp) {
    exitText = trimWs(*probe->exitIp);
  }
  // Null for a failed probe, so that exit texts built from it show the IP without a region label.
  const ConnectivityProbeResult* okProbe = probe && probe->ok ? probe : nullptr;
  auto exitDisplay = [&](const ConnectivityProbeResult* shownProbe) {
    return exitText.isEmpty() ? t(u"待确认") : formatHomeExitIpDisplay(catalog, exitText, node, shownProbe);
  };

  // Comes before the phase switch because a line switch overrides whatever phase the state is in;
  // the self-check's IP and the latency are held back meanwhile.
  if (ConnectionUxCopy::isSwitchingLine(state)) {
    return snapshot(u"检测中", t(u"检测中"), t(u"正在切换线路，请稍候"), std::nullopt);
  }
  switch (state.phase) {
    case Phase::idle:
      return snapshot(u"待连接", t(u"待连接"), t(u"等待连接"), std::nullopt);
    case Phase::preparing:
    case Phase::requestingProfile:
    case Phase::profileReady:
    case Phase::connecting:
      return snapshot(u"检测中", response.text, t(u"正在连接…"), response.source);
    case Phase::verifying:
      return snapshot(u"检测中", response.text, t(u"检测中"), response.source);
    case Phase::connected: {
      if (!probe) return snapshot(u"待确认", response.text, t(u"检测中"), response.source);
      // Either signal is enough: the caller's flag or the marker in the probe's detail.
      const bool safeMode = lastConnectSafeMode || probe->detail.contains(QLatin1String("safe_mode_expected"));
      QString exit;
      if (safeMode) {
        exit = exitText.isEmpty() ? t(u"安全模式·出口不变") : exitText + t(u"（安全模式·出口不变）");
      } else {
        exit = exitDisplay(okProbe);
      }
      // A failed probe outranks safe mode in the status line, though the exit text still carries
      // the safe-mode note.
      const QString status = probe->ok ? (safeMode ? t(u"安全测试模式") : t(u"已连接")) : t(u"已连接，出口 IP 待确认");
      return HomeNetworkSnapshot{exit, response.text, status, response.source};
    }
    case Phase::connectedDegraded:
      if (!probe) return snapshot(u"检测中", response.text, t(u"线路异常"), response.source);
      // Passes the probe even if it failed, unlike the connected and failed phases, so the exit's
      // region can still be named.
      return HomeNetworkSnapshot{exitDisplay(probe), response.text, t(u"部分可用"), response.source};
    case Phase::disconnecting:
      return snapshot(u"检测中", t(u"检测中"), t(u"正在断开…"), std::nullopt);
    case Phase::failed:
      if (!probe) {
        // The last error is preferred to the general message, and the result is reworded before it
        // is shown.
        const std::optional<QString> raw = state.lastError ? state.lastError : state.message;
        return snapshot(u"待确认", t(u"待连接"), ConnectionUxCopy::userFacingStatusMessage(raw), std::nullopt);
      }
      return HomeNetworkSnapshot{
          exitDisplay(okProbe), response.text,
          probe->ok ? t(u"可用") : ConnectionUxCopy::userFacingStatusMessage(probe->userMessage()), response.source};
  }
  // Reached by a phase value outside the cases above, which is shown like idle.
  return snapshot(u"待连接", t(u"待连接"), t(u"等待连接"), std::nullopt);
}

}  // namespace brisvale
