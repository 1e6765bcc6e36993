/*
 * Carries out what the home screen asks for by passing each request to the provider, controller,
 * overlay or navigator that handles it. Connection state, selected node and catalogue are read
 * from one snapshot provider, while connect and disconnect requests go to the connection
 * controller's notifier. Overlays and pages are found through the page widget at the time of each
 * call, so a request made without a host or navigator is dropped or answered with an empty result.
 * Sheets and pushed pages hand their result back as a QVariant, which is checked and unpacked
 * after the await.
 */
#include "pages/home/container_home_environment.h"

#include <QClipboard>
#include <QGuiApplication>

#include "controllers/vpn_connection_controller.h"
#include "pages/home/failure_action_panel.h"
#include "pages/home/home_snapshot_provider.h"
#include "pages/home/vpn_disconnect_protection_sheet.h"
#include "pages/support/submit_ticket_prefill.h"
#include "platform/state/provider_container.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "providers/selected_node_provider.h"
#include "reporting/diagnostic_log_service.h"
#include "widgets/bottom_sheet_body.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/shown_guard.h"

namespace brisvale {

ContainerHomeEnvironment::ContainerHomeEnvironment(platform::ProviderContainer& container, QWidget& page)
    : container_(container), page_(&page) {}

std::shared_ptr<const AppLocalizations> ContainerHomeEnvironment::l10n() const {
  return AppLocalizations::of(page_.data());
}

// The pointer is tested first, so ShownGuard is built only for a page that still exists.
bool ContainerHomeEnvironment::isShown() const { return page_ && ShownGuard(page_.data()).isShown(); }

// Reads the provider anew at each call, as do selectedNode() and catalog(). Values fetched on
// either side of a co_await may therefore come from different snapshots.
VpnUiState ContainerHomeEnvironment::connectionState() const {
  return container_.read(homeSnapshotProvider).connection;
}

std::optional<NodeInfo> ContainerHomeEnvironment::selectedNode() const {
  return container_.read(homeSnapshotProvider).selectedNode;
}

std::optional<NodeCatalogV2> ContainerHomeEnvironment::catalog() const {
  return container_.read(homeSnapshotProvider).catalog;
}

QCoro::Task<bool> ContainerHomeEnvironment::isLoggedIn() { return container_.future(isLoggedInProvider); }

QCoro::Task<NodesLoadState> ContainerHomeEnvironment::nodesLoad() { return container_.future(nodesLoadProvider); }

QCoro::Task<CachedLoadState<UserInfo>> ContainerHomeEnvironment::currentUser() {
  return container_.future(currentUserProvider);
}

// A plain function, not a coroutine: it returns the controller's own task, so awaiting it awaits
// the controller directly. The other controller calls below work the same way.
QCoro::Task<void> ContainerHomeEnvironment::connect(NodeInfo node) {
  return container_.notifier(vpnConnectionControllerProvider).connect(std::move(node));
}

QCoro::Task<void> ContainerHomeEnvironment::disconnect() {
  return container_.notifier(vpnConnectionControllerProvider).disconnect();
}

QCoro::Task<void> ContainerHomeEnvironment::cancelConnect() {
  return container_.notifier(vpnConnectionControllerProvider).cancelConnect();
}

QCoro::Task<bool> ContainerHomeEnvironment::disconnectForNodeSwitch(QString reason) {
  return container_.notifier(vpnConnectionControllerProvider).disconnectForNodeSwitch(std::move(reason));
}

QCoro::Task<void> ContainerHomeEnvironment::reconnect(NodeInfo node) {
  return container_.notifier(vpnConnectionControllerProvider).reconnect(std::move(node));
}

QCoro::Task<void> ContainerHomeEnvironment::reconnectCurrentNode() {
  return container_.notifier(vpnConnectionControllerProvider).reconnectCurrentNode();
}

QCoro::Task<void> ContainerHomeEnvironment::prepareForNodeSelectionIfNeeded() {
  return container_.notifier(vpnConnectionControllerProvider).prepareForNodeSelectionIfNeeded();
}

void ContainerHomeEnvironment::showNodeNotice(const QString& text) {
  container_.notifier(vpnConnectionControllerProvider).showNodeNotice(text);
}

void ContainerHomeEnvironment::clearUserNotice() {
  container_.notifier(vpnConnectionControllerProvider).clearUserNotice();
}

void ContainerHomeEnvironment::setSelectedNode(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog) {
  container_.notifier(selectedNodeProvider).setNode(node, catalog, true);
}

void ContainerHomeEnvironment::clearSelectedNodeNotice() { container_.notifier(selectedNodeNoticeProvider).clear(); }

// Returns nothing to wait for; a caller that needs the list afterwards awaits nodesLoad(), which
// asks the same provider.
void ContainerHomeEnvironment::reloadNodes() { container_.invalidate(nodesLoadProvider); }

void ContainerHomeEnvironment::showSnackBar(const QString& text) {
  // Without an overlay host the text is dropped silently.
  if (OverlayHost* host = OverlayHost::of(page_.data())) host->showSnackBar(text);
}

QCoro::Task<std::optional<AppConfirmDialogResult>> ContainerHomeEnvironment::confirm(QString title, QString message,
                                                                                     QString primary,
                                                                                     QString secondary) {
  return AppConfirmDialog::show(page_.data(), std::move(title), std::move(message), std::move(primary),
                                std::move(secondary));
}

// Builds the sheet, waits until it closes and reports the chosen action without running it. The
// snapshot is taken by value, so the panel keeps describing the failure it was opened for even if
// the connection state changes meanwhile.
QCoro::Task<FailureSheetChoice> ContainerHomeEnvironment::showFailureSheet(VpnUiState snapshot, TapAction copyLog,
                                                                           TapAction exportDiagnostics) {
  // Guarded, because the closing actions keep it for as long as the sheet is open and the window
  // may go away in that time.
  QPointer<OverlayHost> host = OverlayHost::of(page_.data());
  // The caller can't tell this from a sheet dismissed without a choice; both give none.
  if (!host || !page_) co_return FailureSheetChoice::none;
  const std::shared_ptr<const AppLocalizations> localizations = l10n();
  // The closing actions close the sheet with their choice; the page runs it afterwards.
  auto panelHolder = std::make_shared<QPointer<QWidget>>();
  // The actions are needed to build the panel, and the panel to build the body they close. They
  // therefore share a holder that is filled in once the body exists.
  auto closeWith = [host, panelHolder](FailureSheetChoice choice) -> TapAction {
    return [host, panelHolder, choice] {
      // Both pointers are tested at the moment of the tap, so a tap after the host or the body has
      // gone does nothing. The choice travels as an int inside the QVariant and is cast back after
      // the await.
      if (host && *panelHolder) host->close(panelHolder->data(), QVariant::fromValue(static_cast<int>(choice)));
    };
  };
  // Filled by position, so the order must follow the members of FailureActionPanelActions. copyLog
  // and exportDiagnostics are not wrapped in closeWith, so nothing here closes the sheet when they
  // run.
  FailureActionPanelActions actions{closeWith(FailureSheetChoice::retry),
                                    closeWith(FailureSheetChoice::switchLine),
                                    closeWith(FailureSheetChoice::submitTicket),
                                    std::move(copyLog),
                                    std::move(exportDiagnostics),
                                    closeWith(FailureSheetChoice::disconnect),
                                    closeWith(FailureSheetChoice::disconnectAndRetry)};
  auto* panel =
      new FailureActionPanel(failureActionPanelViewFor(*localizations, snapshot), snapshot, std::move(actions));
  auto* body = new BottomSheetBody(panel);
  body->setObjectName(QStringLiteral("failureSheet"));
  *panelHolder = body;
  // The holder has to be filled before this call, or the closing buttons would find no body to
  // close.
  QCoro::Task<QVariant> closed = host->showBottomSheet(body);
  const QVariant result = co_await closed;
  // closeWith puts an int into the result each time, so an invalid value means the sheet closed
  // some other way.
  if (!result.isValid()) co_return FailureSheetChoice::none;
  co_return static_cast<FailureSheetChoice>(result.toInt());
}

QCoro::Task<void> ContainerHomeEnvironment::showProtectionSheet() {
  return showVpnDisconnectProtectionSheet(page_.data());
}

PageFactories ContainerHomeEnvironment::factories() const { return container_.read(pageFactoriesProvider); }

// Takes over the page: the navigator receives it or, if there is none, it is deleted here, since
// the callers keep no pointer to it.
void ContainerHomeEnvironment::pushPage(QWidget* page) {
  if (Navigator* navigator = Navigator::of(page_.data())) {
    navigator->pushWithoutResult(page);
  } else {
    delete page;
  }
}

QCoro::Task<std::optional<NodeInfo>> ContainerHomeEnvironment::pushLocations(LocationsPageArgs args) {
  QPointer<Navigator> navigator = Navigator::of(page_.data());
  // Tested before the factory runs, so no page has been built yet that would need deleting, unlike
  // in pushPage().
  if (!navigator) co_return std::nullopt;
  QCoro::Task<QVariant> popped = navigator->push(factories().locationsPage(container_, args));
  const QVariant result = co_await popped;
  // Demands exactly a NodeInfo: a page popped without a result gives an invalid QVariant, and that
  // or any other type means no node was chosen.
  if (result.metaType() != QMetaType::fromType<NodeInfo>()) co_return std::nullopt;
  std::optional<NodeInfo> chosen = result.value<NodeInfo>();
  co_return chosen;
}

QCoro::Task<void> ContainerHomeEnvironment::pushLogin() {
  QPointer<Navigator> navigator = Navigator::of(page_.data());
  if (!navigator) co_return;
  QCoro::Task<QVariant> closed = navigator->push(factories().loginPage(container_));
  // The page's result is ignored; a caller that wants to know whether the login worked asks
  // isLoggedIn() afterwards.
  co_await closed;
}

void ContainerHomeEnvironment::pushSubmitTicket(const SubmitTicketPrefill& prefill) {
  // The factory gets a pointer to the caller's object, which is only sure to live until this call
  // returns, so the page must not keep the pointer.
  pushPage(factories().submitTicketPage(container_, &prefill));
}

void ContainerHomeEnvironment::pushMembership() { pushPage(factories().membershipPage(container_)); }

void ContainerHomeEnvironment::pushHelpCenter() { pushPage(factories().helpCenterPage(container_)); }

void ContainerHomeEnvironment::pushAccount() { pushPage(factories().accountPage(container_)); }

QCoro::Task<SubmitTicketPrefill> ContainerHomeEnvironment::buildSubmitTicketPrefill() {
  // The namespace is spelled out because the member of the same name hides the free function;
  // unqualified, the call would find the member, which takes no argument, and fail to compile.
  return brisvale::buildSubmitTicketPrefill(container_);
}

QCoro::Task<QString> ContainerHomeEnvironment::buildDiagnosticsText(std::optional<QString> currentNodeId,
                                                                    std::optional<QString> targetNodeId,
                                                                    VpnUiState state) {
  return DiagnosticLogService::instance().buildText(std::move(currentNodeId), std::move(targetNodeId),
                                                    std::move(state));
}

QCoro::Task<void> ContainerHomeEnvironment::shareDiagnosticsText(QString text) {
  return DiagnosticLogService::instance().shareText(std::move(text));
}

void ContainerHomeEnvironment::copyToClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace brisvale
