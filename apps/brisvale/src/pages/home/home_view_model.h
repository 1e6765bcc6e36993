#pragma once

#include <QString>

#include <array>
#include <optional>

#include "l10n/app_localizations.h"
#include "models/membership_info.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "models/user_info.h"
#include "models/vpn_ui_state.h"
#include "pages/home/current_node_card.h"
#include "pages/home/home_failure_compact.h"
#include "pages/home/home_header.h"
#include "pages/home/home_node_load_status.h"
#include "pages/home/home_notice_cards.h"
#include "pages/home/home_status_line.h"
#include "pages/home/network_insight_card.h"
#include "pages/home/runtime_line_issue_panel.h"
#include "platform/core/utc_time.h"
#include "platform/state/async_value.h"
#include "providers/nodes_load_provider.h"
#include "services/cache/cached_load_state.h"

namespace brisvale {

// Everything the home screen shows is computed from these values (homeSnapshotProvider).
struct HomeSnapshot {
  platform::AsyncValue<NodesLoadState> nodes;
  std::optional<NodeCatalogV2> catalog;
  std::optional<NodeInfo> selectedNode;
  VpnUiState connection;
  platform::AsyncValue<bool> signedIn;
  platform::AsyncValue<CachedLoadState<UserInfo>> user;
  platform::AsyncValue<CachedLoadState<MembershipInfo>> membership;
  // The tunnel service ran the last connect as a safe test mode.
  bool lastConnectSafeMode = false;

  bool operator==(const HomeSnapshot&) const = default;
};

enum class HomeLineArea { loading, error, data };

struct HomePowerView {
  VpnConnectionPhase phase = VpnConnectionPhase::idle;
  ConnectionDisplayState display = ConnectionDisplayState::disconnected;
  QString label;
  bool tunnelStillActive = false;
  bool tappable = false;  // only with a selected line

  bool operator==(const HomePowerView&) const = default;
};

struct HomeSwitchButtonView {
  QString label;  // "切换线路" / "正在切换线路…" (and English)
  bool enabled = true;

  bool operator==(const HomeSwitchButtonView&) const = default;
};

// The whole screen for one snapshot, language and time: texts, colours, icons and what is
// shown. Pure.
struct HomeViewModel {
  HomeHeaderView header;
  HomePowerView power;
  HomeLineArea lineArea = HomeLineArea::loading;
  HomeNodeLoadingTexts loading;
  // The error card: alone on a failed list, above the line card when a refresh failed.
  std::optional<HomeNodeLoadErrorTexts> loadError;
  CurrentNodeCardView nodeCard;
  HomeSwitchButtonView switchButton;
  NetworkInsightView network;
  StatusLineView statusLine;
  std::optional<LoginRequiredCardTexts> loginCard;  // while not signed in
  std::optional<UserNoticeCardView> notice;
  std::optional<RuntimeLineIssueTexts> lineIssue;  // connected but degraded
  HomeFailureCompactView failure;
  std::array<QString, 4> quickEntries;

  // Derived flags, kept for the actions and tests.
  bool signedIn = false;
  bool accountLoading = false;

  bool operator==(const HomeViewModel&) const = default;
};

HomeViewModel buildHomeViewModel(const AppLocalizations& l10n, const HomeSnapshot& snapshot,
                                 std::optional<int> localRoundTripMs, platform::UtcTime now);

// Signed in only with a loaded true (false while loading and after an error).
bool homeSignedIn(const HomeSnapshot& snapshot);
// The account pill waits: the sign-in state loads, or a signed-in user's user or membership
// loads with no value yet.
bool homeAccountLoading(const HomeSnapshot& snapshot);

}  // namespace brisvale
