#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/node_info.h"
#include "models/plan_info.h"
#include "platform/core/enum_names.h"
#include "platform/state/provider.h"
#include "providers/nodes_load_provider.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// Defined by the screens that take them.
struct CommerceOrder;
struct DedicatedTeam;
struct PurchaseFlowArgs;
struct PurchaseFlowContext;
struct SubmitTicketPrefill;  // models/submit_ticket_prefill.h

// The tab the locations page opens on.
BRISVALE_NAMED_ENUM(LocationPageType, shared, personal, team);

// The locations page ends (Navigator::pop) with the chosen line as QVariant::fromValue(NodeInfo),
// or with none when nothing was chosen.
struct LocationsPageArgs {
  NodesLoadState loadState;
  std::optional<NodeInfo> selectedNode;
  std::optional<QString> connectedNodeId;
  bool connected = false;
  bool showOperatorTabs = false;
  LocationPageType pageType = LocationPageType::shared;
};

// One factory per page that a screen pushes: a screen asks the factory for the page and pushes
// what it gets (Navigator::of(this)->push(...)), so it is tested without the pages it opens.
// Each factory makes a new page (the navigator takes ownership) for the container it is given.
// Tests override pageFactoriesProvider with their own factories (e.g. pages that record how
// they were made).
struct PageFactories {
  using Container = platform::ProviderContainer;
  template <typename... Args>
  using Make = std::function<QWidget*(Container&, Args...)>;

  // Account and sign-in.
  Make<> loginPage;
  Make<> registerEmailPage;
  Make<const QString& /*email*/, int /*retryAfterSeconds*/> registerVerifyPage;
  Make<> forgotPasswordPage;
  Make<const QString& /*email*/, int /*retryAfterSeconds*/> resetPasswordPage;
  Make<> accountPage;
  Make<> accountSecurityPage;
  Make<> deviceManagementPage;
  Make<> accountDeletionPage;
  Make<> invitePage;
  // Lines and plans.
  Make<const LocationsPageArgs&> locationsPage;
  Make<> membershipPage;
  Make<const PurchaseFlowArgs&> purchaseFlowPage;
  Make<const PurchaseFlowContext&, const QList<DedicatedTeam>&> orderConfirmationPage;
  Make<> ordersPage;
  Make<const CommerceOrder&, bool /*directUsdt*/, const std::optional<CryptoGatewayEligibility>&> paymentPage;
  // Support.
  Make<> helpCenterPage;
  Make<> announcementsPage;
  Make<> supportTicketsPage;
  Make<const SubmitTicketPrefill* /*prefill, or null*/> submitTicketPage;
  Make<qint64 /*ticketId*/> ticketDetailPage;
  Make<> aboutPage;
  // Diagnostics.
  Make<> helpDiagnosticsPage;
  Make<> debugDiagnosticsPage;
  Make<> windowsRuntimeCheckPage;
};

// The factories the screens use. The program and the screen harness put the application's
// (appPageFactories(), app/app_page_factories.h) into their container; a test may override them
// with its own. Unset, every factory is empty.
extern const platform::Provider<PageFactories> pageFactoriesProvider;

}  // namespace brisvale
