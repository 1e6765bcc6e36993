// The plans screen's actions, flow by flow, over a store whose answers the test holds: the four
// requests side by side, the first error, a superseded load, the retries, the hint card's links
// and a purchase.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "completer.h"
#include "pages/plans/membership_page_actions.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"
#include "services/membership_api_exception.h"

namespace brisvale {
namespace {

using testing::Completer;
using namespace Qt::Literals::StringLiterals;

// One round of the four lists, each held until the test answers it.
struct HeldLists {
  // A completer for each list lets a test answer or fail them one by one, in an order of its
  // choosing.
  Completer<QList<DedicatedProduct>> products;
  Completer<QList<DedicatedOrder>> orders;
  Completer<QList<DedicatedInstance>> instances;
  Completer<QList<DedicatedTeam>> teams;
  QStringList started;
};

class HeldStore final : public PlansStore {
 public:
  // Keeps a reference to the fixture's vector, so the rounds stay reachable for the test whichever
  // store opened them.
  explicit HeldStore(std::vector<std::shared_ptr<HeldLists>>& rounds) : rounds_(rounds) {}

  // This has to be the first of the four calls in a load: it adds the round that the other three
  // take from the back of the vector. Called before it, they would join the previous load's round,
  // or read the back of an empty vector.
  QCoro::Task<QList<DedicatedProduct>> listProducts() override { return round("products").products.task(); }
  QCoro::Task<QList<DedicatedOrder>> listOrders() override { return current().orders.task(); }
  QCoro::Task<QList<DedicatedInstance>> listInstances() override { return current().instances.task(); }
  QCoro::Task<QList<DedicatedTeam>> listTeams() override { return current().teams.task(); }
  // The flows tested here hand purchases over to a pushed page, so an order created directly
  // through this store is an error.
  QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder) override {
    throw std::logic_error("not here");
  }

 private:
  // The products request opens a round; the others join it.
  HeldLists& round(const char*) {
    // Held by shared_ptr, so a HeldLists stays at its address when a later load makes the vector
    // grow and references taken by a test remain valid.
    rounds_.push_back(std::make_shared<HeldLists>());
    return *rounds_.back();
  }
  HeldLists& current() { return *rounds_.back(); }

  std::vector<std::shared_ptr<HeldLists>>& rounds_;
};

// The fixed overseas scope is what the purchase test later expects to see as the international
// region group.
DedicatedProduct product(QString code, QString type) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.dedicatedType = std::move(type);
  p.regionScope = u"overseas"_s;
  p.durationDays = 30;
  p.priceCents = 2999;
  return p;
}

