// The purchase wizard's state machine, flow by flow: its load from the backend simulator's
// store over real HTTPS, each choice, the confirmation (a fake whose answer the test holds),
// the back action and the region rule of a scoped product.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "../../services/account_api_test_support.h"
#include "completer.h"
#include "pages/plans/purchase_flow_actions.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/async/wait_for.h"
#include "platform/http/testing/gtest_support.h"
#include "qt_printers.h"
#include "screen_wait.h"
#include "services/backend_client_options.h"
#include "services/dedicated_store_api_service.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"

namespace brisvale {
namespace {

using devstack::DedicatedStoreArea;
using platform::waitForTask;
using testing::Completer;
using namespace Qt::Literals::StringLiterals;

// The simulator accepts this token and the client signs in with it, so both sides must use the
// same value.
const QString kToken = u"store-token"_s;

// Runs the event loop until the condition holds (the requests are real I/O).
::testing::AssertionResult waitUntil(const std::function<bool()>& condition, const QString& what) {
  return testing::waitFor(condition, what, std::chrono::seconds(10));
}

// One opened confirmation: what it was given and the answer the test gives it.
struct OpenedConfirmation {
  // The wizard's wait for the confirmation ends only when the test completes `answer`: true for an
  // order placed, std::nullopt for leaving without one.
  PurchaseFlowContext context;
  QList<DedicatedTeam> teams;
  QList<DedicatedOrder> orders;
  Completer<PurchaseRouteResult> answer;
};

// Runs the real wizard logic and the real store client against the simulator, and replaces the
// screen around them with recorders. Tests drive the flow by hand: start(), wait with loaded(),
// make choices, call nextFrame() to open the confirmation, then complete its answer.
class PurchaseFlowActionsTest : public ::testing::Test {
 protected:
  PurchaseFlowActionsTest() {
    // A request the simulator does not expect fails the test, even if the wizard itself would hide
    // the error.
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    sim.state().acceptToken(kToken);
    credentials.signIn(kToken);
  }

  // The wizard is already started when it is returned, so its load may be under way. The seams
  // capture this fixture, so the returned object must not outlive it; tests keep it as a local
  // variable.
  std::unique_ptr<PurchaseFlowActions> start(PurchaseFlowArgs args) {
    PurchaseFlowActions::Seams seams;
    // The guard reads `shown` each time it is asked, so a test can close the screen after the load
    // has begun.
    seams.screen.shownGuard = [this] { return std::function<bool()>([this] { return shown; }); };
    seams.screen.changed = [] {};
    seams.screen.showSnackBar = [](const QString&) {};
    seams.screen.localizations = [] { return std::make_shared<AppLocalizationsEn>(); };
    // Each store gets its own service, but all use the fixture's tokens, so signing out affects
    // stores made later too.
    seams.makeStore = [this]() -> std::unique_ptr<PlansStore> {
      return std::make_unique<DedicatedPlansStore>(std::make_unique<DedicatedStoreApiService>(
          credentials.tokens, backendClientOptions(sim.origin(), sim.clientConfiguration())));
    };
    seams.openConfirmation = [this](QList<DedicatedOrder> orders, PurchaseFlowContext context,
                                    QList<DedicatedTeam> teams) {
      // Held by pointer so that an entry keeps its address when the vector grows, since the wizard
      // may still be waiting for its answer.
      opened.push_back(std::make_unique<OpenedConfirmation>());
      opened.back()->context = std::move(context);
      opened.back()->teams = std::move(teams);
      opened.back()->orders = std::move(orders);
      return opened.back()->answer.task();
    };
    // The flag is needed beside the result, because closedWith is std::nullopt both before closing
    // and after closing without an order.
    seams.close = [this](PurchaseRouteResult result) {
      closedWith = result;
      closed = true;
    };
    seams.refreshAccount = [this] { ++accountRefreshes; };
    // Callbacks are only queued, which lets a test check the state between a choice and the frame
    // that opens the confirmation.
    seams.afterFrame = [this](std::function<void()> run) { frames.append(std::move(run)); };
    auto actions = std::make_unique<PurchaseFlowActions>(std::move(args), std::move(seams));
    actions->start();
    return actions;
  }

  // Waits until the wizard's own load has ended.
  ::testing::AssertionResult loaded(const PurchaseFlowActions& actions) {
    // Loading also ends when the load fails, so success has to be checked separately through
    // loadError or the products.
    return waitUntil([&] { return !actions.state().loading; }, u"the wizard's load to end"_s);
  }

