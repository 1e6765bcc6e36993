// The plans screens' widgets in the real window: a card tap moves the wizard on and opens the
// confirmation, going back returns to the plan step, a pending card ignores taps, a shared
// plan's confirmation says commerce is off and stays, and a request submitted through the
// wizard (against the backend simulator's store) shows as pending on the plans screen.

#include <QAccessible>

#include <gtest/gtest.h>

#include "../../services/account_api_test_support.h"
#include "keyboard.h"
#include "pages/page_factories.h"
#include "pages/plans/dedicated_scoped_region_panel.h"
#include "pages/plans/membership_page.h"
#include "pages/plans/order_confirmation_page.h"
#include "pages/plans/purchase_flow_page.h"
#include "plans_test_support.h"
#include "screen_harness.h"
#include "services/backend_client_options.h"
#include "services/dedicated_store_api_service.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/fit_text_label.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/status_pill.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Walks the membership page, the purchase wizard and the order confirmation in a harness window.
// start() puts fixed lists behind the pages and opens the window, push() shows a page and lets it
// load, and tests reach the pages that follow through the navigator's top. The last test skips
// start() and builds a store that talks to a simulated backend. The window is declared last and so
// destroyed first, before the data, credentials and backend its pages use.
class PlansPagesTest : public ::testing::Test {
 protected:
  // The data is created before the window starts, so that the pages find the fixed stores from
  // their first read.
  void start(DedicatedLists lists) {
    data = std::make_unique<testing::PlansScreenData>(screen.container(), testing::sources(MembershipInfo::signedOut()),
                                                      testing::fixedStores(std::move(lists)));
    screen.start();
  }

  // The small step of scheduler time lets the work that comes with the push run; only then is the
  // page settled enough for a test to look at it.
  void push(QWidget* page) {
    screen.push(page);
    screen.scheduler().advanceBy(std::chrono::milliseconds(1));
    screen.settle();
  }

  PageFactories pages() { return screen.container().read(pageFactoriesProvider); }

  // The store's backend, when a test has one; outlives the stores of the window.
  std::unique_ptr<devstack::BackendSimulator> sim;
  // Set only by the test with a backend. The store factory there reads it whenever it is called,
  // so it must exist as long as the window does.
  std::unique_ptr<testing::MemoryCredentials> credentials;
  std::unique_ptr<testing::PlansScreenData> data;  // outlives the window that reads it
  // English is fixed because tests compare visible texts such as "3 months".
  testing::ScreenHarness screen{[] {
    testing::ScreenHarness::Options options;
    options.platformLocale = AppLocale(u"en"_s);
    return options;
  }()};
};

// Without orders no card is pending; a test that needs a pending one adds its own order.
DedicatedLists sample() {
  DedicatedLists lists;
  lists.products = testing::sampleProducts();
  return lists;
}

TEST_F(PlansPagesTest, ACardTapOpensTheConfirmationAndBackReturnsToThePlans) {
  start(sample());
  // The region SG is given in advance, so a tap on a plan leads straight to the confirmation.
  // Without a region the same tap leads to the wizard's region step, as the later tests show.
  auto* wizard = qobject_cast<PurchaseFlowPage*>(pages().purchaseFlowPage(
      screen.container(),
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"SG"_s, DedicatedRegionGroup::international)));
  push(wizard);
  EXPECT_EQ(wizard->view().body, PurchaseFlowBody::dedicatedPlans);
  EXPECT_FALSE(wizard->view().hint);  // the region card stands in for it
  // The region group is international, so the domestic product must not have a card at all, not
  // even a hidden one.
  EXPECT_EQ(testing::findAllByKey(*wizard, u"planCard.dedi_personal_domestic_1m").size(), 0);
  testing::click(testing::findByKey(*wizard, u"planCard.dedi_personal_overseas_3m"));
  screen.settle();
  auto* confirmation = qobject_cast<OrderConfirmationPage*>(screen.navigator().top());
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->actions().context().regionCode, u"SG"_s);

  testing::click(testing::findByKey<IconButton>(*confirmation, u"appBar.back"));
  screen.settle();
  // Comparing pointers shows that the same wizard is back, with its state kept, and not a new one.
  ASSERT_EQ(screen.navigator().top(), wizard);
  EXPECT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectPlan);
  EXPECT_EQ(wizard->view().summary.size(), 3);  // the chosen product stays in the summary

  testing::click(testing::findByKey<IconButton>(*wizard, u"appBar.back"));  // region first: out
  screen.settle();
  // Only the screen under the wizard is left.
  EXPECT_EQ(screen.navigator().depth(), 1);
}

