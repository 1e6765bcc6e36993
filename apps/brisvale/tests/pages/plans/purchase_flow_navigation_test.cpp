// The ways into the purchase flow, against a recording page factory in a window with a
// navigator, overlays and a language.

#include <QCoreApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "l10n/app_localizations.h"
#include "pages/plans/purchase_flow_navigation.h"
#include "platform/async/virtual_scheduler.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/route_completion.h"

namespace brisvale {
namespace {

using Kind = PurchaseProductKind;
using Group = DedicatedRegionGroup;

// Drives the entry points of the purchase flow as coroutines and checks which page they ask for
// and what they complete with. The fixture shows a FlowWindow, RecordingPages hands out blank
// widgets and keeps the arguments, and collect() starts a flow and stores its result in a shared
// Outcome. The usual order is to start a flow, look at what was recorded, pop the navigator with
// or without a value, call spin() so the waiting coroutine resumes, and then read the Outcome. The
// routing test works without pages: it passes two callbacks and holds them open with a
// RouteCompletion.
void spin() {
  // Handling one event can post another, for example a resumed coroutine that schedules a
  // deletion, so a single round could leave work behind.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    // processEvents() does not carry out deleteLater() requests made outside a running event loop,
    // so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Records what the flow asks for and hands out plain pages.
class RecordingPages final : public PurchaseFlowPageFactory {
 public:
  QWidget* purchaseFlowPage(const PurchaseFlowArgs& args) override {
    wizards.push_back(args);
    // The page has no parent yet; whoever receives it has to take ownership.
    return new QWidget;
  }
  QWidget* orderConfirmationPage(const PurchaseFlowContext& context, const QList<DedicatedTeam>& teams) override {
    confirmations.push_back(context);
    // Contexts pile up over a test, but only the team list of the latest call is kept, so check it
    // before opening another confirmation.
    confirmationTeams = teams;
    return new QWidget;
  }

  std::vector<PurchaseFlowArgs> wizards;
  std::vector<PurchaseFlowContext> confirmations;
  QList<DedicatedTeam> confirmationTeams;
};

// The root as the flow sees it: a language, overlays and a navigator whose home is the context.
class FlowWindow final : public QWidget, public LocalizationScope {
 public:
  // The home widget is created in the initializer list because the navigator is built around it in
  // the body.
  explicit FlowWindow(platform::Scheduler& scheduler) : home(new QWidget) {
    auto* layout = new QVBoxLayout(this);
    navigator = new Navigator(home);
    layout->addWidget(navigator);
    overlays = new OverlayHost(*this, scheduler);
    resize(800, 600);
  }
  // Reads the pointer at each call, so a test that replaces `active` changes the language of later
  // messages without rebuilding the window. The shared pointer keeps the old texts alive for a
  // caller that still holds them.
  std::shared_ptr<const AppLocalizations> localizations() const override { return active; }

  std::shared_ptr<const AppLocalizations> active = std::make_shared<AppLocalizationsZh>();
  QWidget* home;
  Navigator* navigator;
  OverlayHost* overlays;
};

// What a flow call completes with, collected without blocking.
struct Outcome {
  // Needed beside the result, because an empty result is also what leaving a page gives. Tests
  // assert this flag first, to tell a finished flow from one still waiting.
  bool done = false;
  PurchaseRouteResult result;
};

// Runs the flow up to its first suspension before returning, which is why tests can look at the
// recorded pages right after the call, without spin().
std::shared_ptr<Outcome> collect(QCoro::Task<PurchaseRouteResult> task) {
  auto outcome = std::make_shared<Outcome>();
  // The task and the pointer are parameters, not captures: parameters are moved into the coroutine
  // frame, while captures would die with the temporary lambda at the end of this statement, with
  // the coroutine possibly still suspended.
  [](QCoro::Task<PurchaseRouteResult> t, std::shared_ptr<Outcome> into) -> QCoro::Task<void> {
    into->result = co_await std::move(t);
    // Set after the result, so a true flag means the result is filled in.
    into->done = true;
  }(std::move(task), outcome);
  return outcome;
}

DedicatedProduct product(QString code, QString type = QStringLiteral("personal")) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.dedicatedType = std::move(type);
  return p;
}

DedicatedOrder order(QString code, QString status) {
  return DedicatedOrder{1, std::move(code), std::move(status), 0, {}, {}};
}

class PurchaseFlowNavigationTest : public ::testing::Test {
 protected:
  PurchaseFlowNavigationTest() { window_.show(); }