void settle() {
  // Several passes, because a flow resumed in one may queue work for the next. It is a fixed
  // number, so a flow still waiting on a completer does not block the test.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class MembershipPageActionsTest : public ::testing::Test {
 protected:
  MembershipPageActionsTest() {
    MembershipPageActions::Seams seams;
    // The guard reads the shown flag when it is called, not when it is made, so a test can make
    // the screen leave in the middle of a flow.
    seams.screen.shownGuard = [this] { return std::function<bool()>([this] { return shown; }); };
    // Tests actions first, since the pointer is still empty while the object that receives this
    // callback is being constructed.
    seams.screen.changed = [this] { loadingStates.append(actions && actions->dedicated().loading); };
    seams.screen.showSnackBar = [](const QString&) {};
    seams.screen.localizations = [] { return std::make_shared<AppLocalizationsEn>(); };
    // Each store is new but writes to the same rounds, so successive loads line up as rounds[0],
    // rounds[1] and so on.
    seams.makeStore = [this]() -> std::unique_ptr<PlansStore> { return std::make_unique<HeldStore>(rounds); };
    seams.refreshAccount = [this] { log.append(u"account refresh"_s); };
    seams.refreshMembership = [this] { log.append(u"membership refresh"_s); };
    seams.reloadSharedPlans = [this] { log.append(u"plans reload"_s); };
    seams.invalidateInstances = [this] { log.append(u"instances invalidated"_s); };
    seams.nodesLoadState = [this] { return nodes.task(); };
    seams.openLocations = [this](LocationsPageArgs args) { openedLocations.push_back(std::move(args)); };
    seams.openOrders = [this] { log.append(u"orders"_s); };
    // Records what the confirmation page was given and then waits for confirmationAnswer, so the
    // test plays the part of the user who confirms or backs out.
    seams.pushConfirmation = [this](PurchaseFlowContext context, QList<DedicatedTeam> teams) {
      confirmations.append(context);
      offeredTeams = teams;
      return confirmationAnswer.task();
    };
    seams.pushWizard = [this](PurchaseFlowArgs args) {
      wizards.append(args);
      return wizardAnswer.task();
    };
    actions = std::make_unique<MembershipPageActions>(std::move(seams));
  }

  // Every wait a test left open ends, so no flow stays suspended past the test.
  ~MembershipPageActionsTest() override {
    // Covers the rounds the test has already answered as well as those left open.
    for (const auto& round : rounds) {
      round->products.complete({});
      round->orders.complete({});
      round->instances.complete({});
      round->teams.complete({});
    }
    nodes.complete(NodesLoadState(NodesLoadResult{}, false));
    confirmationAnswer.complete(std::nullopt);
    wizardAnswer.complete(std::nullopt);
    // Lets the released flows run to their end while the fixture's members, which their callbacks
    // use, still exist.
    settle();
  }

  // Starts a load and lets its four requests start.
  void startLoad() {
    // Spawned and not awaited, because the load cannot finish before the test answers it.
    platform::spawn(actions->loadDedicated(), "test load");
    settle();
  }

  // Answers a round successfully with one personal product and one team, "Ops", and leaves the
  // other lists empty. The tests recognise an applied load by these values.
  void answer(HeldLists& round) {
    round.products.complete({product(u"dedi_personal_overseas_1m"_s, u"personal"_s)});
    round.instances.complete({});
    round.teams.complete({DedicatedTeam{5, u"Ops"_s}});
    round.orders.complete({});
    settle();
  }

  // Declared before actions and so destroyed after it, because the stores refer to this vector.
  std::vector<std::shared_ptr<HeldLists>> rounds;
  std::unique_ptr<MembershipPageActions> actions;
  Completer<NodesLoadState> nodes;
  Completer<PurchaseRouteResult> confirmationAnswer;
  Completer<PurchaseRouteResult> wizardAnswer;
  std::vector<LocationsPageArgs> openedLocations;
  QList<PurchaseFlowContext> confirmations;
  QList<PurchaseFlowArgs> wizards;
  QList<DedicatedTeam> offeredTeams;
  QStringList log;
  QList<bool> loadingStates;
  bool shown = true;
};

TEST_F(MembershipPageActionsTest, TheFourRequestsRunSideBySideAndTheFirstErrorWins) {
  startLoad();
  ASSERT_EQ(rounds.size(), 1u);
  HeldLists& round = *rounds[0];
  // One waiter on each list. Requests made one after another would show a single waiter here, as
  // nothing has been answered yet.
  EXPECT_EQ(round.products.waiterCount() + round.orders.waiterCount() + round.instances.waiterCount() +
                round.teams.waiterCount(),
            4u);  // all four asked before any answered
  EXPECT_TRUE(actions->dedicated().loading);
  // Teams fails first in time although products was requested first; its error is the one that
  // must be kept.
  round.teams.fail(MembershipApiException(u"团队列表失败"_s, u"err_teams"_s, 500));
  settle();
  round.products.fail(MembershipApiException(u"later"_s));
  settle();
  EXPECT_TRUE(actions->dedicated().loading);  // still waiting for the other two
  round.orders.complete({});
  round.instances.complete({});
  settle();
  EXPECT_FALSE(actions->dedicated().loading);
  // The error code goes in brackets before the message. The products error, which arrived later,
  // does not replace it.
  EXPECT_EQ(actions->dedicated().loadError, u"[err_teams] 团队列表失败"_s);
  // A failed load leaves the instances elsewhere alone; they are invalidated after the successful
  // retry below.
  EXPECT_FALSE(log.contains(u"instances invalidated"_s));

  startLoad();  // the retry shows the indicator again, then the lists
  EXPECT_TRUE(actions->dedicated().loading);
  // The old error is cleared when the retry starts, not when it succeeds.
  EXPECT_FALSE(actions->dedicated().loadError);
  answer(*rounds[1]);
  EXPECT_FALSE(actions->dedicated().loading);
  EXPECT_EQ(actions->dedicated().products.size(), 1);
  EXPECT_TRUE(log.contains(u"instances invalidated"_s));
}