TEST_F(PlansPagesTest, AtTheNarrowWidthAShortTitleKeepsOneLineBesideItsBadge) {
  start(sample());
  auto* plans = qobject_cast<MembershipPage*>(pages().membershipPage(screen.container()));
  push(plans);
  // Resizing after the push makes the cards lay themselves out again, as when a user narrows an
  // open window.
  screen.resize(QSize(420, 760));
  int badged = 0;
  for (ElidedLabel* title : plans->findChildren<ElidedLabel*>(u"planCard.title"_s)) {
    // isVisibleTo leaves out titles that are hidden within the page. The exact text picks the
    // short title this rule is about.
    if (!title->isVisibleTo(plans) || title->text() != u"3 months"_s) continue;
    ++badged;
    // Compares the lines as displayed and not the label's full text, so a wrapped or shortened
    // title fails.
    EXPECT_EQ(title->displayedLines().lines, QStringList{u"3 months"_s});
  }
  // Without this count the test would pass if no title matched and the loop checked nothing.
  EXPECT_GE(badged, 1);
}

// A card reads its texts in the order it shows them: the feature lines after the price and
// before the activation tag.
TEST_F(PlansPagesTest, ReadersHearAPlanCardInTheOrderItShows) {
  start(sample());
  auto* wizard = qobject_cast<PurchaseFlowPage*>(pages().purchaseFlowPage(
      screen.container(),
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"SG"_s, DedicatedRegionGroup::international)));
  push(wizard);
  QWidget* card = testing::findByKey(*wizard, u"planCard.dedi_personal_overseas_3m");
  ASSERT_NE(card, nullptr);
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(card);
  ASSERT_NE(node, nullptr);
  // The description holds one text per line, so a text's index in this list is its place in the
  // reading order.
  const QStringList read = node->text(QAccessible::Description).split(u'\n');
  // A missing text gives -1, which fails the check that the tag comes last and, for a feature
  // line, the check that it follows the price.
  const auto at = [&](const QString& text) { return read.indexOf(text); };
  const auto* price = card->findChild<FitTextLabel*>(u"planCard.price"_s);
  const auto* tag = card->findChild<StatusPill*>(u"planCard.activation"_s);
  const QList<ElidedLabel*> features = card->findChildren<ElidedLabel*>(u"planCard.feature"_s);
  // Guards the pointers used below and makes sure the loop over the features has something to
  // check.
  ASSERT_TRUE(price && tag && !features.isEmpty());
  EXPECT_EQ(at(tag->label()), read.size() - 1) << read.join(u" | ").toStdString();
  for (const ElidedLabel* feature : features) {
    EXPECT_GT(at(feature->text()), at(price->text())) << read.join(u" | ").toStdString();
  }
}

TEST_F(PlansPagesTest, TheRegionStepShownAgainStartsAfresh) {
  start(sample());
  // With no region given, the wizard shows the plans first and asks for the region after a product
  // is chosen.
  auto* wizard = qobject_cast<PurchaseFlowPage*>(pages().purchaseFlowPage(
      screen.container(),
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, std::nullopt, DedicatedRegionGroup::international)));
  push(wizard);
  ASSERT_EQ(wizard->view().body, PurchaseFlowBody::dedicatedPlans);
  testing::click(testing::findByKey(*wizard, u"planCard.dedi_personal_overseas_1m"));
  screen.settle();
  ASSERT_EQ(wizard->view().body, PurchaseFlowBody::regionPanel);
  ASSERT_NE(wizard->regionPanel(), nullptr);
  EXPECT_EQ(wizard->regionPanel()->activeScope(), DedicatedRegionGroup::international);
  // Moves the panel away from its starting scope; otherwise the last check could not tell a fresh
  // start from a kept choice.
  testing::click(testing::findByKey(*wizard->regionPanel(), u"loc-scope-domestic"));
  screen.settle();
  ASSERT_EQ(wizard->regionPanel()->activeScope(), DedicatedRegionGroup::domestic);

  // Back to the plans, another product, and the region step again: as on its first showing.
  testing::click(testing::findByKey<IconButton>(*wizard, u"appBar.back"));
  screen.settle();
  ASSERT_EQ(wizard->view().body, PurchaseFlowBody::dedicatedPlans);
  testing::click(testing::findByKey(*wizard, u"planCard.dedi_personal_overseas_3m"));
  screen.settle();
  ASSERT_EQ(wizard->view().body, PurchaseFlowBody::regionPanel);
  // The panel is fetched from the wizard again instead of being kept in a variable, so the check
  // holds whether the wizard reuses the panel or builds a new one.
  EXPECT_EQ(wizard->regionPanel()->activeScope(), DedicatedRegionGroup::international);
  // Lets timers that are still waiting run while the window exists.
  screen.scheduler().advanceBy(std::chrono::seconds(1));
  screen.settle();
}

