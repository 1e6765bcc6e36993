/*
 * Checks that the page factories read from the provider container build the application's own
 * screens, and that a test can put its own factory in their place. Each test starts a
 * ScreenHarness, reads the factories from its container and passes that same container to every
 * factory it calls. Three tests compare the results with concrete page classes or object names,
 * one walks a table of named calls and applies the same generic checks to each page, and the last
 * overrides the provider. Provider overrides are made before the harness starts.
 */
#include "app/app_page_factories.h"

#include "pages/account/account_deletion_page.h"
#include "pages/account/account_hub_page.h"
#include "pages/account/account_hub_sources.h"
#include "pages/account/account_security_page.h"
#include "pages/account/device_management_page.h"
#include "pages/account/email_code_pages.h"
#include "pages/account/invite_page.h"
#include "providers/account_providers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "models/commerce_models.h"
#include "pages/diagnostics/debug_diagnostics_page.h"
#include "pages/diagnostics/help_diagnostics_page.h"
#include "pages/diagnostics/windows_runtime_check_page.h"
#include "pages/locations/locations_page.h"
#include "pages/plans/membership_page.h"
#include "pages/plans/order_confirmation_page.h"
#include "pages/plans/orders_page.h"
#include "pages/plans/purchase_flow_page.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using testing::ScreenHarness;

// Covers the diagnostics and locations pages. The returned raw pointers go straight into
// unique_ptrs declared after the harness, so the pages are destroyed before the container they
// were built with, locals being destroyed in reverse order.
TEST(PageFactoriesTest, TheBuiltPagesAreTheRealScreens) {
  ScreenHarness screen;
  screen.start();
  const PageFactories factories = screen.container().read(pageFactoriesProvider);
  const std::unique_ptr<QWidget> help(factories.helpDiagnosticsPage(screen.container()));
  const std::unique_ptr<QWidget> details(factories.debugDiagnosticsPage(screen.container()));
  const std::unique_ptr<QWidget> selfCheck(factories.windowsRuntimeCheckPage(screen.container()));
  // The locations page takes its node state as an argument; an empty load result is enough to
  // build it.
  const std::unique_ptr<QWidget> locations(
      factories.locationsPage(screen.container(), LocationsPageArgs{NodesLoadState(NodesLoadResult{}, false)}));
  // qobject_cast gives null for a null pointer as well as for another class, so each check covers
  // both a factory that returned nothing and one that returned the wrong page.
  EXPECT_NE(qobject_cast<HelpDiagnosticsPage*>(help.get()), nullptr);
  EXPECT_NE(qobject_cast<DebugDiagnosticsPage*>(details.get()), nullptr);
  EXPECT_NE(qobject_cast<WindowsRuntimeCheckPage*>(selfCheck.get()), nullptr);
  EXPECT_NE(qobject_cast<LocationsPage*>(locations.get()), nullptr);
}

// Covers the purchase screens, built from the least data they accept here: a personal product with
// no further choice, an empty purchase context and no order. Only the page types are checked, not
// what they show.
TEST(PageFactoriesTest, ThePlansScreensAreTheRealScreens) {
  ScreenHarness screen;
  screen.start();
  const PageFactories factories = screen.container().read(pageFactoriesProvider);
  const std::unique_ptr<QWidget> plans(factories.membershipPage(screen.container()));
  const std::unique_ptr<QWidget> wizard(factories.purchaseFlowPage(
      screen.container(), PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, std::nullopt, std::nullopt)));
  const std::unique_ptr<QWidget> confirmation(
      factories.orderConfirmationPage(screen.container(), PurchaseFlowContext{}, {}));
  EXPECT_NE(qobject_cast<MembershipPage*>(plans.get()), nullptr);
  EXPECT_NE(qobject_cast<PurchaseFlowPage*>(wizard.get()), nullptr);
  EXPECT_NE(qobject_cast<OrderConfirmationPage*>(confirmation.get()), nullptr);
  const std::unique_ptr<QWidget> orders(factories.ordersPage(screen.container()));
  EXPECT_NE(qobject_cast<OrdersPage*>(orders.get()), nullptr);
  // Settles the harness while the four pages still exist, so work they began on construction runs
  // against live widgets and not after their destruction at the end of the test.
  screen.settle();
}