  // Runs the post-frame callbacks and lets what they started reach its first wait.
  void nextFrame() {
    // The queue is emptied before the callbacks run. One that asks for another frame is then added
    // to the new queue and waits for the next call, and the list being looped over does not
    // change.
    const auto pending = std::exchange(frames, {});
    for (const auto& run : pending) run();
    QCoreApplication::processEvents();
  }

  // Applies the wizard's own product filter to its current arguments, so the result depends on
  // kind and region and keeps the order of the loaded list.
  QStringList offeredCodes(const PurchaseFlowActions& actions) const {
    QStringList codes;
    for (const auto& p : selectableDedicatedProducts(actions.state().products, actions.state().args)) {
      codes.append(p.productCode);
    }
    return codes;
  }

  // Searches all loaded products, not just the offered ones. A missing code is recorded with
  // ADD_FAILURE, because gtest's fatal assertions cannot be used in a function that returns a
  // value; the test goes on with an empty product.
  DedicatedProduct productOf(const PurchaseFlowActions& actions, const QString& code) const {
    for (const auto& p : actions.state().products) {
      if (p.productCode == code) return p;
    }
    ADD_FAILURE() << "no product " << code.toStdString();
    return {};
  }

  // Must be declared before `area`, whose initialiser registers the area with it. Being declared
  // first, it is also destroyed after the members below.
  devstack::BackendSimulator sim;
  DedicatedStoreArea& area = sim.addArea(std::make_unique<DedicatedStoreArea>());
  testing::MemoryCredentials credentials;
  std::vector<std::unique_ptr<OpenedConfirmation>> opened;
  QList<std::function<void()>> frames;
  PurchaseRouteResult closedWith;
  bool closed = false;
  bool shown = true;
  int accountRefreshes = 0;
};

TEST_F(PurchaseFlowActionsTest, RegionFirstWithARegionOffersItsScopeAndOpensTheConfirmation) {
  // With the region given, choosing a plan leads straight to the confirmation and the region step
  // is skipped.
  auto flow =
      start(PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"SG"_s, DedicatedRegionGroup::international));
  // The first step comes from the arguments alone and is set before the load has ended.
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::selectPlan);
  ASSERT_TRUE(loaded(*flow));
  EXPECT_FALSE(flow->state().loadError);
  EXPECT_EQ(offeredCodes(*flow), (QStringList{u"dedi_personal_overseas_1m"_s, u"dedi_personal_overseas_3m"_s}));
  EXPECT_FALSE(flow->state().teams.isEmpty());

  flow->selectDedicatedProduct(productOf(*flow, u"dedi_personal_overseas_3m"_s));
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::confirmOrder);
  EXPECT_TRUE(opened.empty());  // after the frame
  nextFrame();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->context.regionCode, u"SG"_s);
  EXPECT_EQ(opened[0]->context.dedicatedProduct->productCode, u"dedi_personal_overseas_3m"_s);
  EXPECT_EQ(opened[0]->teams, flow->state().teams);
  EXPECT_TRUE(flow->state().opening);

  flow->handleBack();  // ignored while the confirmation is open
  EXPECT_FALSE(closed);
  // Starting from a region, an empty answer leads back to the plan step with the chosen product
  // kept, and the wizard stays open. In the plan-first flow the same answer closes it.
  opened[0]->answer.complete(std::nullopt);  // left without an order
  ASSERT_TRUE(waitUntil([&] { return !flow->state().opening; }, u"the confirmation to close"_s));
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::selectPlan);
  EXPECT_FALSE(closed);
  EXPECT_EQ(flow->state().args.dedicatedProduct()->productCode, u"dedi_personal_overseas_3m"_s);
}

TEST_F(PurchaseFlowActionsTest, RegionFirstWithoutARegionAsksForOneAfterThePlan) {
  // The group alone already narrows the offer to overseas products; the region itself is asked for
  // after the plan.
  auto flow = start(
      PurchaseFlowArgs::regionFirst(PurchaseProductKind::team, std::nullopt, DedicatedRegionGroup::international));
  ASSERT_TRUE(loaded(*flow));
  EXPECT_EQ(offeredCodes(*flow), (QStringList{u"dedi_team_overseas_1m"_s, u"dedi_team_overseas_3m"_s}));
  flow->selectDedicatedProduct(productOf(*flow, u"dedi_team_overseas_1m"_s));
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::selectRegion);
  flow->handleBack();
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::selectPlan);
  EXPECT_TRUE(flow->state().args.dedicatedProduct().has_value());  // going back keeps the choice
  flow->selectDedicatedProduct(productOf(*flow, u"dedi_team_overseas_1m"_s));

  // The chosen product is an overseas one, so a domestic region changes neither the step nor the
  // stored region. JP, in the international group, is accepted next.
  flow->selectRegion(u"CN-SH"_s, DedicatedRegionGroup::domestic);  // the other group: not taken
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::selectRegion);
  EXPECT_FALSE(flow->state().args.regionCode());
  flow->selectRegion(u"JP"_s, DedicatedRegionGroup::international);
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::confirmOrder);
  nextFrame();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->context.regionCode, u"JP"_s);
  EXPECT_EQ(opened[0]->context.kind, PurchaseProductKind::team);

  // An answer of true means an order was placed; the wizard closes and passes it on as its own
  // result.
  opened[0]->answer.complete(true);
  ASSERT_TRUE(waitUntil([&] { return closed; }, u"the wizard to close"_s));
  EXPECT_EQ(closedWith, true);
  EXPECT_EQ(accountRefreshes, 0);  // only a shared plan refreshes the account
}

