#pragma once

// What the home screen's tests share: the sample line list of the backend simulator read
// through the real parser, builders of connection states and snapshots, and an environment
// whose every wait the test resolves.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "completer.h"
#include "pages/home/home_environment.h"
#include "pages/home/home_view_model.h"

namespace brisvale::testing {

using Phase = VpnConnectionPhase;

QString t(const char* utf8);

// The simulator's sample lines as the line loader gives them (catalogue and node list).
NodesLoadResult sampleLines();
NodesLoadState sampleLoad(std::optional<QString> lastError = std::nullopt);
// The sample node with that id (the catalogue's own, so it has its entry point).
NodeInfo sampleNode(const char* id);

struct ProbeSpec {
  bool ok = true;
  const char* exitIp = "203.0.113.99";
  const char* exitCountry = "Hong Kong";
  const char* detail = "";
};

// A state of the connection controller.
struct StateSpec {
  Phase phase = Phase::idle;
  const char* message = nullptr;
  const char* lastError = nullptr;
  const char* userNotice = nullptr;
  bool failedButTunnelRunning = false;
  std::optional<bool> systemVpnActive{};
  ConnectionFailureReason failureReason = ConnectionFailureReason::none;
  std::optional<ProbeSpec> probe{};
};
VpnUiState stateOf(const StateSpec& spec);

UserInfo signedInUser(const char* role = "user");
MembershipInfo activeMembership();

// A signed-in user with the sample lines, hk-01 selected, and `state`.
HomeSnapshot signedInSnapshot(const VpnUiState& state = VpnUiState::initial());
// Signed out, the sample lines, hk-01 selected, idle.
HomeSnapshot signedOutSnapshot();

// The home screen's environment for tests: records what the actions do, and holds each wait
// open until the test completes its completer (or completes at once when the test completed it
// before). Controller operations return at once unless their name is in `held`.
class FakeHomeEnvironment final : public HomeEnvironment {
 public:
  FakeHomeEnvironment();

  std::shared_ptr<const AppLocalizations> language;
  bool shown = true;
  VpnUiState state;
  std::optional<NodeInfo> selected;
  std::optional<NodeCatalogV2> catalogValue;

  QStringList calls;   // "connect hk-01", "cancelConnect", "disconnectForNodeSwitch user_stale_disconnect", ...
  QStringList snacks;  // snack bar texts
  QStringList notices;
  QStringList pages;  // "login", "membership", "submitTicket", ...
  std::vector<LocationsPageArgs> locationsArgs;
  std::vector<VpnUiState> sheetSnapshots;
  std::optional<SubmitTicketPrefill> pushedPrefill;
  QStringList clipboard;
  QStringList shared;
  TapAction sheetCopyLog;
  TapAction sheetExport;
  int selectedNodeNoticesCleared = 0;
  int nodesReloads = 0;

  Completer<bool> loggedIn;
  Completer<NodesLoadState> nodes;
  Completer<CachedLoadState<UserInfo>> user;
  Completer<std::optional<AppConfirmDialogResult>> confirmAnswer;
  Completer<FailureSheetChoice> sheetAnswer;
  Completer<std::optional<NodeInfo>> locationsAnswer;
  Completer<bool> loginClosed;
  Completer<SubmitTicketPrefill> prefill;
  Completer<QString> report;
  // Operations held open by name ("connect", "disconnect", ...), until completed.
  std::map<QString, Completer<bool>> held;

  std::shared_ptr<const AppLocalizations> l10n() const override { return language; }
  bool isShown() const override { return shown; }
  VpnUiState connectionState() const override { return state; }
  std::optional<NodeInfo> selectedNode() const override { return selected; }
  std::optional<NodeCatalogV2> catalog() const override { return catalogValue; }

  QCoro::Task<bool> isLoggedIn() override;
  QCoro::Task<NodesLoadState> nodesLoad() override;
  QCoro::Task<CachedLoadState<UserInfo>> currentUser() override;

  QCoro::Task<void> connect(NodeInfo node) override;
  QCoro::Task<void> disconnect() override;
  QCoro::Task<void> cancelConnect() override;
  QCoro::Task<bool> disconnectForNodeSwitch(QString reason) override;
  QCoro::Task<void> reconnect(NodeInfo node) override;
  QCoro::Task<void> reconnectCurrentNode() override;
  QCoro::Task<void> prepareForNodeSelectionIfNeeded() override;
  void showNodeNotice(const QString& text) override;
  void clearUserNotice() override;
  void setSelectedNode(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog) override;
  void clearSelectedNodeNotice() override { ++selectedNodeNoticesCleared; }
  void reloadNodes() override { ++nodesReloads; }

  void showSnackBar(const QString& text) override { snacks.append(text); }
  QCoro::Task<std::optional<AppConfirmDialogResult>> confirm(QString title, QString message, QString primary,
                                                             QString secondary) override;
  QCoro::Task<FailureSheetChoice> showFailureSheet(VpnUiState snapshot, TapAction copyLog,
                                                   TapAction exportDiagnostics) override;
  QCoro::Task<void> showProtectionSheet() override;

  QCoro::Task<std::optional<NodeInfo>> pushLocations(LocationsPageArgs args) override;
  QCoro::Task<void> pushLogin() override;
  void pushSubmitTicket(const SubmitTicketPrefill& prefill) override;
  void pushMembership() override { pages.append(QStringLiteral("membership")); }
  void pushHelpCenter() override { pages.append(QStringLiteral("helpCenter")); }
  void pushAccount() override { pages.append(QStringLiteral("account")); }

  QCoro::Task<SubmitTicketPrefill> buildSubmitTicketPrefill() override;
  QCoro::Task<QString> buildDiagnosticsText(std::optional<QString> currentNodeId, std::optional<QString> targetNodeId,
                                            VpnUiState state) override;
  QCoro::Task<void> shareDiagnosticsText(QString text) override;
  void copyToClipboard(const QString& text) override { clipboard.append(text); }

 private:
  QCoro::Task<void> operation(QString name, QString record);
};

}  // namespace brisvale::testing
