#pragma once

#include <QString>

#include <optional>

#include "models/connectivity_probe_result.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "models/vpn_ui_state.h"
#include "platform/core/enum_names.h"

namespace brisvale {

// Where the network card's line-response figure came from.
BRISVALE_NAMED_ENUM(LineResponseSource, local, health, none);

// The three lines of the home screen's network card, as canonical Chinese words (translated
// afterwards by localizeHomeNetworkSnapshot, pages/home/home_surface_l10n.h).
struct HomeNetworkSnapshot {
  QString exitIp;
  QString lineResponse;
  QString networkStatus;
  std::optional<LineResponseSource> responseSource;  // none where no figure is shown

  bool operator==(const HomeNetworkSnapshot&) const = default;
};

struct LineResponseDisplay {
  LineResponseSource source = LineResponseSource::none;
  QString text;

  bool operator==(const LineResponseDisplay&) const = default;
};

// The network card of a connection state. `lastConnectSafeMode`: the tunnel service ran the
// last connect as a safe test mode (WindowsAdminBypassDiagnostics::isLastConnectSafeMode).
HomeNetworkSnapshot resolveHomeNetworkDisplay(const std::optional<NodeCatalogV2>& catalog,
                                              std::optional<int> localRoundTripMs, const std::optional<NodeInfo>& node,
                                              const VpnUiState& state, bool lastConnectSafeMode);

// A local round trip wins; else the line list's recent latency; else (none, "检测中").
LineResponseDisplay formatLineResponseDisplay(std::optional<double> recentLatencyMs,
                                              std::optional<int> localRoundTripMs);
// n up to 120: "n ms · 优秀"; above 300 (or not finite): "线路可用"; else "n ms · 良好" (n rounded,
// halves away from zero).
QString formatNodeLatencyDisplay(double milliseconds);
// The recent latency of the node's entry point in the catalogue; none without one or when it
// is not a finite number.
std::optional<double> nodeLatencyMsRecent(const std::optional<NodeInfo>& node,
                                          const std::optional<NodeCatalogV2>& catalog);
// The exit IP, followed by " · " and the exit's short region label unless that matches the
// node's region; "检测中" for a blank IP. `probe` may be null.
QString formatHomeExitIpDisplay(const std::optional<NodeCatalogV2>& catalog, const QString& exitIp,
                                const std::optional<NodeInfo>& node, const ConnectivityProbeResult* probe);
// A short Chinese label of an exit country ("united states" -> "美国"); any other text trimmed;
// none when blank.
std::optional<QString> shortExitRegionLabel(const std::optional<QString>& country);
bool exitRegionMatchesNode(const std::optional<QString>& exitCountry, const QString& nodeRegionLabel);
// The node's city or region as the network card names it: the fixed table first, then the
// catalogue's region and country names, then the node's own (an entry point without any name
// falls through to the node's).
QString nodeRegionLabel(const std::optional<NodeInfo>& node, const std::optional<NodeCatalogV2>& catalog);

}  // namespace brisvale