TEST_F(PlansPagesTest, EscapeStepsTheWizardBackBeforeItLeaves) {
  start(sample());
  auto* wizard = qobject_cast<PurchaseFlowPage*>(pages().purchaseFlowPage(
      screen.container(),
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, std::nullopt, DedicatedRegionGroup::international)));
  push(wizard);
  ASSERT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectPlan);
  // The card is reached with Tab and activated with Return, so the test also shows that the wizard
  // can be moved on without a mouse.
  ASSERT_TRUE(testing::tabTo(screen.window(), u"planCard.dedi_personal_overseas_3m"));
  testing::pressKey(screen.window(), Qt::Key_Return);
  screen.settle();
  ASSERT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectRegion);

  testing::pressKey(screen.window(), Qt::Key_Escape);
  screen.settle();
  ASSERT_EQ(screen.navigator().top(), wizard) << "the region step goes back to the plans, not out";
  EXPECT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectPlan);

  // On the plan step there is nothing to go back to within the wizard, so the second Escape closes
  // it.
  testing::pressKey(screen.window(), Qt::Key_Escape);
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
}

TEST_F(PlansPagesTest, APendingCardIgnoresTapsAndASharedPlanIsNotOrdered) {
  DedicatedLists lists = sample();
  // The order's product code ties it to the card, and its pending_payment status is what makes
  // that card pending.
  lists.orders = {DedicatedOrder::fromJson(
      platform::Json{{"order_id", 3}, {"product_code", "dedi_personal_overseas_1m"}, {"status", "pending_payment"}})};
  start(lists);
  auto* plans = qobject_cast<MembershipPage*>(pages().membershipPage(screen.container()));
  push(plans);
  // Checked first, so that a tap without effect is due to the pending order and not to lists that
  // are still loading.
  ASSERT_EQ(plans->view().dedicatedPhase, AreaPhase::ready);
  // The tap must neither open a page nor close one, so the depth is compared with its value from
  // before.
  const int depth = screen.navigator().depth();
  testing::click(testing::findByKey(*plans, u"planCard.dedi_personal_overseas_1m"));
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), depth);

  // A shared plan needs no region, so its card opens the confirmation directly, without the
  // wizard.
  testing::click(testing::findByKey(*plans, u"planCard.public_1m"));
  screen.settle();
  auto* confirmation = qobject_cast<OrderConfirmationPage*>(screen.navigator().top());
  ASSERT_NE(confirmation, nullptr);
  testing::click(testing::findByKey(*confirmation, u"orderConfirmation.confirm"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"This purchase option is not available right now."_s);
  EXPECT_EQ(screen.navigator().top(), confirmation);
  // A shared plan has no activation to describe, so the row shows a dash.
  EXPECT_EQ(testing::findByKey<ElidedLabel>(*confirmation, u"orderDetail.activation")->text(), u"—"_s);
  // Let the catalogue the confirmation asked for land before the window goes.
  screen.scheduler().advanceBy(std::chrono::seconds(1));
  screen.settle();
}