TEST(PageFactoriesTest, TheAccountPagesAreTheRealScreens) {
  ScreenHarness screen;
  // The device identifier is fixed before start, so pages that read it get a known value and not
  // one of the machine running the test.
  screen.container().overrideWithValue(currentDeviceIdProvider, QStringLiteral("test-device"));
  // The hub's account values fixed: nothing it follows waits on a backend.
  screen.container().overrideWithValue(accountHubSourcesProvider, AccountHubInputs{});
  screen.start();
  const PageFactories factories = screen.container().read(pageFactoriesProvider);
  const std::unique_ptr<QWidget> security(factories.accountSecurityPage(screen.container()));
  const std::unique_ptr<QWidget> devices(factories.deviceManagementPage(screen.container()));
  const std::unique_ptr<QWidget> deletion(factories.accountDeletionPage(screen.container()));
  const std::unique_ptr<QWidget> invitations(factories.invitePage(screen.container()));
  const std::unique_ptr<QWidget> hub(factories.accountPage(screen.container()));
  EXPECT_NE(qobject_cast<AccountPage*>(hub.get()), nullptr);
  EXPECT_NE(qobject_cast<AccountSecurityPage*>(security.get()), nullptr);
  EXPECT_NE(qobject_cast<DeviceManagementPage*>(devices.get()), nullptr);
  EXPECT_NE(qobject_cast<AccountDeletionPage*>(deletion.get()), nullptr);
  EXPECT_NE(qobject_cast<InvitePage*>(invitations.get()), nullptr);
  // The sign-up and password-reset steps take the address and a number from the caller, so no
  // earlier step has to run before the later page can be built.
  const std::unique_ptr<QWidget> registration(factories.registerEmailPage(screen.container()));
  const std::unique_ptr<QWidget> verification(
      factories.registerVerifyPage(screen.container(), QStringLiteral("a@b.example"), 60));
  const std::unique_ptr<QWidget> forgot(factories.forgotPasswordPage(screen.container()));
  const std::unique_ptr<QWidget> reset(
      factories.resetPasswordPage(screen.container(), QStringLiteral("a@b.example"), 0));
  EXPECT_NE(qobject_cast<EmailStepPage*>(registration.get()), nullptr);
  EXPECT_NE(qobject_cast<CodeStepPage*>(verification.get()), nullptr);
  // These two are told apart by object name and not by class, so renaming either page object
  // breaks this test. The pointers are dereferenced unchecked: a factory returning null would
  // crash here and not merely fail.
  EXPECT_EQ(forgot->objectName(), QStringLiteral("forgotPasswordPage"));
  EXPECT_EQ(reset->objectName(), QStringLiteral("resetPasswordPage"));
}

