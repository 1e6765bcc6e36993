/*
 * Assembles the application's set of page factories and publishes it through
 * pageFactoriesProvider. Pages with a real screen get a lambda that constructs it; the others get
 * a PlaceholderPage from the placeholder() template under the same signature. Callers therefore
 * cannot tell the two apart, and a placeholder can be replaced by changing its one assignment
 * here.
 */
#include "pages/page_factories.h"

#include "pages/account/login_page.h"
#include "pages/diagnostics/debug_diagnostics_page.h"
#include "pages/diagnostics/help_diagnostics_page.h"
#include "pages/diagnostics/windows_runtime_check_page.h"
#include "pages/placeholder_page.h"
#include "pages/plans/membership_page.h"
#include "pages/plans/order_confirmation_page.h"
#include "pages/plans/orders_page.h"
#include "pages/plans/purchase_flow_page.h"
#include "platform/state/provider_container.h"

namespace brisvale {

namespace {

// A factory of a placeholder page titled `zh` / `en`, whatever the page's arguments.
template <typename... Args>
PageFactories::Make<Args...> placeholder(const char* key, const char16_t* zh, const char16_t* en) {
  // The lambda keeps the raw pointers, so the texts must outlive the returned factory; string
  // literals do. The page's own arguments are unnamed and ignored, and the QStrings are made anew
  // on each call.
  return [key, zh, en](platform::ProviderContainer& container, Args...) -> QWidget* {
    return new PlaceholderPage(container, QString::fromLatin1(key), QString::fromUtf16(zh), QString::fromUtf16(en));
  };
}

}  // namespace

PageFactories appPageFactories() {
  // Starts with every factory empty. Calling an empty std::function throws std::bad_function_call,
  // so a member added to PageFactories needs an assignment here before a screen uses it.
  PageFactories f;
  f.loginPage = [](platform::ProviderContainer& container) -> QWidget* { return new LoginPage(container); };
  f.registerEmailPage = placeholder("registerEmailPage", u"邮箱注册", u"Register");
  // The argument types are spelled out because they cannot be deduced from the three texts. They
  // have to fit the member's Make<...> signature, or the assignment does not compile. Pages
  // without arguments need no list.
  f.registerVerifyPage = placeholder<const QString&, int>("registerVerifyPage", u"验证邮箱", u"Verify e-mail");
  f.forgotPasswordPage = placeholder("forgotPasswordPage", u"忘记密码", u"Forgot password");
  f.resetPasswordPage = placeholder<const QString&, int>("resetPasswordPage", u"重置密码", u"Reset password");
  f.accountPage = placeholder("accountPage", u"账户", u"Account");
  f.accountSecurityPage = placeholder("accountSecurityPage", u"账户安全", u"Account security");
  f.deviceManagementPage = placeholder("deviceManagementPage", u"设备管理", u"Devices");
  f.accountDeletionPage = placeholder("accountDeletionPage", u"删除账号", u"Delete account");
  f.invitePage = placeholder("invitePage", u"邀请好友", u"Invite friends");
  f.locationsPage = placeholder<const LocationsPageArgs&>("locationsPage", u"线路", u"Locations");
  f.membershipPage = [](platform::ProviderContainer& c) -> QWidget* { return new MembershipPage(c); };
  // The arguments are handed straight to the page; the lambda captures nothing, so one factory can
  // serve several calls with different arguments.
  f.purchaseFlowPage = [](platform::ProviderContainer& c, const PurchaseFlowArgs& args) -> QWidget* {
    return new PurchaseFlowPage(c, args);
  };
  f.orderConfirmationPage = [](platform::ProviderContainer& c, const PurchaseFlowContext& context,
                               const QList<DedicatedTeam>& teams) -> QWidget* {
    return new OrderConfirmationPage(c, context, teams);
  };
  f.ordersPage = [](platform::ProviderContainer& c) -> QWidget* { return new OrdersPage(c); };
  f.paymentPage = placeholder<const CommerceOrder&, bool, const std::optional<CryptoGatewayEligibility>&>(
      "paymentPage", u"支付", u"Payment");
  f.helpCenterPage = placeholder("helpCenterPage", u"帮助中心", u"Help centre");
  f.announcementsPage = placeholder("announcementsPage", u"公告", u"Announcements");
  f.supportTicketsPage = placeholder("supportTicketsPage", u"我的工单", u"My tickets");
  // The prefill may be null, which is harmless to the placeholder since it never looks at it. A
  // real page put here has to handle null.
  f.submitTicketPage = placeholder<const SubmitTicketPrefill*>("submitTicketPage", u"提交工单", u"Submit a ticket");
  f.ticketDetailPage = placeholder<qint64>("ticketDetailPage", u"工单详情", u"Ticket");
  f.aboutPage = placeholder("aboutPage", u"关于", u"About");
  f.helpDiagnosticsPage = [](platform::ProviderContainer& c) -> QWidget* { return new HelpDiagnosticsPage(c); };
  f.debugDiagnosticsPage = [](platform::ProviderContainer& c) -> QWidget* { return new DebugDiagnosticsPage(c); };
  f.windowsRuntimeCheckPage = [](platform::ProviderContainer& c) -> QWidget* { return new WindowsRuntimeCheckPage(c); };
  return f;
}

// The Ref is unused, so the set depends on no other provider.
const platform::Provider<PageFactories> pageFactoriesProvider{"pageFactoriesProvider",
                                                              [](platform::Ref&) { return appPageFactories(); }};

}  // namespace brisvale
