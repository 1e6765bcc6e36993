// The plans screens' widgets in the real window: a card tap moves the wizard on and opens the
// confirmation, going back returns to the plan step, a pending card ignores taps, and a shared
// plan's confirmation says commerce is off and stays.

#include <gtest/gtest.h>

#include "pages/page_factories.h"
#include "pages/plans/membership_page.h"
#include "pages/plans/order_confirmation_page.h"
#include "pages/plans/purchase_flow_page.h"
#include "keyboard.h"
#include "plans_test_support.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

class PlansPagesTest : public ::testing::Test {
 protected:
  void start(DedicatedLists lists) {
    data = std::make_unique<testing::PlansScreenData>(screen.container(), testing::sources(MembershipInfo::signedOut()),
                                                      testing::fixedStores(std::move(lists)));
    screen.start();
  }

  void push(QWidget* page) {
    screen.push(page);
    screen.scheduler().advanceBy(std::chrono::milliseconds(1));
    screen.settle();
  }

  PageFactories pages() { return screen.container().read(pageFactoriesProvider); }

  std::unique_ptr<testing::PlansScreenData> data;  // outlives the window that reads it
  testing::ScreenHarness screen{[] {
    testing::ScreenHarness::Options options;
    options.platformLocale = AppLocale(u"en"_s);
    return options;
  }()};
};

DedicatedLists sample() {
  DedicatedLists lists;
  lists.products = testing::sampleProducts();
  return lists;
}

TEST_F(PlansPagesTest, ACardTapOpensTheConfirmationAndBackReturnsToThePlans) {
  start(sample());
  auto* wizard = qobject_cast<PurchaseFlowPage*>(pages().purchaseFlowPage(
      screen.container(),
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"SG"_s, DedicatedRegionGroup::international)));
  push(wizard);
  EXPECT_EQ(wizard->view().body, PurchaseFlowBody::dedicatedPlans);
  EXPECT_FALSE(wizard->view().hint);  // the region card stands in for it
  EXPECT_EQ(testing::findAllByKey(*wizard, u"planCard.dedi_personal_domestic_1m").size(), 0);
  testing::click(testing::findByKey(*wizard, u"planCard.dedi_personal_overseas_3m"));
  screen.settle();
  auto* confirmation = qobject_cast<OrderConfirmationPage*>(screen.navigator().top());
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->actions().context().regionCode, u"SG"_s);

  testing::click(testing::findByKey<IconButton>(*confirmation, u"appBar.back"));
  screen.settle();
  ASSERT_EQ(screen.navigator().top(), wizard);
  EXPECT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectPlan);
  EXPECT_EQ(wizard->view().summary.size(), 3);  // the chosen product stays in the summary

  testing::click(testing::findByKey<IconButton>(*wizard, u"appBar.back"));  // region first: out
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
}

TEST_F(PlansPagesTest, EscapeStepsTheWizardBackBeforeItLeaves) {
  start(sample());
  auto* wizard = qobject_cast<PurchaseFlowPage*>(pages().purchaseFlowPage(
      screen.container(),
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, std::nullopt, DedicatedRegionGroup::international)));
  push(wizard);
  ASSERT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectPlan);
  ASSERT_TRUE(testing::tabTo(screen.window(), u"planCard.dedi_personal_overseas_3m"));
  testing::pressKey(screen.window(), Qt::Key_Return);
  screen.settle();
  ASSERT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectRegion);

  testing::pressKey(screen.window(), Qt::Key_Escape);
  screen.settle();
  ASSERT_EQ(screen.navigator().top(), wizard) << "the region step goes back to the plans, not out";
  EXPECT_EQ(wizard->actions().state().step, PurchaseFlowStep::selectPlan);

  testing::pressKey(screen.window(), Qt::Key_Escape);
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
}

TEST_F(PlansPagesTest, APendingCardIgnoresTapsAndASharedPlanIsNotOrdered) {
  DedicatedLists lists = sample();
  lists.orders = {DedicatedOrder::fromJson(
      platform::Json{{"order_id", 3}, {"product_code", "dedi_personal_overseas_1m"}, {"status", "pending_payment"}})};
  start(lists);
  auto* plans = qobject_cast<MembershipPage*>(pages().membershipPage(screen.container()));
  push(plans);
  ASSERT_EQ(plans->view().dedicatedPhase, AreaPhase::ready);
  const int depth = screen.navigator().depth();
  testing::click(testing::findByKey(*plans, u"planCard.dedi_personal_overseas_1m"));
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), depth);

  testing::click(testing::findByKey(*plans, u"planCard.public_1m"));
  screen.settle();
  auto* confirmation = qobject_cast<OrderConfirmationPage*>(screen.navigator().top());
  ASSERT_NE(confirmation, nullptr);
  testing::click(testing::findByKey(*confirmation, u"orderConfirmation.confirm"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"This purchase option is not available right now."_s);
  EXPECT_EQ(screen.navigator().top(), confirmation);
  EXPECT_EQ(testing::findByKey<ElidedLabel>(*confirmation, u"orderDetail.activation")->text(), u"—"_s);
  // Let the catalogue the confirmation asked for land before the window goes.
  screen.scheduler().advanceBy(std::chrono::seconds(1));
  screen.settle();
}

}  // namespace
}  // namespace brisvale
