// Screenshots of the plans screens for a person to look at (label "screenshots"): the plans
// screen (member, not member, trial, with a dedicated line and a pending request, a cached
// membership after a failed refresh and failed loads), each step of the purchase wizard, the
// order confirmation and the team dialog; in both languages, wide and narrow (the padding steps
// at 600 and 720 px), DPR 1 and 2.

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "models/purchase_flow_args.h"
#include "pages/page_factories.h"
#include "plans_test_support.h"
#include "screen_capture.h"
#include "services/membership_api_exception.h"
#include "widget_finder.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;
using namespace Qt::Literals::StringLiterals;

// The first route: it holds the screens' data for as long as the window lives.
class DataHome final : public QWidget {
 public:
  // The overrides are set while this widget is constructed, before the page is pushed, so the
  // page's first reads already find them. The container gets only a bare pointer to the cache
  // inside data_, so this widget has to outlive every page that reads it.
  DataHome(platform::ProviderContainer& container, PlansScreenSources sources, PlansStoreFactory stores)
      : data_(container, std::move(sources), std::move(stores)) {}

 private:
  testing::PlansScreenData data_;
};

// The base lists: all sample products and two teams, with no orders and no instances. A test that
// needs those adds them to its own copy.
DedicatedLists sampleData() {
  DedicatedLists lists;
  lists.products = testing::sampleProducts();
  lists.teams = {DedicatedTeam{301, u"运维小组"_s}, DedicatedTeam{302, u"Sales"_s}};
  return lists;
}

// The lists are built anew on each call, so no capture can change what another one shows.
PlansStoreFactory sampleLists() { return testing::fixedStores(sampleData()); }

using MakePage = std::function<QWidget*(platform::ProviderContainer&, const PageFactories&)>;

// Builds one scene per request from the harness: a DataHome at the bottom, the page from `page` on
// top, then `after` for clicks or scrolling. Sources and lists are captured by value because the
// scene outlives the caller's arguments and can be built more than once.
void capture(const QString& name, PlansScreenSources sources, PlansStoreFactory lists, MakePage page,
             std::function<void(testing::ScreenHarness&)> after = {}, QList<QSize> sizes = {}) {
  testing::CaptureOptions options;
  // An empty list means the default pair, one wide and one narrow window. A caller that wants
  // other sizes but no extra step passes {} for `after`, which is then skipped.
  options.sizes = sizes.isEmpty() ? QList<QSize>{QSize(1100, 760), QSize(420, 760)} : sizes;
  testing::captureScreens(
      u"pages/plans"_s, name, options,
      [=](const ShotLanguage&) {
        // Copied, not moved: the captures are const here, and the next scene needs the same
        // sources and lists intact.
        return testing::ScreenshotScene{[=](platform::ProviderContainer& c) { return new DataHome(c, sources, lists); },
                                        [=](testing::ScreenHarness& screen) {
                                          // The factories come from the same container that
                                          // DataHome has just filled. Time is moved on by one
                                          // millisecond and the window settled before `after`
                                          // runs, so that step works on a page that is already
                                          // built and laid out.
                                          platform::ProviderContainer& c = screen.container();
                                          screen.push(page(c, c.read(pageFactoriesProvider)));
                                          screen.scheduler().advanceBy(std::chrono::milliseconds(1));
                                          screen.settle();
                                          if (after) after(screen);
                                        }};
      },
      [](testing::ScreenHarness& screen, const ShotLanguage&) {
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the labels that were found.
        EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
      });
}

QWidget* plansScreen(platform::ProviderContainer& c, const PageFactories& f) { return f.membershipPage(c); }

// The two default widths plus 720 and 600, where the padding changes.
const QList<QSize> kPlansSizes{QSize(1100, 760), QSize(720, 760), QSize(600, 760), QSize(420, 760)};

