/*
 * Computes everything the home screen shows from a snapshot, the round trip, the language and a
 * given time. The small templates read the cached account values, homeSignedIn and
 * homeAccountLoading settle the account state, and buildHomeViewModel combines these with the view
 * functions of the single widgets. It keeps nothing between calls, so models can be compared to
 * find out whether the screen must change.
 */
#include "pages/home/home_view_model.h"

#include "pages/home/home_account_label.h"
#include "pages/home/home_surface_l10n.h"
#include "pages/home/quick_entry_row.h"

namespace brisvale {

namespace {

// A reload that still holds its earlier value does not count, so the account label need not fall
// back to loading.
template <typename T>
bool loadingWithoutValue(const platform::AsyncValue<T>& value) {
  return value.isLoading() && !value.hasValue();
}

template <typename T>
std::optional<T> dataOf(const platform::AsyncValue<CachedLoadState<T>>& value) {
  if (const CachedLoadState<T>* state = value.valueOrNull()) return state->data();
  return std::nullopt;
}

template <typename T>
std::optional<QString> lastErrorOf(const platform::AsyncValue<CachedLoadState<T>>& value) {
  if (const CachedLoadState<T>* state = value.valueOrNull()) return state->lastError();
  return std::nullopt;
}

}  // namespace

// An unknown sign-in state counts as signed out.
bool homeSignedIn(const HomeSnapshot& snapshot) { return snapshot.signedIn.loadedValue().value_or(false); }

bool homeAccountLoading(const HomeSnapshot& snapshot) {
  // Any loading of the sign-in state counts here, even with an earlier value. The user and
  // membership matter only once signed in, and only while they have no value.
  if (snapshot.signedIn.isLoading()) return true;
  return homeSignedIn(snapshot) && (loadingWithoutValue(snapshot.user) || loadingWithoutValue(snapshot.membership));
}

HomeViewModel buildHomeViewModel(const AppLocalizations& l10n, const HomeSnapshot& snapshot,
                                 std::optional<int> localRoundTripMs, platform::UtcTime now) {
  const VpnUiState& state = snapshot.connection;
  HomeViewModel vm;
  vm.signedIn = homeSignedIn(snapshot);
  vm.accountLoading = homeAccountLoading(snapshot);

  // The header has room for one warning: the user's error comes first and the membership's is used
  // only without it.
  std::optional<QString> warning = lastErrorOf(snapshot.user);
  if (!warning) warning = lastErrorOf(snapshot.membership);
  vm.header = homeHeaderViewFor(
      l10n, homeHeaderAccountLabel(vm.accountLoading, vm.signedIn, dataOf(snapshot.membership), dataOf(snapshot.user)),
      warning);

  const bool tunnelStillActive = isFailedWithActiveTunnel(state);
  // The same tunnelStillActive test decides the button's label, so the flag and the word agree.
  vm.power = {state.phase, state.displayState(), homePrimaryButtonLabel(l10n, state), tunnelStillActive,
              snapshot.selectedNode.has_value()};

  vm.loading = homeNodeLoadingTexts(l10n);
  // Tested first, so an error takes precedence over a list that may still be held. The card then
  // gets its texts without a specific message.
  if (snapshot.nodes.hasError()) {
    vm.lineArea = HomeLineArea::error;
    vm.loadError = homeNodeLoadErrorTexts(l10n, std::nullopt);
  } else if (const NodesLoadState* nodes = snapshot.nodes.valueOrNull()) {
    vm.lineArea = HomeLineArea::data;
    // A list with a failed last load keeps the current line and adds the error card, giving both
    // at once.
    if (nodes->lastError()) vm.loadError = homeNodeLoadErrorTexts(l10n, nodes->lastError());
  } else {
    vm.lineArea = HomeLineArea::loading;
  }
  vm.nodeCard = currentNodeCardViewFor(l10n, snapshot.selectedNode, snapshot.catalog);

  vm.switchButton =
      state.isBusy()
          ? HomeSwitchButtonView{zhOrEn(l10n, QStringLiteral("正在切换线路…"), QStringLiteral("Switching line…")),
                                 false}
          : HomeSwitchButtonView{zhOrEn(l10n, QStringLiteral("切换线路"), QStringLiteral("Switch line")), true};
  vm.network = networkInsightViewFor(l10n, state, snapshot.selectedNode, snapshot.catalog, localRoundTripMs,
                                     snapshot.lastConnectSafeMode);
  vm.statusLine = statusLineFor(l10n, state, snapshot.lastConnectSafeMode, now);
  // The optionals left unset from here on are what hides their cards.
  if (!vm.signedIn) vm.loginCard = loginRequiredCardTexts(l10n);
  if (state.userNotice) vm.notice = userNoticeCardViewFor(l10n, *state.userNotice);
  if (state.phase == VpnConnectionPhase::connectedDegraded) vm.lineIssue = runtimeLineIssueTexts(l10n);
  vm.failure = homeFailureCompactViewFor(l10n, state);
  vm.quickEntries = quickEntryLabels(l10n);
  return vm;
}

}  // namespace brisvale
