// The orders screen in the real window against the backend simulator over HTTPS: signed out it
// shows the store's "未登录" with a retry; after signing in the retry shows the requests and
// lines; a pull on the list loads again; the requests' toggle shows all and collapses again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <memory>

#include "../../services/account_api_test_support.h"
#include "pages/page_factories.h"
#include "pages/plans/orders_page.h"
#include "platform/http/testing/gtest_support.h"
#include "providers/account_providers.h"
#include "screen_harness.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"
#include "widget_finder.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/scroll_body.h"
#include "widgets/status_cards.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the orders page in a harness window against a simulated backend. The constructor points
// the container at the simulator and at credentials kept in memory, then starts the window; open()
// pushes the page and waits until its first load is over. A test signs in by changing the shared
// credentials, so whether it does so before or after open() decides if that load succeeds. Clicks
// and wheel events then drive the page, and the checks read both its view data and its widgets.
class OrdersPageTest : public ::testing::Test {
 protected:
  OrdersPageTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    sim.addArea(std::make_unique<devstack::AccountArea>());
    // The simulator owns the area; this pointer lets a test change the stored orders and stays
    // valid as long as sim lives.
    store = &sim.addArea(std::make_unique<devstack::DedicatedStoreArea>());
    // The simulator accepts this token from the start, but the credentials do not hold it yet: a
    // test stays signed out until it calls signIn with the same string.
    sim.state().acceptToken(u"good-token"_s);
    // The container gets the address of the fixture's own token store, so a signIn made after the
    // window has started still reaches it.
    screen.container().overrideWithValue(authTokenStoreProvider, &credentials.tokens);
    screen.container().overrideWithValue(backendEndpointProvider,
                                         BackendEndpoint{sim.origin(), sim.clientConfiguration()});
    screen.start();
  }

  // Any phase other than loading ends the wait, a failed load included, so callers check the phase
  // themselves. A wait that runs out is recorded as a failure but still returns the page.
  OrdersPage* open() {
    auto* page =
        qobject_cast<OrdersPage*>(screen.container().read(pageFactoriesProvider).ordersPage(screen.container()));
    screen.push(page);
    EXPECT_TRUE(screen.settleUntil([page] { return page->view().phase != OrdersPhase::loading; }, u"the first load"_s));
    return page;
  }

  // A widget that does not exist counts as not shown, so an EXPECT_FALSE on this passes for a
  // missing widget as well as for a hidden one.
  bool shown(const QWidget& page, QStringView key) {
    QWidget* widget = testing::findByKey(page, key);
    return widget != nullptr && widget->isVisible();
  }

  // Members are destroyed in reverse order: the window goes first, then the credentials and last
  // the simulator it talks to.
  devstack::BackendSimulator sim;
  devstack::DedicatedStoreArea* store = nullptr;
  testing::MemoryCredentials credentials;
  // The options have to be complete when the harness is built, hence the lambda called in place.
  // The fixed English locale is what the expected button texts rely on.
  testing::ScreenHarness screen{[] {
    testing::ScreenHarness::Options options;
    options.platformLocale = AppLocale(u"en"_s);
    return options;
  }()};
};

TEST_F(OrdersPageTest, SignedOutShowsTheErrorAndRetryLoadsAfterSigningIn) {
  OrdersPage* page = open();
  ASSERT_EQ(page->view().phase, OrdersPhase::failed);
  auto* retry = testing::findByKey<RetryCard>(*page, u"orders.retry");
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(retry->isVisible());
  // The message stays Chinese in an English window, while the button's label below follows the
  // locale.
  EXPECT_EQ(retry->message(), u"未登录"_s);
  EXPECT_EQ(testing::shownText(retry->retryButton()), u"Retry"_s);
  EXPECT_FALSE(shown(*page, u"orders.panel"));

  credentials.signIn(u"good-token"_s);
  testing::click(&retry->retryButton());
  ASSERT_TRUE(screen.settleUntil([page] { return page->view().phase == OrdersPhase::ready; }, u"the orders"_s));
  // The card found before the retry is read again here, so the page has to hide it and not delete
  // it.
  EXPECT_FALSE(retry->isVisible());
  EXPECT_TRUE(shown(*page, u"orders.panel"));
  EXPECT_TRUE(shown(*page, u"orders.requests"));
  EXPECT_TRUE(shown(*page, u"orders.lines"));
  EXPECT_FALSE(shown(*page, u"orders.membership"));
  EXPECT_FALSE(shown(*page, u"orders.empty"));
}