TEST(PlansScreensScreenshots, PlansScreenMember) {
  capture(u"plans-member"_s,
          testing::sources(testing::sampleMembership(MembershipStatus::active, u"2026-12-31T00:00:00Z")), sampleLists(),
          plansScreen, {}, kPlansSizes);
}

TEST(PlansScreensScreenshots, PlansScreenNotMember) {
  capture(u"plans-not-member"_s, testing::sources(MembershipInfo::signedOut()), sampleLists(), plansScreen);
}

// With the trialing status sampleMembership stores this date as the trial's end and leaves the
// normal expiry date unset.
TEST(PlansScreensScreenshots, PlansScreenTrial) {
  capture(u"plans-trial"_s,
          testing::sources(testing::sampleMembership(MembershipStatus::trialing, u"2027-01-03T00:00:00Z")),
          sampleLists(), plansScreen);
}

// A team line, a cached membership after a failed refresh and a pending request: the top of the
// screen (stale hint, the line's status card) and its end (the team section's pending card).
TEST(PlansScreensScreenshots, PlansScreenWithADedicatedLineAndAPendingRequest) {
  // A local copy gets the extra line and order. The order's product code is also one of
  // sampleProducts(), so the order refers to a product the store lists.
  DedicatedLists lists = sampleData();
  lists.instances = {DedicatedInstance::fromJson(platform::Json{{"dedicated_type", "team"},
                                                                {"status", "active"},
                                                                {"region_scope", "overseas"},
                                                                {"expires_at_display", "2027-02-01"}})};
  lists.orders = {DedicatedOrder::fromJson(
      platform::Json{{"order_id", 9}, {"product_code", "dedi_team_overseas_3m"}, {"status", "pending_payment"}})};
  // The third argument turns this into a stale state: the membership is still delivered as data,
  // together with the error text. PlansScreenFailedLoads covers the case with no membership at
  // all.
  const PlansScreenSources stale =
      testing::sources(testing::sampleMembership(MembershipStatus::active, u"2026-12-31T00:00:00Z"),
                       testing::samplePlans(), u"网络异常，已显示上次会员状态"_s);
  capture(u"plans-dedicated-line"_s, stale, testing::fixedStores(lists), plansScreen);
  // The same scene is shot twice because the pending card lies at the far end of the scrolled
  // content.
  capture(u"plans-dedicated-line-end"_s, stale, testing::fixedStores(lists), plansScreen,
          [](testing::ScreenHarness& screen) {
            // The scroll bar's maximum depends on the laid-out content, so this must run after the
            // window has settled, as capture() ensures.
            for (auto* body : screen.window().findChildren<ScrollBody*>()) {
              body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            }
          });
}

TEST(PlansScreensScreenshots, PlansScreenFailedLoads) {
  // The membership is a failure without any earlier value, while the plans still load, here as the
  // free plan alone. The screen therefore shows failed and loaded parts side by side.
  PlansScreenSources failed{platform::AsyncValue<CachedLoadState<MembershipInfo>>::failure(
                                std::make_exception_ptr(std::runtime_error("x")), u"网络异常，请稍后重试。"_s),
                            platform::AsyncValue<QList<PlanInfo>>::data({testing::samplePlan("free", 0)})};
  const PlansStoreFactory failing = [] {
    struct Failing final : PlansStore {
      // There is no co_return in this body, so it is not a coroutine: the exception leaves the
      // call itself, before any task exists to await. The three lists below are coroutines and
      // finish with empty results.
      QCoro::Task<QList<DedicatedProduct>> listProducts() override { throw MembershipApiException(u"未登录"_s); }
      QCoro::Task<QList<DedicatedOrder>> listOrders() override { co_return {}; }
      QCoro::Task<QList<DedicatedInstance>> listInstances() override { co_return {}; }
      QCoro::Task<QList<DedicatedTeam>> listTeams() override { co_return {}; }
      QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder) override {
        throw std::runtime_error("no");
      }
    };
    return std::unique_ptr<PlansStore>(std::make_unique<Failing>());
  };
  capture(u"plans-failed"_s, failed, failing, plansScreen);
}

