// The orders screen's actions, flow by flow, over stores whose answers the test holds: both
// lists side by side from their own stores, the first error (keeping the lists shown before),
// a superseded load, the toggles, and a screen gone during the wait.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "completer.h"
#include "pages/plans/orders_page_actions.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"
#include "services/membership_api_exception.h"

namespace brisvale {
namespace {

using testing::Completer;
using namespace Qt::Literals::StringLiterals;

// One load: the orders and the lines, each held until the test answers it.
struct HeldRound {
  Completer<QList<DedicatedOrder>> orders;
  Completer<QList<DedicatedInstance>> instances;
  QStringList asked;  // which store asked for what
};

// A store that answers when the test says so. listOrders() opens a new round and listInstances()
// joins the newest one, so a load has to ask for its orders first.
class HeldStore final : public PlansStore {
 public:
  // Holds a reference to the fixture's vector, which must therefore outlive the store.
  HeldStore(std::vector<std::shared_ptr<HeldRound>>& rounds, int index) : rounds_(rounds), index_(index) {}

  // The orders screen has no use for this call, so reaching it is an error and throws at once.
  QCoro::Task<QList<DedicatedProduct>> listProducts() override { throw std::logic_error("not here"); }
  QCoro::Task<QList<DedicatedOrder>> listOrders() override {
    rounds_.push_back(std::make_shared<HeldRound>());
    rounds_.back()->asked.append(u"orders@"_s + QString::number(index_));
    return rounds_.back()->orders.task();
  }
  QCoro::Task<QList<DedicatedInstance>> listInstances() override {
    // Needs a round to exist already: back() on an empty vector is undefined.
    rounds_.back()->asked.append(u"instances@"_s + QString::number(index_));
    return rounds_.back()->instances.task();
  }
  QCoro::Task<QList<DedicatedTeam>> listTeams() override { throw std::logic_error("not here"); }
  QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder) override {
    throw std::logic_error("not here");
  }

 private:
  std::vector<std::shared_ptr<HeldRound>>& rounds_;
  int index_;
};

DedicatedOrder order(qint64 id) {
  DedicatedOrder o;
  o.orderId = id;
  o.status = u"paid"_s;
  return o;
}

// An answer may resume several coroutines one after another, each needing its own turn of the
// event loop, hence several passes. processEvents() does not wait for new events, so this returns
// even while answers are still held.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class OrdersPageActionsTest : public ::testing::Test {
 protected:
  OrdersPageActionsTest() {
    OrdersPageActions::Seams seams;
    seams.screen.shownGuard = [this] { return std::function<bool()>([this] { return shown; }); };
    // The null check covers a notice that arrives while `actions` is still being constructed.
    seams.screen.changed = [this] { loadingStates.append(actions && actions->state().loading); };
    seams.screen.showSnackBar = [](const QString&) {};
    seams.screen.localizations = [] { return std::make_shared<AppLocalizationsEn>(); };
    seams.makeStore = [this]() -> std::unique_ptr<PlansStore> {
      // Numbers the stores 1, 2 and so on, which lets a test see which store was asked.
      return std::make_unique<HeldStore>(rounds, ++storesMade);
    };
    actions = std::make_unique<OrdersPageActions>(std::move(seams));
  }

  void startLoad() {
    // Runs the load detached; waiting for it here would block, because the test has yet to give
    // the answers.
    platform::spawn(actions->load(), "test load");
    settle();
  }

  // Declared before `actions` and so destroyed after it, which keeps the stores' reference to it
  // valid.
  std::vector<std::shared_ptr<HeldRound>> rounds;
  int storesMade = 0;
  bool shown = true;
  QList<bool> loadingStates;
  std::unique_ptr<OrdersPageActions> actions;
};

TEST_F(OrdersPageActionsTest, BothListsSideBySideFromTheirOwnStores) {
  startLoad();
  ASSERT_EQ(rounds.size(), 1u);
  // Two different numbers show that the lists do not share a store, and both were asked before
  // either was answered.
  EXPECT_EQ(rounds[0]->asked, (QStringList{u"orders@1"_s, u"instances@2"_s}));
  EXPECT_TRUE(actions->state().loading);
  // Answered in the reverse of the order asked, to show that loading ends when both lists are in
  // and not when a certain one is.
  rounds[0]->instances.complete({DedicatedInstance{}});
  settle();
  EXPECT_TRUE(actions->state().loading);  // still waiting for the orders
  rounds[0]->orders.complete({order(1), order(2)});
  settle();
  EXPECT_FALSE(actions->state().loading);
  EXPECT_FALSE(actions->state().error);
  EXPECT_EQ(actions->state().orders.size(), 2);
  EXPECT_EQ(actions->state().instances.size(), 1);
  EXPECT_TRUE(actions->state().commerceOrders.isEmpty());
  EXPECT_EQ(loadingStates, (QList<bool>{true, false}));
}

TEST_F(OrdersPageActionsTest, TheFirstErrorShowsAndTheListsShownBeforeStay) {
  startLoad();
  rounds[0]->orders.complete({order(1)});
  rounds[0]->instances.complete({});
  settle();

  actions->toggleRequests();
  EXPECT_TRUE(actions->state().requestsExpanded);
  startLoad();
  EXPECT_FALSE(actions->state().requestsExpanded);  // a reload starts collapsed
  // The lines fail first, so their text must be the one shown; the orders' later failure must not
  // replace it.
  rounds[1]->instances.fail(MembershipApiException(u"未登录"_s));
  settle();
  rounds[1]->orders.fail(std::runtime_error("later"));
  settle();
  ASSERT_TRUE(actions->state().error);
  EXPECT_EQ(*actions->state().error, u"未登录"_s);
  EXPECT_FALSE(actions->state().loading);
  EXPECT_EQ(actions->state().orders.size(), 1);  // from the load before
}

TEST_F(OrdersPageActionsTest, TheLastLoadStartedDecides) {
  startLoad();
  startLoad();
  ASSERT_EQ(rounds.size(), 2u);
  // The second load finishes while the first is still open. The first one's late failure must then
  // change neither the error nor the list.
  rounds[1]->orders.complete({order(2)});
  rounds[1]->instances.complete({});
  settle();
  rounds[0]->orders.fail(std::runtime_error("old"));
  rounds[0]->instances.complete({});
  settle();
  EXPECT_FALSE(actions->state().error);
  ASSERT_EQ(actions->state().orders.size(), 1);
  EXPECT_EQ(actions->state().orders[0].orderId, 2);
}

TEST_F(OrdersPageActionsTest, AScreenGoneDuringTheWaitIsLeftAlone) {
  startLoad();
  shown = false;
  // Drops the entry recorded when the load started, so an empty list at the end proves that no
  // further change was announced.
  loadingStates.clear();
  rounds[0]->orders.complete({order(1)});
  rounds[0]->instances.complete({});
  settle();
  EXPECT_TRUE(loadingStates.isEmpty());
  EXPECT_TRUE(actions->state().orders.isEmpty());
}

}  // namespace
}  // namespace brisvale