TEST_F(PurchaseFlowActionsTest, PlanFirstStartsAtTheRegionAndLeavesWithTheConfirmation) {
  PurchaseFlowContext context;
  context.kind = PurchaseProductKind::team;
  // The product is filled in by hand because this flow has its plan before anything is loaded. Its
  // domestic scope must match the group passed to selectRegion below, or the region would be
  // refused.
  context.dedicatedProduct = DedicatedProduct{};
  context.dedicatedProduct->productCode = u"dedi_team_domestic_1m"_s;
  context.dedicatedProduct->dedicatedType = u"team"_s;
  context.dedicatedProduct->regionScope = u"domestic"_s;
  context.regionScope = DedicatedRegionGroup::domestic;
  auto flow = start(PurchaseFlowArgs::planFirstFrom(context));
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::selectRegion);
  ASSERT_TRUE(loaded(*flow));
  flow->selectRegion(u"CN-SH"_s, DedicatedRegionGroup::domestic);
  nextFrame();
  ASSERT_EQ(opened.size(), 1u);
  opened[0]->answer.complete(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return closed; }, u"the wizard to close"_s));
  EXPECT_EQ(closedWith, std::nullopt);  // plan first: leaving the confirmation leaves the wizard
}

TEST_F(PurchaseFlowActionsTest, ASharedPlanGoesStraightToTheConfirmation) {
  // A shared plan has neither region nor group, so there is no region step between the plan and
  // the confirmation.
  auto flow = start(PurchaseFlowArgs::regionFirst(PurchaseProductKind::shared, std::nullopt, std::nullopt));
  ASSERT_TRUE(loaded(*flow));
  PlanDisplayItem item;
  item.plan.productCode = u"public_1m"_s;
  item.slot = PlanDisplaySlot::monthly;
  flow->selectPublicPlan(item);
  EXPECT_EQ(flow->state().step, PurchaseFlowStep::confirmOrder);
  nextFrame();
  nextFrame();  // a second frame opens no second page
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->context.kind, PurchaseProductKind::shared);
  opened[0]->answer.complete(true);
  ASSERT_TRUE(waitUntil([&] { return closed; }, u"the wizard to close"_s));
  // The refresh is counted once for this shared order, while the team order above leaves the
  // counter at 0.
  EXPECT_EQ(accountRefreshes, 1);
}

TEST_F(PurchaseFlowActionsTest, AFailedLoadShowsItsTextAndNothingIsOffered) {
  // Signing out must come before start(), so that the load runs without a token. It then ends with
  // an error text, and loaded() still succeeds.
  credentials.signOut();
  auto flow =
      start(PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"SG"_s, DedicatedRegionGroup::international));
  ASSERT_TRUE(loaded(*flow));
  EXPECT_EQ(flow->state().loadError, u"未登录"_s);
  EXPECT_TRUE(flow->state().products.isEmpty());
}

TEST_F(PurchaseFlowActionsTest, AClosedWizardIgnoresTheLateLoad) {
  // Created before start() so that it counts the load's task.
  const platform::testing::SpawnedWork load;
  auto flow =
      start(PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"SG"_s, DedicatedRegionGroup::international));
  // Shows that the load is still running when the screen is closed. Had it already ended, the
  // checks below would say nothing about late results.
  ASSERT_GT(load.running(), 0u);
  shown = false;
  // The load's task ends once the late lists have come back and been handled.
  ASSERT_TRUE(load.waitUntilEnded(std::chrono::seconds(10)));
  // Without this check the empty lists below could also come from a load that never reached the
  // simulator.
  EXPECT_GE(sim.requests().size(), 3);  // the lists were asked for and answered
  EXPECT_TRUE(flow->state().products.isEmpty());
  EXPECT_TRUE(flow->state().teams.isEmpty());
  EXPECT_FALSE(flow->state().loadError.has_value());
}

}  // namespace
}  // namespace brisvale