// With std::nullopt the region is still to be chosen, which suits the wizard's region step. With a
// code the context is complete enough for the confirmation page.
PurchaseFlowContext personalOverseas(std::optional<QString> region) {
  return {PurchaseProductKind::personal, std::nullopt,
          testing::sampleProduct("dedi_personal_overseas_1m", "personal", "overseas", 30, 2999), std::move(region),
          DedicatedRegionGroup::international};
}

// The region is known in advance, so the wizard opens on the plan step.
TEST(PlansScreensScreenshots, WizardChoosePlanForARegion) {
  capture(u"wizard-choose-plan"_s, testing::sources(MembershipInfo::signedOut()), sampleLists(),
          [](platform::ProviderContainer& c, const PageFactories& f) {
            return f.purchaseFlowPage(c, PurchaseFlowArgs::regionFirst(PurchaseProductKind::personal, u"vultr-sg-1"_s,
                                                                       DedicatedRegionGroup::international));
          });
}

TEST(PlansScreensScreenshots, WizardChooseSharedPlan) {
  capture(u"wizard-choose-shared-plan"_s, testing::sources(MembershipInfo::signedOut()), sampleLists(),
          [](platform::ProviderContainer& c, const PageFactories& f) {
            return f.purchaseFlowPage(
                c, PurchaseFlowArgs::regionFirst(PurchaseProductKind::shared, std::nullopt, std::nullopt));
          });
}

// The plan is fixed and the region is missing, so the wizard opens on the region step.
TEST(PlansScreensScreenshots, WizardChooseRegion) {
  capture(u"wizard-choose-region"_s, testing::sources(MembershipInfo::signedOut()), sampleLists(),
          [](platform::ProviderContainer& c, const PageFactories& f) {
            return f.purchaseFlowPage(c, PurchaseFlowArgs::planFirstFrom(personalOverseas(std::nullopt)));
          });
}

// The confirmation page is pushed directly, without a wizard below it. A personal line needs no
// team, so the team list is empty.
TEST(PlansScreensScreenshots, OrderConfirmation) {
  capture(u"order-confirmation"_s, testing::sources(MembershipInfo::signedOut()), sampleLists(),
          [](platform::ProviderContainer& c, const PageFactories& f) {
            return f.orderConfirmationPage(c, personalOverseas(u"vultr-sg-1"_s), {});
          });
}

TEST(PlansScreensScreenshots, TeamDialog) {
  // Kind and product are replaced together so that they agree. Region and group can stay, since
  // both products are overseas ones.
  PurchaseFlowContext team = personalOverseas(u"vultr-sg-1"_s);
  team.kind = PurchaseProductKind::team;
  team.dedicatedProduct = testing::sampleProduct("dedi_team_overseas_1m", "team", "overseas", 30, 9999);
  capture(
      u"team-dialog"_s, testing::sources(MembershipInfo::signedOut()), sampleLists(),
      [team](platform::ProviderContainer& c, const PageFactories& f) {
        return f.orderConfirmationPage(c, team, {DedicatedTeam{301, u"运维小组"_s}, DedicatedTeam{302, u"Sales"_s}});
      },
      [](testing::ScreenHarness& screen) {
        // The click opens the dialog, and its fields can be looked up only after the window has
        // settled.
        testing::click(testing::findByKey(screen.window(), u"orderConfirmation.confirm"));
        screen.settle();
        // The drop-down's last entry: a new team's name, whose field then shows.
        auto* teams = testing::findByKey<QComboBox>(screen.window(), u"teamSelection.team");
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand. The index must be set first, so that a handler reading the
        // current entry sees the new one.
        teams->setCurrentIndex(teams->count() - 1);
        emit teams->activated(teams->count() - 1);
        testing::findByKey<QLineEdit>(screen.window(), u"teamSelection.name")->setText(u"运维二组"_s);
        screen.settle();
      });
}

}  // namespace
}  // namespace brisvale