// Every factory a screen uses, each with arguments of its page.
std::vector<std::pair<const char*, std::function<QWidget*(const PageFactories&, platform::ProviderContainer&)>>>
everyPage() {
  using F = const PageFactories&;
  using C = platform::ProviderContainer&;
  // Captured by value in the table's lambdas, since they are called after this function has
  // returned and its locals are gone.
  const QString email = QStringLiteral("a@b.example");
  // The name beside each call is only the label printed when a check fails. Nothing ties the table
  // to the fields of PageFactories, so a factory added there is tested only once a row is added
  // here.
  return {
      {"loginPage", [](F f, C c) { return f.loginPage(c); }},
      {"registerEmailPage", [](F f, C c) { return f.registerEmailPage(c); }},
      {"registerVerifyPage", [email](F f, C c) { return f.registerVerifyPage(c, email, 60); }},
      {"forgotPasswordPage", [](F f, C c) { return f.forgotPasswordPage(c); }},
      {"resetPasswordPage", [email](F f, C c) { return f.resetPasswordPage(c, email, 0); }},
      {"accountPage", [](F f, C c) { return f.accountPage(c); }},
      {"accountSecurityPage", [](F f, C c) { return f.accountSecurityPage(c); }},
      {"deviceManagementPage", [](F f, C c) { return f.deviceManagementPage(c); }},
      {"accountDeletionPage", [](F f, C c) { return f.accountDeletionPage(c); }},
      {"invitePage", [](F f, C c) { return f.invitePage(c); }},
      {"locationsPage",
       [](F f, C c) { return f.locationsPage(c, LocationsPageArgs{NodesLoadState(NodesLoadResult{}, false)}); }},
      {"membershipPage", [](F f, C c) { return f.membershipPage(c); }},
      {"purchaseFlowPage",
       [](F f, C c) {
         return f.purchaseFlowPage(
             c, PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, std::nullopt, std::nullopt));
       }},
      {"orderConfirmationPage", [](F f, C c) { return f.orderConfirmationPage(c, PurchaseFlowContext{}, {}); }},
      {"ordersPage", [](F f, C c) { return f.ordersPage(c); }},
      {"paymentPage", [](F f, C c) { return f.paymentPage(c, CommerceOrder{}, false, std::nullopt); }},
      {"helpCenterPage", [](F f, C c) { return f.helpCenterPage(c); }},
      {"announcementsPage", [](F f, C c) { return f.announcementsPage(c); }},
      {"supportTicketsPage", [](F f, C c) { return f.supportTicketsPage(c); }},
      {"submitTicketPage", [](F f, C c) { return f.submitTicketPage(c, nullptr); }},
      {"ticketDetailPage", [](F f, C c) { return f.ticketDetailPage(c, 7); }},
      {"aboutPage", [](F f, C c) { return f.aboutPage(c); }},
      {"helpDiagnosticsPage", [](F f, C c) { return f.helpDiagnosticsPage(c); }},
      {"debugDiagnosticsPage", [](F f, C c) { return f.debugDiagnosticsPage(c); }},
      {"windowsRuntimeCheckPage", [](F f, C c) { return f.windowsRuntimeCheckPage(c); }},
  };
}

// Applies one set of checks to each row of the table, without knowing the page classes. A factory
// that returns a bare placeholder widget fails on its type, its missing name or its lack of
// children.
TEST(PageFactoriesTest, EveryFactoryMakesARealPage) {
  ScreenHarness screen;
  screen.container().overrideWithValue(currentDeviceIdProvider, QStringLiteral("test-device"));
  // The hub's account values fixed: nothing it follows waits on a backend.
  screen.container().overrideWithValue(accountHubSourcesProvider, AccountHubInputs{});
  screen.start();
  const PageFactories factories = screen.container().read(pageFactoriesProvider);
  for (const auto& [name, make] : everyPage()) {
    // Each page lives for one turn of the loop, so it is destroyed before the next one is built
    // and no two of them exist together.
    const std::unique_ptr<QWidget> page(make(factories, screen.container()));
    // Fatal, unlike the checks below, because they dereference the page. It ends the whole test,
    // so the rows after a null page are not tried.
    ASSERT_NE(page, nullptr) << name;
    // A class without Q_OBJECT reports its base's meta-object, so a direct QWidget subclass
    // lacking the macro fails here just as a plain QWidget does.
    EXPECT_NE(page->metaObject(), &QWidget::staticMetaObject) << name;
    EXPECT_FALSE(page->objectName().isEmpty()) << name;
    // The search is recursive by default and counts widgets only; a page made of layouts or plain
    // QObjects alone would count as empty.
    EXPECT_FALSE(page->findChildren<QWidget*>().isEmpty()) << name;
  }
  screen.settle();
}

// Shows the way other tests can swap a screen: copy the real set, replace one entry and override
// the provider with the result before the harness starts.
TEST(PageFactoriesTest, TestsReplaceTheFactoriesThroughTheContainer) {
  ScreenHarness screen;
  // Starting from the real set keeps the other entries callable; a default-constructed set might
  // leave them empty.
  PageFactories fakes = appPageFactories();
  int made = 0;
  // The counter is captured by reference, so it must outlive the calls; it proves that the
  // replacement ran, and ran once.
  fakes.loginPage = [&made](platform::ProviderContainer&) {
    ++made;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("fakeLogin"));
    return page;
  };
  screen.container().overrideWithValue(pageFactoriesProvider, fakes);
  screen.start();
  QWidget* page = screen.container().read(pageFactoriesProvider).loginPage(screen.container());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(page->objectName(), QStringLiteral("fakeLogin"));
  // The page has no parent, so nothing else frees it. The checks above are non-fatal, so this line
  // is reached even when they fail.
  delete page;
}

}  // namespace
}  // namespace brisvale