  // The next two members are built from this scheduler, so it must be declared before them.
  // Members are destroyed in reverse order, so it also outlives them.
  platform::VirtualScheduler scheduler_;
  platform::ScopedScheduler useScheduler_{scheduler_};
  FlowWindow window_{scheduler_};
  RecordingPages pages_;
};

TEST_F(PurchaseFlowNavigationTest, RegionFirstPushesTheWizardAndPassesItsResult) {
  auto submitted = collect(
      openRegionFirstPurchase(window_.home, pages_, Kind::personal, QStringLiteral("SG"), Group::international));
  ASSERT_EQ(pages_.wizards.size(), 1u);
  EXPECT_EQ(pages_.wizards[0],
            PurchaseFlowArgs::regionFirst(Kind::personal, QStringLiteral("SG"), Group::international));
  EXPECT_EQ(pages_.wizards[0].entryMode(), PurchaseFlowEntryMode::regionFirst);
  // The home page counts as one, so 2 means that exactly the wizard was pushed.
  EXPECT_EQ(window_.navigator->depth(), 2);
  // The value given to pop() is what the flow completes with; the plain pop() further down gives
  // std::nullopt instead.
  window_.navigator->pop(true);
  spin();
  ASSERT_TRUE(submitted->done);
  EXPECT_EQ(submitted->result, true);

  // A Mainland city chosen on the International tab does not travel: the wizard asks again.
  auto left =
      collect(openRegionFirstPurchase(window_.home, pages_, Kind::team, QStringLiteral("CN-SH"), Group::international));
  ASSERT_EQ(pages_.wizards.size(), 2u);
  EXPECT_EQ(pages_.wizards[1].regionCode(), std::nullopt);
  // Only the city code is dropped; the group is still handed to the wizard.
  EXPECT_EQ(pages_.wizards[1].regionScope(), Group::international);
  window_.navigator->pop();  // the back action
  spin();
  ASSERT_TRUE(left->done);
  EXPECT_EQ(left->result, std::nullopt);
}

// Checks the choice between wizard and confirmation alone. A dedicated product whose region is
// empty or only spaces goes to the wizard, and one with "SG" goes to confirmation. The shared plan
// goes to confirmation too, although it has no region at all.
TEST_F(PurchaseFlowNavigationTest, MembershipPurchaseRoutesByProductAndRegion) {
  struct Case {
    const char* name;
    PurchaseFlowContext context;
    bool throughWizard;
  };
  PlanInfo plan;
  plan.productCode = QStringLiteral("public_1m");
  const Case cases[] = {
      {"team product, empty region",
       {Kind::team, std::nullopt, product("dedi_team_overseas_1m", "team"), QString(), std::nullopt},
       true},
      {"personal product, blank region",
       {Kind::personal, std::nullopt, product("dedi_personal_overseas_1m"), QStringLiteral("  "), std::nullopt},
       true},
      {"personal product with a region",
       {Kind::personal, std::nullopt, product("dedi_personal_overseas_1m"), QStringLiteral("SG"), Group::international},
       false},
      {"shared plan", {Kind::shared, plan, std::nullopt, std::nullopt, std::nullopt}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh gate for each case keeps the chosen opener suspended until complete() is called, so
    // the test can see whether the route waits for it.
    RouteCompletion gate;
    std::optional<PurchaseFlowContext> confirmed;
    std::optional<PurchaseFlowArgs> wizard;
    bool done = false;
    [](QCoro::Task<void> task, bool& flag) -> QCoro::Task<void> {
      co_await std::move(task);
      flag = true;
    }(routeMembershipPurchase(
                                               c.context,
                                               [&](PurchaseFlowContext context) -> QCoro::Task<void> {
                                                 confirmed = context;
                                                 QCoro::Task<QVariant> opened = gate.result();
                                                 co_await std::move(opened);
                                               },
                                               [&](PurchaseFlowArgs args) -> QCoro::Task<void> {
                                                 wizard = args;
                                                 QCoro::Task<QVariant> opened = gate.result();
                                                 co_await std::move(opened);
                                               }),
                                           done);
    spin();
    EXPECT_EQ(wizard.has_value(), c.throughWizard);
    // The opposite of the check above, so a case fails if both openers run or if neither does.
    EXPECT_EQ(confirmed.has_value(), !c.throughWizard);
    if (wizard) {
      EXPECT_EQ(*wizard, PurchaseFlowArgs::planFirstFrom(c.context));
    }
    if (confirmed) {
      EXPECT_EQ(*confirmed, c.context);
    }
    EXPECT_FALSE(done);  // waits for the opener
    // Must happen before the iteration ends: the suspended coroutines refer to the gate, the flag
    // and the optionals, which are locals of the loop body.
    gate.complete();
    spin();
    EXPECT_TRUE(done);
  }
}

TEST_F(PurchaseFlowNavigationTest, ConfirmationRefusesAProductWithAPendingRequest) {
  const PurchaseFlowContext flow{Kind::personal, std::nullopt, product("dedi_personal_overseas_1m"),
                                 QStringLiteral("SG"), Group::international};
  // Differs from the flow's product code in case and surrounding spaces, yet must still count as
  // the same product.
  const QList<DedicatedOrder> pending = {order("  DEDI_PERSONAL_OVERSEAS_1M ", "provisioning")};

  auto refused = collect(pushFlowOrderConfirmation(window_.home, pages_, pending, flow, {}));
  spin();
  ASSERT_TRUE(refused->done);
  // A refusal gives the same empty result as leaving the page; the snack bar is what tells the
  // user about it.
  EXPECT_EQ(refused->result, std::nullopt);
  EXPECT_TRUE(pages_.confirmations.empty());
  EXPECT_EQ(window_.navigator->depth(), 1);
  EXPECT_EQ(window_.overlays->currentSnackBarText(), QStringLiteral("该套餐已有待确认申请，请勿重复提交"));

  // Removes the Chinese message, so the text read below can only come from the second call.
  window_.overlays->clearSnackBars();
  window_.active = std::make_shared<AppLocalizationsEn>();
  // The Outcome is dropped here, but the coroutine holds its own share of it. The text is read
  // without spin(), so the message has to be shown before the flow first suspends.
  collect(pushFlowOrderConfirmation(window_.home, pages_, pending, flow, {}));
  EXPECT_EQ(window_.overlays->currentSnackBarText(),
            QStringLiteral("You already have a pending request for this plan"));
}

TEST_F(PurchaseFlowNavigationTest, ConfirmationOpensOtherwiseAndPassesItsResult) {
  const PurchaseFlowContext flow{Kind::team, std::nullopt, product("dedi_team_overseas_1m", "team"),
                                 QStringLiteral("jp-tokyo-2"), Group::international};
  const QList<DedicatedTeam> teams = {{4, QStringLiteral("Ops")}};
  // Orders of the code in other states, or of other codes, do not block.
  const QList<DedicatedOrder> orders = {order("dedi_team_overseas_1m", "Pending_payment"),
                                        order("dedi_team_overseas_1m", "paid"),
                                        order("dedi_team_overseas_3m", "provisioning")};

  auto submitted = collect(pushFlowOrderConfirmation(window_.home, pages_, orders, flow, teams));
  ASSERT_EQ(pages_.confirmations.size(), 1u);
  EXPECT_EQ(pages_.confirmations[0], flow);
  EXPECT_EQ(pages_.confirmationTeams, teams);
  // A null and an empty QString compare equal, so this holds as long as no message is shown.
  EXPECT_EQ(window_.overlays->currentSnackBarText(), QString());
  window_.navigator->pop(true);
  spin();
  ASSERT_TRUE(submitted->done);
  EXPECT_EQ(submitted->result, true);

  // A shared plan never checks requests; leaving the page gives none.
  PlanInfo plan;
  // The order passed below has this same code and the status that blocks a dedicated product, so
  // the flow would be refused if shared plans were checked too.
  plan.productCode = QStringLiteral("public_1m");
  auto left = collect(
      pushFlowOrderConfirmation(window_.home, pages_, {order("public_1m", "provisioning")},
                                PurchaseFlowContext{Kind::shared, plan, std::nullopt, std::nullopt, std::nullopt}, {}));
  // The count includes the confirmation from the first half of the test.
  ASSERT_EQ(pages_.confirmations.size(), 2u);
  window_.navigator->pop();
  spin();
  ASSERT_TRUE(left->done);
  EXPECT_EQ(left->result, std::nullopt);
}

}  // namespace
}  // namespace brisvale
