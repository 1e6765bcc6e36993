/*
 * Binds the home screen's abstract environment to one provider container and one page widget, and
 * holds no other state. Getters answer at once from the container, while work that takes time, or
 * waits for the user, returns a QCoro task to await. Since the page can be destroyed during such a
 * wait, callers check isShown() before they touch the screen again.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "pages/home/home_environment.h"

namespace platform {
// A forward declaration is enough here, as the class only holds a reference.
class ProviderContainer;
}

namespace brisvale {

// The home screen's environment in the running application: the state container's providers
// and controller, the overlays and navigator of the window that holds `page`, the page
// factories, the diagnostic report service and the clipboard.
class ContainerHomeEnvironment final : public HomeEnvironment {
 public:
  ContainerHomeEnvironment(platform::ProviderContainer& container, QWidget& page);

  std::shared_ptr<const AppLocalizations> l10n() const override;
  bool isShown() const override;

  VpnUiState connectionState() const override;
  std::optional<NodeInfo> selectedNode() const override;
  std::optional<NodeCatalogV2> catalog() const override;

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
  void clearSelectedNodeNotice() override;
  void reloadNodes() override;

  void showSnackBar(const QString& text) override;
  QCoro::Task<std::optional<AppConfirmDialogResult>> confirm(QString title, QString message, QString primary,
                                                             QString secondary) override;
  // The result is only the choice made; carrying it out is left to the caller.
  QCoro::Task<FailureSheetChoice> showFailureSheet(VpnUiState snapshot, TapAction copyLog,
                                                   TapAction exportDiagnostics) override;
  QCoro::Task<void> showProtectionSheet() override;

  // Empty when the user leaves without choosing a node, and also when the page has no navigator.
  QCoro::Task<std::optional<NodeInfo>> pushLocations(LocationsPageArgs args) override;
  QCoro::Task<void> pushLogin() override;
  void pushSubmitTicket(const SubmitTicketPrefill& prefill) override;
  void pushMembership() override;
  void pushHelpCenter() override;
  void pushAccount() override;

  QCoro::Task<SubmitTicketPrefill> buildSubmitTicketPrefill() override;
  QCoro::Task<QString> buildDiagnosticsText(std::optional<QString> currentNodeId, std::optional<QString> targetNodeId,
                                            VpnUiState state) override;
  QCoro::Task<void> shareDiagnosticsText(QString text) override;
  void copyToClipboard(const QString& text) override;

 private:
  // Read from the container at each use and not stored.
  PageFactories factories() const;
  void pushPage(QWidget* page);

  // Not owned: the container must outlive this object and the tasks it has started.
  platform::ProviderContainer& container_;
  // Becomes null when the page is destroyed, so it is read afresh for each lookup of a host or
  // navigator.
  QPointer<QWidget> page_;
};

}  // namespace brisvale
