#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "l10n/app_localizations.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "models/submit_ticket_prefill.h"
#include "models/user_info.h"
#include "models/vpn_ui_state.h"
#include "pages/page_factories.h"
#include "providers/nodes_load_provider.h"
#include "services/cache/cached_load_state.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/tappable.h"

namespace brisvale {

// How the failure-details sheet was closed: by one of its closing actions, or by neither (a tap
// outside, Escape). Copy and export run while it stays open.
enum class FailureSheetChoice { none, retry, switchLine, submitTicket, disconnect, disconnectAndRetry };

// Everything the home screen's actions reach outside themselves: the current values, the values
// they await, the connection controller, the overlays, the pages they push and the diagnostics.
// The page binds it to the state container and its window (ContainerHomeEnvironment); tests
// pass fakes that let them resolve each wait.
class HomeEnvironment {
 public:
  virtual ~HomeEnvironment() = default;

  // The active localisation, read when an action speaks.
  virtual std::shared_ptr<const AppLocalizations> l10n() const = 0;
  // False once the screen is gone (checked after every wait).
  virtual bool isShown() const = 0;

  // Current values, read (not watched) when an action runs.
  virtual VpnUiState connectionState() const = 0;
  virtual std::optional<NodeInfo> selectedNode() const = 0;
  virtual std::optional<NodeCatalogV2> catalog() const = 0;

  // Awaited values (each may fail).
  virtual QCoro::Task<bool> isLoggedIn() = 0;
  virtual QCoro::Task<NodesLoadState> nodesLoad() = 0;
  virtual QCoro::Task<CachedLoadState<UserInfo>> currentUser() = 0;

  // The connection controller and the selection.
  virtual QCoro::Task<void> connect(NodeInfo node) = 0;
  virtual QCoro::Task<void> disconnect() = 0;
  virtual QCoro::Task<void> cancelConnect() = 0;
  virtual QCoro::Task<bool> disconnectForNodeSwitch(QString reason) = 0;
  virtual QCoro::Task<void> reconnect(NodeInfo node) = 0;
  virtual QCoro::Task<void> reconnectCurrentNode() = 0;
  virtual QCoro::Task<void> prepareForNodeSelectionIfNeeded() = 0;
  virtual void showNodeNotice(const QString& text) = 0;
  virtual void clearUserNotice() = 0;
  virtual void setSelectedNode(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog) = 0;
  virtual void clearSelectedNodeNotice() = 0;
  // Marks the line list for reloading.
  virtual void reloadNodes() = 0;

  // Overlays over the main window.
  virtual void showSnackBar(const QString& text) = 0;
  virtual QCoro::Task<std::optional<AppConfirmDialogResult>> confirm(QString title, QString message, QString primary,
                                                                     QString secondary) = 0;
  // The failure-details sheet for `snapshot` (it does not follow later changes).
  virtual QCoro::Task<FailureSheetChoice> showFailureSheet(VpnUiState snapshot, TapAction copyLog,
                                                           TapAction exportDiagnostics) = 0;
  virtual QCoro::Task<void> showProtectionSheet() = 0;

  // Pages pushed over the home screen.
  virtual QCoro::Task<std::optional<NodeInfo>> pushLocations(LocationsPageArgs args) = 0;
  // Completes when the sign-in page has closed.
  virtual QCoro::Task<void> pushLogin() = 0;
  virtual void pushSubmitTicket(const SubmitTicketPrefill& prefill) = 0;
  virtual void pushMembership() = 0;
  virtual void pushHelpCenter() = 0;
  virtual void pushAccount() = 0;

  // Diagnostics and support.
  virtual QCoro::Task<SubmitTicketPrefill> buildSubmitTicketPrefill() = 0;
  virtual QCoro::Task<QString> buildDiagnosticsText(std::optional<QString> currentNodeId,
                                                    std::optional<QString> targetNodeId, VpnUiState state) = 0;
  virtual QCoro::Task<void> shareDiagnosticsText(QString text) = 0;
  virtual void copyToClipboard(const QString& text) = 0;
};

}  // namespace brisvale