TEST_F(PlansPagesTest, ARequestSubmittedThroughTheWizardShowsPendingOnThePlans) {
  sim = std::make_unique<devstack::BackendSimulator>();
  sim->addArea(std::make_unique<devstack::DedicatedStoreArea>());
  sim->state().acceptToken(u"store-token"_s);
  credentials = std::make_unique<testing::MemoryCredentials>();
  // The token is saved before the window starts, so the first request for the lists is already
  // signed in. It must equal the one the simulator accepts.
  screen.scheduler().run(credentials->tokens.saveToken(u"store-token"_s));
  // A new store is made at each call, but all of them talk to the one simulator, whose hit counts
  // therefore cover every page.
  data = std::make_unique<testing::PlansScreenData>(
      screen.container(), testing::sources(MembershipInfo::signedOut()), [this]() -> std::unique_ptr<PlansStore> {
        return std::make_unique<DedicatedPlansStore>(std::make_unique<DedicatedStoreApiService>(
            credentials->tokens, backendClientOptions(sim->origin(), sim->clientConfiguration())));
      });
  screen.start();
  auto* plans = qobject_cast<MembershipPage*>(pages().membershipPage(screen.container()));
  push(plans);
  const QString code = u"dedi_personal_overseas_3m"_s;
  // Looks the card up anew at each call and returns a copy, because the view changes as the lists
  // load. The result is empty while the product has no card.
  const auto card = [&] {
    for (const ProductSectionView& section : plans->view().dedicated) {
      for (const ProductMatrixCardModel& model : section.cards) {
        if (model.key == u"planCard."_s + code) return std::optional<ProductMatrixCardModel>(model);
      }
    }
    return std::optional<ProductMatrixCardModel>();
  };
  // Replies come from a server and not from the scheduler, so the test waits for the phase instead
  // of advancing time by a fixed amount.
  ASSERT_TRUE(screen.settleUntil([&] { return plans->view().dedicatedPhase == AreaPhase::ready; }, u"the plans"_s));
  ASSERT_TRUE(card());
  EXPECT_FALSE(card()->pending);

  testing::click(testing::findByKey(*plans, u"planCard."_s + code));
  screen.settle();
  auto* wizard = qobject_cast<PurchaseFlowPage*>(screen.navigator().top());
  ASSERT_NE(wizard, nullptr);
  // The condition also does work: each check moves the scheduler's time on, so timers and server
  // replies can both make progress during the wait.
  ASSERT_TRUE(screen.settleUntil(
      [&] {
        screen.scheduler().advanceBy(std::chrono::milliseconds(1));  // the push, the catalogue's cache
        return !testing::findAllByKey(*wizard, u"dedicatedRegion.vultr-sg-1").isEmpty();
      },
      u"the wizard's regions"_s));
  testing::click(testing::findByKey(*wizard, u"dedicatedRegion.vultr-sg-1"));
  // Filled in by the condition below; once the wait has succeeded it is not null.
  OrderConfirmationPage* confirmation = nullptr;
  // The wizard's own load (its orders among its lists) ends too: the count below is taken with
  // no list request in flight.
  ASSERT_TRUE(screen.settleUntil(
      [&] {
        screen.scheduler().advanceBy(std::chrono::milliseconds(20));  // the frame the confirmation waits for
        confirmation = qobject_cast<OrderConfirmationPage*>(screen.navigator().top());
        return confirmation != nullptr && !wizard->actions().state().loading;
      },
      u"the confirmation over the loaded wizard"_s));
  // The starting point for the reload check at the end: after the submission exactly one more
  // request for the orders may follow.
  const int listed = sim->hits(QString::fromLatin1(devstack::DedicatedStoreArea::kOrders));
  screen.scheduler().advanceBy(std::chrono::milliseconds(500));  // the page has come in
  screen.settle();
  testing::click(testing::findByKey(*confirmation, u"orderConfirmation.confirm"));

  // Back on the plans screen, which loads its lists once more and shows the new request.
  ASSERT_TRUE(screen.settleUntil(
      [&] {
        screen.scheduler().advanceBy(std::chrono::milliseconds(1));  // the pages going
        // All three must hold at once: both pages above are gone, the card exists, and it is
        // pending. The order matters, since card() may be empty before the last part reads it.
        return screen.navigator().top() == plans && card() && card()->pending;
      },
      u"the plans with the request pending"_s));
  // Exactly one, so a confirmation that sent the request twice would fail here.
  EXPECT_EQ(sim->hits(QString::fromLatin1(devstack::DedicatedStoreArea::kOrderCreate)), 1);
  // Fails when the plans screen does not reload after the submission, and also when it reloads
  // twice.
  EXPECT_EQ(sim->hits(QString::fromLatin1(devstack::DedicatedStoreArea::kOrders)), listed + 1);
  EXPECT_EQ(plans->view().dedicatedPhase, AreaPhase::ready);
  screen.scheduler().advanceBy(std::chrono::seconds(5));  // the snack bar and catalogue timers end
  screen.settle();
}

}  // namespace
}  // namespace brisvale