TEST_F(OrdersPageTest, PullingTheListDownLoadsAgain) {
  OrdersPage* page = open();
  ASSERT_EQ(page->view().phase, OrdersPhase::failed);
  credentials.signIn(u"good-token"_s);
  // Taken after the first load has ended, so the difference checked at the end comes from the pull
  // alone.
  const int loads = sim.hits(QString::fromLatin1(devstack::DedicatedStoreArea::kOrders));
  auto* body = page->findChild<ScrollBody*>();
  ASSERT_NE(body, nullptr);
  // An angle delta of +240 is two wheel notches of 120 upwards; with the list already at its top
  // this counts as pulling it down.
  QWheelEvent pull(QPointF(10, 10), body->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 240),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(body->viewport(), &pull);
  // sendEvent delivers the event before it returns, so the refresh must already be running here,
  // before anything has settled.
  EXPECT_TRUE(page->pull().isRefreshing());
  ASSERT_TRUE(screen.settleUntil([&] { return !page->pull().isRefreshing(); }, u"the pull's load to end"_s));
  EXPECT_EQ(sim.hits(QString::fromLatin1(devstack::DedicatedStoreArea::kOrders)), loads + 1);
  EXPECT_EQ(page->view().phase, OrdersPhase::ready);
  EXPECT_TRUE(shown(*page, u"orders.panel"));
}

TEST_F(OrdersPageTest, TheRequestsToggleShowsAllAndCollapsesAgain) {
  credentials.signIn(u"good-token"_s);
  auto& account = store->account(QString());
  for (int day = 1; day <= 2; ++day) {
    // Both requests must be stored before open() starts the load. They get the ids 2001 and 2002
    // and the dates 21 and 22 June, so 2002 is the newer one and is expected first.
    account.orders.append(
        platform::Json{{"order_id", 2000 + day},
                       {"product_code", "dedi_personal_overseas_1m"},
                       {"status", "pending_payment"},
                       {"price_cents", 2999},
                       {"dedicated_type", "personal"},
                       {"created_at", QStringLiteral("2026-06-%1T08:00:00Z").arg(20 + day).toStdString()}});
  }
  OrdersPage* page = open();
  ASSERT_EQ(page->view().phase, OrdersPhase::ready);
  // Counts visible matches only; the expected 1 fails both when the newest card is hidden and when
  // it is shown twice.
  const auto visibleCards = [&] {
    int count = 0;
    for (QWidget* card : testing::findAllByKey(*page, u"orderRequest.2002")) count += card->isVisible() ? 1 : 0;
    return count;
  };
  auto* toggle = testing::findByKey<VariantButton>(*page, u"orders.requests.toggle");
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->isVisible());
  EXPECT_EQ(testing::shownText(*toggle), u"Show more"_s);
  // value(0) gives an empty section when there is none, so the size check fails cleanly instead of
  // reading out of range.
  const QList<OrderCardView> collapsed = page->view().panel.sections.value(0).cards;
  ASSERT_EQ(collapsed.size(), 2);
  EXPECT_EQ(collapsed[0].orderId, 2002);
  EXPECT_EQ(collapsed[0].note, u"Review required"_s);
  EXPECT_EQ(visibleCards(), 1);

  testing::click(toggle);
  screen.settle();
  EXPECT_EQ(testing::shownText(*toggle), u"Show less"_s);
  // The two requests added above make three with the one the store already has; collapsed, the
  // list keeps two.
  EXPECT_EQ(page->view().panel.sections.value(0).cards.size(), 3);
  testing::click(toggle);
  screen.settle();
  EXPECT_EQ(page->view().panel.sections.value(0).cards.size(), 2);
}

}  // namespace
}  // namespace brisvale
