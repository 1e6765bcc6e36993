/*
 * Runs the home screen's actions as coroutines over a HomeEnvironment, which supplies the state,
 * the controller, the dialogs and the pages. An action with work left after a wait takes a
 * lifetime token first and tests it on resuming, because the object may have gone meanwhile;
 * gone() tests the token before it touches env_ for the same reason. The flows feed each other:
 * onPrimary can lead to the sign-in prompt, and showFailureDetails passes the sheet's choice on to
 * onPrimary, openNodes, openSubmitTicket or disconnectAndRetry.
 */
#include "pages/home/home_actions.h"

#include <QLoggingCategory>

#include "pages/home/home_surface_l10n.h"
#include "pages/node_display_helpers.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/core/error_text.h"
#include "widgets/running_mark.h"

Q_LOGGING_CATEGORY(lcHomeActions, "brisvale.pages.home", QtWarningMsg)

namespace brisvale {

namespace {

using Phase = VpnConnectionPhase;

// A degraded connection counts as connected, so the power button disconnects it and a line switch
// asks first.
bool isConnectedPhase(Phase phase) { return phase == Phase::connected || phase == Phase::connectedDegraded; }

}  // namespace

HomeActions::HomeActions(HomeEnvironment& environment) : env_(environment) {}

// The language is read per message. The shared pointer from l10n() lives to the end of the
// expression, which keeps the reference given to zhOrEn valid.
QString HomeActions::text(const char16_t* zh, const char* en) const {
  return zhOrEn(*env_.l10n(), QString::fromUtf16(zh), QString::fromUtf8(en));
}

void HomeActions::snack(const char16_t* zh, const char* en) { env_.showSnackBar(text(zh, en)); }

QCoro::Task<void> HomeActions::onPrimary() {
  const auto alive = lifetime_.token();
  const VpnUiState state = env_.connectionState();
  const std::optional<NodeInfo> node = env_.selectedNode();
  // Tested before the node, so a running attempt can be cancelled even when no line is selected.
  if (state.isBusy() && state.phase != Phase::disconnecting) {
    co_await env_.cancelConnect();
    co_return;
  }
  if (!node) {
    if (env_.isShown()) snack(u"请先选择线路", "Pick a line first");
    co_return;
  }
  if (isConnectedPhase(state.phase)) {
    co_await env_.disconnect();
    co_return;
  }
  // This press only stops the leftover tunnel; connecting takes another one.
  if (isFailedWithActiveTunnel(state)) {
    co_await env_.disconnectForNodeSwitch(QStringLiteral("user_stale_disconnect"));
    co_return;
  }
  // The line to connect was copied before this wait, so a selection made during the check does not
  // change it.
  const bool signedIn = co_await env_.isLoggedIn();
  if (gone(alive)) co_return;
  if (!signedIn) {
    co_await promptLoginRequired();
    co_return;
  }
  // The connection-permission explainers exist on the mobile platform only; here the connect
  // goes on at once.
  co_await env_.connect(*node);
}

QCoro::Task<void> HomeActions::openNodes() {
  if (!env_.isShown() || *openingNodes_) co_return;
  // The mark lives in the coroutine frame, so the flag covers the waits of openNodesOnce and is
  // released on its early returns and on an exception. Nothing suspends between the test above and
  // this line, so a second tap cannot slip in.
  const RunningMark mark(openingNodes_);
  co_await openNodesOnce();
}

QCoro::Task<void> HomeActions::openNodesOnce() {
  const auto alive = lifetime_.token();
  const VpnUiState state = env_.connectionState();
  // Unlike in onPrimary, disconnecting is not excepted here.
  if (state.isBusy()) {
    snack(u"正在切换线路…", "Switching line…");
    co_return;
  }
  if (isConnectedPhase(state.phase)) {
    const std::optional<AppConfirmDialogResult> answer = co_await env_.confirm(
        text(u"切换线路", "Switch line"),
        text(u"切换线路会短暂断开当前连接。部分应用可能在切换期间使用本机网络。",
             "Switching lines will briefly disconnect. Some apps may use your local network during the switch."),
        text(u"继续切换", "Continue switch"), text(u"取消", "Cancel"));
    // An empty answer also differs from primary, so it stops the switch just as Cancel does.
    if (gone(alive) || answer != AppConfirmDialogResult::primary) co_return;
  }
  co_await env_.prepareForNodeSelectionIfNeeded();
  if (gone(alive)) co_return;

  // Both waits run at once. Without the line list there is nothing to pick (its error card is
  // shown already); without the user the picker opens with the operator tabs off.
  QCoro::Task<platform::Attempt<NodesLoadState>> nodesWait = platform::attempt(env_.nodesLoad());
  QCoro::Task<platform::Attempt<CachedLoadState<UserInfo>>> userWait = platform::attempt(env_.currentUser());
  // attempt() keeps a failure in .error instead of throwing, so both tasks are awaited to their
  // end before either result is judged.
  platform::Attempt<NodesLoadState> nodes = co_await nodesWait;
  platform::Attempt<CachedLoadState<UserInfo>> user = co_await userWait;
  if (gone(alive)) co_return;
  if (nodes.error) {
    qCWarning(lcHomeActions) << "the line picker did not open: the line list failed:"
                             << platform::describeError(nodes.error);
    co_return;
  }
  if (user.error)
    qCWarning(lcHomeActions) << "the current user is unknown for the picker:" << platform::describeError(user.error);

  // Read again here, because the dialog and the waits above gave the selection and the phase time
  // to change.
  const std::optional<NodeInfo> selected = env_.selectedNode();
  const bool connected = isConnectedPhase(env_.connectionState().phase);
  // The role counts only for an authenticated user: cached data with an operator role but another
  // authStatus leaves the tabs off.
  const bool operatorTabs = user.value && user.value->data().authStatus == AuthStatus::authenticated &&
                            canSeeOpsNodeTabs(user.value->data().role);
  LocationsPageArgs args{
      *nodes.value, selected,     connected && selected ? std::optional<QString>(selected->id) : std::nullopt,
      connected,    operatorTabs, LocationPageType::shared};
  const std::optional<NodeInfo> chosen = co_await env_.pushLocations(std::move(args));
  if (gone(alive) || !chosen) co_return;

  // Read after the picker closed but before setSelectedNode; read later, current would already be
  // the chosen line and changed would be false.
  const std::optional<NodeInfo> current = env_.selectedNode();
  const Phase phase = env_.connectionState().phase;
  // Lines are compared by id alone. Picking the same id again still stores the node and its
  // notice, but starts no reconnect.
  const bool changed = !current || current->id != chosen->id;
  env_.setSelectedNode(*chosen, env_.catalog());
  env_.showNodeNotice(chosen->clientNotice);
  if (isConnectedPhase(phase)) {
    if (changed) co_await env_.reconnect(*chosen);
    co_return;
  }
  // After a failure on line A, choosing B connects B if signed in, while choosing A again leaves
  // the failure as it is. In other unconnected phases only the selection changes.
  if (!changed || phase != Phase::failed) co_return;
  const bool signedIn = co_await env_.isLoggedIn();
  if (gone(alive) || !signedIn) co_return;
  co_await env_.connect(*chosen);
}

QCoro::Task<void> HomeActions::promptLoginRequired() {
  const auto alive = lifetime_.token();
  env_.showNodeNotice(text(u"请先登录后再连接。内测阶段暂不强制会员开通。",
                           "Sign in to connect. Membership is not required during beta."));
  if (!env_.isShown()) co_return;
  snack(u"请先登录后再连接", "Sign in to connect");
  // The connect is not resumed after sign-in; the user presses the power button again.
  co_await env_.pushLogin();
  if (gone(alive)) co_return;
  env_.clearUserNotice();
}

QCoro::Task<void> HomeActions::disconnectAndRetry() {
  const auto alive = lifetime_.token();
  const std::optional<NodeInfo> node = env_.selectedNode();
  if (!node) {
    if (env_.isShown()) snack(u"请先选择线路", "Pick a line first");
    co_return;
  }
  // Awaited first, so the new connect starts only after the disconnect has finished; if it throws,
  // connect is not reached.
  co_await env_.disconnect();
  if (gone(alive)) co_return;
  co_await env_.connect(*node);
}

QCoro::Task<void> HomeActions::copyDiagnostics() {
  const auto alive = lifetime_.token();
  const std::optional<NodeInfo> node = env_.selectedNode();
  const std::optional<QString> nodeId = node ? std::optional<QString>(node->id) : std::nullopt;
  // The selected line serves as both current and target node; without one both ids are empty.
  const QString report = co_await env_.buildDiagnosticsText(nodeId, nodeId, env_.connectionState());
  // Only the token is tested, since copying needs no visible screen; just the snack bar below
  // does.
  if (!alive) co_return;
  env_.copyToClipboard(report);
  if (env_.isShown()) snack(u"已复制诊断日志", "Diagnostics copied");
}

QCoro::Task<void> HomeActions::shareDiagnostics() {
  const auto alive = lifetime_.token();
  const std::optional<NodeInfo> node = env_.selectedNode();
  const std::optional<QString> nodeId = node ? std::optional<QString>(node->id) : std::nullopt;
  const QString report = co_await env_.buildDiagnosticsText(nodeId, nodeId, env_.connectionState());
  if (gone(alive)) co_return;
  co_await env_.shareDiagnosticsText(report);
}

QCoro::Task<void> HomeActions::openSubmitTicket() {
  const auto alive = lifetime_.token();
  const SubmitTicketPrefill prefill = co_await env_.buildSubmitTicketPrefill();
  if (gone(alive)) co_return;
  env_.pushSubmitTicket(prefill);
}

// The reason is taken by value so that it lives in the coroutine frame.
QCoro::Task<void> HomeActions::forceDisconnect(QString reason) {
  co_await env_.disconnectForNodeSwitch(std::move(reason));
}

QCoro::Task<void> HomeActions::showFailureDetails(VpnUiState snapshot) {
  const auto alive = lifetime_.token();
  // The sheet's callbacks hold their own token and test it before they use this. They spawn their
  // work because a tap cannot wait for it, and the sheet stays open.
  const platform::LifetimeToken actionsAlive = alive;
  TapAction copyLog = [this, actionsAlive] {
    if (actionsAlive) platform::spawn(copyDiagnostics(), QStringLiteral("home: copy diagnostics"));
  };
  TapAction exportDiagnostics = [this, actionsAlive] {
    if (actionsAlive) platform::spawn(shareDiagnostics(), QStringLiteral("home: export diagnostics"));
  };
  const FailureSheetChoice choice =
      co_await env_.showFailureSheet(std::move(snapshot), std::move(copyLog), std::move(exportDiagnostics));
  if (gone(alive)) co_return;
  // The chosen action reads the current values afresh, not the snapshot the sheet displayed.
  switch (choice) {
    case FailureSheetChoice::retry:
      co_await onPrimary();
      break;
    case FailureSheetChoice::switchLine:
      co_await openNodes();
      break;
    case FailureSheetChoice::submitTicket:
      co_await openSubmitTicket();
      break;
    case FailureSheetChoice::disconnect:
      co_await env_.disconnectForNodeSwitch(QStringLiteral("failure_panel_sheet"));
      break;
    case FailureSheetChoice::disconnectAndRetry:
      co_await disconnectAndRetry();
      break;
    case FailureSheetChoice::none:
      break;
  }
}

// These forwards touch no member after their wait, so they need no token.
QCoro::Task<void> HomeActions::reconnectCurrentNode() { co_await env_.reconnectCurrentNode(); }

QCoro::Task<void> HomeActions::disconnect() { co_await env_.disconnect(); }

QCoro::Task<void> HomeActions::showProtectionSheet() { co_await env_.showProtectionSheet(); }

void HomeActions::openMembership() { env_.pushMembership(); }

void HomeActions::openHelpCenter() { env_.pushHelpCenter(); }

void HomeActions::openAccount() { env_.pushAccount(); }

void HomeActions::dismissUserNotice() { env_.clearUserNotice(); }

void HomeActions::retryNodes() { env_.reloadNodes(); }

void HomeActions::onSelectedNodeNotice(const std::optional<QString>& notice) {
  // While the screen is not shown the notice is left uncleared.
  if (!notice || !env_.isShown()) return;
  // Shown before it is cleared, because notice is a reference and the clear may change the value
  // behind it.
  env_.showSnackBar(*notice);
  env_.clearSelectedNodeNotice();
}

}  // namespace brisvale
