/*
 * Ties each page slot in PageFactories to the concrete page class or make function behind it, so
 * code that opens a page needs only the factory set and not the page's header. ClientApplication
 * calls useAppPageFactories on a fresh container before it makes VpnRoot; a later read of
 * pageFactoriesProvider then gets the set built here. The factories hold no state of their own:
 * the container and the page's arguments come in with each call and go straight on to the page.
 */
#include "app/app_page_factories.h"

#include "pages/account/account_deletion_page.h"
#include "pages/account/account_hub_page.h"
#include "pages/account/account_security_page.h"
#include "pages/account/device_management_page.h"
#include "pages/account/email_code_flows.h"
#include "pages/account/invite_page.h"
#include "pages/account/login_page.h"
#include "pages/diagnostics/debug_diagnostics_page.h"
#include "pages/diagnostics/help_diagnostics_page.h"
#include "pages/diagnostics/windows_runtime_check_page.h"
#include "pages/locations/locations_page.h"
#include "pages/plans/commerce_payment_shell_page.h"
#include "pages/plans/membership_page.h"
#include "pages/plans/order_confirmation_page.h"
#include "pages/plans/orders_page.h"
#include "pages/plans/purchase_flow_page.h"
#include "pages/support/about_page.h"
#include "pages/support/announcement_list_page.h"
#include "pages/support/help_center_page.h"
#include "pages/support/my_tickets_page.h"
#include "pages/support/submit_ticket_page.h"
#include "pages/support/ticket_detail_page.h"
#include "platform/state/provider_container.h"

namespace brisvale {

// The lambdas capture nothing, so a copy of the set may outlive any container it was used with. No
// factory passes a parent to its page: the caller receives a bare widget and has to place it under
// a parent or delete it. A new page needs its slot filled here, or the slot keeps whatever
// PageFactories starts with.
PageFactories appPageFactories() {
  PageFactories f;
  f.loginPage = [](platform::ProviderContainer& container) -> QWidget* { return new LoginPage(container); };
  f.registerEmailPage = [](platform::ProviderContainer& c) -> QWidget* { return makeRegisterEmailPage(c); };
  // The address and retryAfter are forwarded unchanged, here and for the password reset; the
  // lambdas check neither value.
  f.registerVerifyPage = [](platform::ProviderContainer& c, const QString& email, int retryAfter) -> QWidget* {
    return makeRegisterVerifyPage(c, email, retryAfter);
  };
  f.forgotPasswordPage = [](platform::ProviderContainer& c) -> QWidget* { return makeForgotPasswordPage(c); };
  f.resetPasswordPage = [](platform::ProviderContainer& c, const QString& email, int retryAfter) -> QWidget* {
    return makeResetPasswordPage(c, email, retryAfter);
  };
  f.accountPage = [](platform::ProviderContainer& c) -> QWidget* { return new AccountPage(c); };
  f.accountSecurityPage = [](platform::ProviderContainer& c) -> QWidget* { return new AccountSecurityPage(c); };
  f.deviceManagementPage = [](platform::ProviderContainer& c) -> QWidget* { return new DeviceManagementPage(c); };
  f.accountDeletionPage = [](platform::ProviderContainer& c) -> QWidget* { return new AccountDeletionPage(c); };
  f.invitePage = [](platform::ProviderContainer& c) -> QWidget* { return new InvitePage(c); };
  f.locationsPage = [](platform::ProviderContainer& c, const LocationsPageArgs& args) -> QWidget* {
    return new LocationsPage(c, args);
  };
  f.membershipPage = [](platform::ProviderContainer& c) -> QWidget* { return new MembershipPage(c); };
  f.purchaseFlowPage = [](platform::ProviderContainer& c, const PurchaseFlowArgs& args) -> QWidget* {
    return new PurchaseFlowPage(c, args);
  };
  // The context and teams arrive by reference and are certain to live only for this call, so a
  // page that needs them later must hold its own copy.
  f.orderConfirmationPage = [](platform::ProviderContainer& c, const PurchaseFlowContext& context,
                               const QList<DedicatedTeam>& teams) -> QWidget* {
    return new OrderConfirmationPage(c, context, teams);
  };
  f.ordersPage = [](platform::ProviderContainer& c) -> QWidget* { return new OrdersPage(c); };
  // An empty eligibility is passed on as empty, not replaced by a default, so the page can tell
  // "not known" from a value.
  f.paymentPage = [](platform::ProviderContainer& c, const CommerceOrder& order, bool directUsdt,
                     const std::optional<CryptoGatewayEligibility>& eligibility) -> QWidget* {
    return new CommercePaymentShellPage(c, order, directUsdt, eligibility);
  };
  f.helpCenterPage = [](platform::ProviderContainer& c) -> QWidget* { return new HelpCenterPage(c); };
  f.announcementsPage = [](platform::ProviderContainer& c) -> QWidget* { return new AnnouncementListPage(c); };
  f.supportTicketsPage = [](platform::ProviderContainer& c) -> QWidget* { return new MyTicketsPage(c); };
  // The prefill is a pointer, unlike the other pages' arguments, and goes to the page without
  // being dereferenced here.
  f.submitTicketPage = [](platform::ProviderContainer& c, const SubmitTicketPrefill* prefill) -> QWidget* {
    return new SubmitTicketPage(c, prefill);
  };
  f.ticketDetailPage = [](platform::ProviderContainer& c, qint64 id) -> QWidget* {
    return new TicketDetailPage(c, id);
  };
  f.aboutPage = [](platform::ProviderContainer& c) -> QWidget* { return new AboutPage(c); };
  f.helpDiagnosticsPage = [](platform::ProviderContainer& c) -> QWidget* { return new HelpDiagnosticsPage(c); };
  f.debugDiagnosticsPage = [](platform::ProviderContainer& c) -> QWidget* { return new DebugDiagnosticsPage(c); };
  f.windowsRuntimeCheckPage = [](platform::ProviderContainer& c) -> QWidget* { return new WindowsRuntimeCheckPage(c); };
  return f;
}

// The override belongs to this one container, so another container, as in a test, needs its own
// call.
void useAppPageFactories(platform::ProviderContainer& container) {
  // The builder ignores its Ref and so depends on no other provider.
  container.overrideWith(pageFactoriesProvider, [](platform::Ref&) { return appPageFactories(); });
}

}  // namespace brisvale
