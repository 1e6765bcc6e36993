/*
 * Builds the sample data and the fake environment that the home tests share. The sample lines feed
 * the load states, the nodes and the snapshots, so these agree with one another; stateOf turns a
 * short spec into a connection state. The fake logs requests in calls, or in pages for navigation,
 * and answers from completers the test controls, which lets a test stop a flow halfway and look at
 * the order of what has happened.
 */
#include "home_test_support.h"

#include <gtest/gtest.h>

#include "tools/devstack/backend/vpn_area.h"

namespace brisvale::testing {

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

// The lines go through the same JSON parsing and catalog building as a server answer instead of
// being assembled by hand. The order matters: the catalog is made from the parsed response, and
// the plain node list is then copied from the catalog's items, so both hold the same nodes in the
// same order.
NodesLoadResult sampleLines() {
  NodesLoadResult result;
  result.usedV2 = true;
  platform::Json answer = platform::Json::object();
  answer["api_version"] = 2;
  answer["generated_at"] = "2026-06-26T08:00:00Z";
  answer["lines"] = devstack::sampleLines();
  result.v2 = NodeLinesResponse::fromJson(answer);
  result.catalog = NodeCatalogV2::fromResponse(*result.v2);
  for (const NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  return result;
}

NodesLoadState sampleLoad(std::optional<QString> lastError) {
  // The error's presence is also passed as a flag. A moved-from optional still reports a value, so
  // the order in which the arguments are evaluated does not matter.
  return NodesLoadState(sampleLines(), lastError.has_value(), std::nullopt, std::move(lastError));
}

NodeInfo sampleNode(const char* id) {
  // Looping over a member of the returned temporary keeps the whole result alive until the loop
  // ends.
  for (const NodeInfo& node : sampleLines().nodes) {
    if (node.id == QLatin1String(id)) return node;
  }
  // An unknown id fails the test without stopping it, and an empty node is returned; a fatal
  // assertion cannot be used in a function that returns a value.
  ADD_FAILURE() << "no sample node " << id;
  return {};
}

// Null texts leave their patch fields unset, so the initial state's values remain.
VpnUiState stateOf(const StateSpec& spec) {
  VpnUiStatePatch patch;
  patch.phase = spec.phase;
  if (spec.message) patch.message = t(spec.message);
  if (spec.lastError) patch.lastError = t(spec.lastError);
  if (spec.userNotice) patch.userNotice = t(spec.userNotice);
  patch.failedButTunnelRunning = spec.failedButTunnelRunning;
  patch.systemVpnActive = spec.systemVpnActive;
  patch.failureReason = spec.failureReason;
  // The probe takes the route a real check would, through SelfCheckResult. Without one, the state
  // keeps its initial self-check.
  if (spec.probe) {
    ConnectivityProbeResult probe;
    probe.ok = spec.probe->ok;
    if (spec.probe->exitIp) probe.exitIp = t(spec.probe->exitIp);
    if (spec.probe->exitCountry) probe.exitCountry = t(spec.probe->exitCountry);
    probe.detail = t(spec.probe->detail);
    patch.lastSelfCheck = SelfCheckResult::fromProbe(probe);
  }
  return VpnUiState::initial().copyWith(patch);
}

UserInfo signedInUser(const char* role) {
  UserInfo user;
  user.id = QStringLiteral("u-1");
  user.displayName = QStringLiteral("demo");
  user.authStatus = AuthStatus::authenticated;
  user.role = t(role);
  return user;
}

MembershipInfo activeMembership() {
  MembershipInfo membership;
  membership.status = MembershipStatus::active;
  membership.planId = QStringLiteral("velmora_monthly");
  membership.canConnect = true;
  return membership;
}

HomeSnapshot signedInSnapshot(const VpnUiState& state) {
  HomeSnapshot snapshot;
  snapshot.nodes = platform::AsyncValue<NodesLoadState>::data(sampleLoad());
  snapshot.catalog = sampleLines().catalog;
  // This id must exist among the sample lines, or every test that uses the snapshot fails in
  // sampleNode.
  snapshot.selectedNode = sampleNode("hk-01");
  snapshot.connection = state;
  snapshot.signedIn = platform::AsyncValue<bool>::data(true);
  snapshot.user =
      platform::AsyncValue<CachedLoadState<UserInfo>>::data(CachedLoadState<UserInfo>(signedInUser(), false));
  snapshot.membership = platform::AsyncValue<CachedLoadState<MembershipInfo>>::data(
      CachedLoadState<MembershipInfo>(activeMembership(), false));
  return snapshot;
}

// Only the sign-in answer and the user change; lines, selected node and membership stay as in the
// signed-in snapshot.
HomeSnapshot signedOutSnapshot() {
  HomeSnapshot snapshot = signedInSnapshot();
  snapshot.signedIn = platform::AsyncValue<bool>::data(false);
  snapshot.user =
      platform::AsyncValue<CachedLoadState<UserInfo>>::data(CachedLoadState<UserInfo>(UserInfo::guest(), false));
  return snapshot;
}

FakeHomeEnvironment::FakeHomeEnvironment() : language(std::make_shared<AppLocalizationsZh>()) {}

QCoro::Task<bool> FakeHomeEnvironment::isLoggedIn() {
  // The call is logged before the task is handed out, so a test sees the request while its answer
  // is still pending.
  calls.append(QStringLiteral("isLoggedIn"));
  return loggedIn.task();
}

QCoro::Task<NodesLoadState> FakeHomeEnvironment::nodesLoad() {
  calls.append(QStringLiteral("nodesLoad"));
  return nodes.task();
}

QCoro::Task<CachedLoadState<UserInfo>> FakeHomeEnvironment::currentUser() {
  calls.append(QStringLiteral("currentUser"));
  return user.task();
}

// Shared body of the connection actions. The name looks up a gate in held, and the record is what
// gets logged: connecting to hk-01 logs "connect hk-01" but is held under "connect". Without a
// gate the action finishes at once. The strings are taken by value because a coroutine may outlive
// its caller's arguments.
QCoro::Task<void> FakeHomeEnvironment::operation(QString name, QString record) {
  calls.append(record);
  const auto found = held.find(name);
  if (found != held.end()) {
    // The gate is copied into the coroutine, so a change to the map during the wait cannot
    // invalidate it.
    Completer<bool> gate = found->second;
    co_await gate.task();
  }
}

QCoro::Task<void> FakeHomeEnvironment::connect(NodeInfo node) {
  return operation(QStringLiteral("connect"), QStringLiteral("connect ") + node.id);
}

QCoro::Task<void> FakeHomeEnvironment::disconnect() {
  return operation(QStringLiteral("disconnect"), QStringLiteral("disconnect"));
}

QCoro::Task<void> FakeHomeEnvironment::cancelConnect() {
  return operation(QStringLiteral("cancelConnect"), QStringLiteral("cancelConnect"));
}

QCoro::Task<bool> FakeHomeEnvironment::disconnectForNodeSwitch(QString reason) {
  // Success is reported only after the gate opens, so a test can hold the switch between the old
  // line's stop and what follows.
  co_await operation(QStringLiteral("disconnectForNodeSwitch"), QStringLiteral("disconnectForNodeSwitch ") + reason);
  co_return true;
}

QCoro::Task<void> FakeHomeEnvironment::reconnect(NodeInfo node) {
  return operation(QStringLiteral("reconnect"), QStringLiteral("reconnect ") + node.id);
}

QCoro::Task<void> FakeHomeEnvironment::reconnectCurrentNode() {
  return operation(QStringLiteral("reconnectCurrentNode"), QStringLiteral("reconnectCurrentNode"));
}

QCoro::Task<void> FakeHomeEnvironment::prepareForNodeSelectionIfNeeded() {
  // The key in held is the short "prepare", not the method's name as logged.
  return operation(QStringLiteral("prepare"), QStringLiteral("prepareForNodeSelectionIfNeeded"));
}

void FakeHomeEnvironment::showNodeNotice(const QString& text) {
  calls.append(QStringLiteral("showNodeNotice"));
  // The text is kept apart from the log, so tests can compare the order of calls without the
  // wording.
  notices.append(text);
}

void FakeHomeEnvironment::clearUserNotice() { calls.append(QStringLiteral("clearUserNotice")); }

void FakeHomeEnvironment::setSelectedNode(const NodeInfo& node, const std::optional<NodeCatalogV2>& /*catalog*/) {
  calls.append(QStringLiteral("setNode ") + node.id);
  selected = node;
}

QCoro::Task<std::optional<AppConfirmDialogResult>> FakeHomeEnvironment::confirm(QString title, QString /*message*/,
                                                                                QString /*primary*/,
                                                                                QString /*secondary*/) {
  // The title is part of the log entry and tells one dialog from another; the other texts are
  // ignored.
  calls.append(QStringLiteral("confirm ") + title);
  return confirmAnswer.task();
}

QCoro::Task<FailureSheetChoice> FakeHomeEnvironment::showFailureSheet(VpnUiState snapshot, TapAction copyLog,
                                                                      TapAction exportDiagnostics) {
  calls.append(QStringLiteral("failureSheet"));
  sheetSnapshots.push_back(std::move(snapshot));
  // The sheet's two actions are kept so that a test can run them itself while the sheet's answer
  // is still pending.
  sheetCopyLog = std::move(copyLog);
  sheetExport = std::move(exportDiagnostics);
  return sheetAnswer.task();
}

QCoro::Task<void> FakeHomeEnvironment::showProtectionSheet() {
  calls.append(QStringLiteral("protectionSheet"));
  co_return;
}

QCoro::Task<std::optional<NodeInfo>> FakeHomeEnvironment::pushLocations(LocationsPageArgs args) {
  // Navigation has its own list, so its order relative to entries in calls is not recorded.
  pages.append(QStringLiteral("locations"));
  locationsArgs.push_back(std::move(args));
  return locationsAnswer.task();
}

QCoro::Task<void> FakeHomeEnvironment::pushLogin() {
  pages.append(QStringLiteral("login"));
  Completer<bool> closed = loginClosed;
  // The login page counts as open until the test completes loginClosed.
  co_await closed.task();
}

void FakeHomeEnvironment::pushSubmitTicket(const SubmitTicketPrefill& prefill) {
  pages.append(QStringLiteral("submitTicket"));
  pushedPrefill = prefill;
}

QCoro::Task<SubmitTicketPrefill> FakeHomeEnvironment::buildSubmitTicketPrefill() {
  calls.append(QStringLiteral("buildSubmitTicketPrefill"));
  return prefill.task();
}

QCoro::Task<QString> FakeHomeEnvironment::buildDiagnosticsText(std::optional<QString> currentNodeId,
                                                               std::optional<QString> targetNodeId,
                                                               VpnUiState /*state*/) {
  // A missing id is logged as a dash: no current node and target hk-01 give "buildText - hk-01".
  // Both values are filled in by one arg call, so a percent sign inside an id is not taken for a
  // placeholder.
  calls.append(QStringLiteral("buildText %1 %2")
                   .arg(currentNodeId.value_or(QStringLiteral("-")), targetNodeId.value_or(QStringLiteral("-"))));
  return report.task();
}

QCoro::Task<void> FakeHomeEnvironment::shareDiagnosticsText(QString text) {
  shared.append(text);
  co_return;
}

}  // namespace brisvale::testing