TEST_F(MembershipPageActionsTest, ASupersededLoadIsDropped) {
  // Two loads without an answer in between: the second makes the first outdated while its requests
  // are still open.
  startLoad();
  startLoad();
  ASSERT_EQ(rounds.size(), 2u);
  answer(*rounds[1]);
  EXPECT_EQ(actions->dedicated().teams, (QList<DedicatedTeam>{{5, u"Ops"_s}}));
  // The outdated round is answered with empty lists, so applying it by mistake would wipe out the
  // "Ops" team.
  rounds[0]->products.complete({});
  rounds[0]->instances.complete({});
  rounds[0]->teams.complete({});
  rounds[0]->orders.complete({});
  settle();
  EXPECT_EQ(actions->dedicated().teams, (QList<DedicatedTeam>{{5, u"Ops"_s}}));  // the older answer is dropped
}

TEST_F(MembershipPageActionsTest, RefreshAndRetries) {
  platform::spawn(actions->refreshStatus(), "refresh");
  settle();
  // The account refresh is logged while the four lists are still held, so here it does not wait
  // for them.
  EXPECT_EQ(log, QStringList{u"account refresh"_s});
  EXPECT_EQ(rounds.size(), 1u);
  // These three act at once, so no settle is needed before the log is checked.
  actions->retryMembership();
  actions->retrySharedPlans();
  actions->viewOrders();
  EXPECT_EQ(log, (QStringList{u"account refresh"_s, u"membership refresh"_s, u"plans reload"_s, u"orders"_s}));
}

TEST_F(MembershipPageActionsTest, BrowseLocationsWaitsForTheLinesAndOpensThePersonalTab) {
  platform::spawn(actions->browseLocations(), "browse");
  settle();
  EXPECT_TRUE(openedLocations.empty());
  nodes.complete(NodesLoadState(NodesLoadResult{}, false));
  settle();
  ASSERT_EQ(openedLocations.size(), 1u);
  EXPECT_EQ(openedLocations[0].pageType, LocationPageType::personal);
  EXPECT_FALSE(openedLocations[0].showOperatorTabs);
  EXPECT_FALSE(openedLocations[0].connected);
  EXPECT_FALSE(openedLocations[0].selectedNode);

  // A new completer is needed, since the first one is already complete and would let the second
  // flow through without a wait.
  nodes = {};
  platform::spawn(actions->browseLocations(), "browse");
  settle();
  shown = false;  // the screen left meanwhile
  nodes.complete(NodesLoadState(NodesLoadResult{}, false));
  settle();
  // Still the one opening from before: the guard is asked again after the wait, and the flow ends
  // there without a page.
  EXPECT_EQ(openedLocations.size(), 1u);
}

TEST_F(MembershipPageActionsTest, PurchasesRouteByProduct) {
  // The lists are loaded first so that there is a team to offer on the confirmation page.
  startLoad();
  answer(*rounds[0]);
  platform::spawn(actions->purchaseDedicated(product(u"dedi_team_overseas_1m"_s, u"team"_s)), "buy");
  settle();
  // A dedicated product goes to the wizard with its plan already chosen: the type team gives the
  // kind, overseas gives the international group, and the region code stays empty for the user to
  // pick.
  ASSERT_EQ(wizards.size(), 1);
  EXPECT_EQ(wizards[0].entryMode(), PurchaseFlowEntryMode::planFirst);
  EXPECT_EQ(wizards[0].kind(), PurchaseProductKind::team);
  EXPECT_EQ(wizards[0].regionScope(), DedicatedRegionGroup::international);
  EXPECT_FALSE(wizards[0].regionCode());

  PlanDisplayItem item;
  item.plan.productCode = u"public_1m"_s;
  platform::spawn(actions->purchasePublicPlan(item), "buy");
  settle();
  ASSERT_EQ(confirmations.size(), 1);
  EXPECT_EQ(confirmations[0].kind, PurchaseProductKind::shared);
  // The page is offered the teams of the last load, here the single "Ops".
  EXPECT_EQ(offeredTeams, actions->dedicated().teams);
  confirmationAnswer.complete(std::nullopt);  // backed out: nothing reloads
  settle();
  EXPECT_EQ(rounds.size(), 1u);

  // The earlier answer, nothing bought, is spent; without a fresh completer the second purchase
  // would end at once in the same way.
  confirmationAnswer = {};
  platform::spawn(actions->purchasePublicPlan(item), "buy");
  settle();
  confirmationAnswer.complete(true);  // an order: the lists load again, then the account refreshes
  settle();
  ASSERT_EQ(rounds.size(), 2u);
  // The reload has started but is not answered, and the account refresh must wait for it, unlike
  // in refreshStatus().
  EXPECT_FALSE(log.contains(u"account refresh"_s));
  answer(*rounds[1]);
  EXPECT_TRUE(log.contains(u"account refresh"_s));
}

}  // namespace
}  // namespace brisvale
