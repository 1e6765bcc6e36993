// The dedicated tabs' selection, scopes and "View plans" over a fake page: what is enabled and
// what the purchase flow is opened with.

#include "pages/locations/locations_actions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <vector>

#include "completer.h"
#include "pages/locations/locations_view_model.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"
#include "region_panel_test_support.h"

namespace brisvale {
namespace {

using Group = DedicatedRegionGroup;
using Kind = PurchaseProductKind;
using testing::readyCatalog;
using testing::regionJson;

// Replays a user's steps on LocationsActions over a fake page and compares the outcome in two
// places: the purchase openings the fake recorded, and the tab view that dedicatedTabViewFor
// derives from the actions' selection. A table of cases covers when "View plans" is enabled and
// which arguments it passes on. Single tests cover the guard against a second opening, the scope
// kept per tab and the texts. The actions' coroutines are spawned, so settle() has to run between
// a step and the checks on it.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// One recorded opening of the purchase flow, holding the three arguments as they arrived.
struct Opened {
  Kind kind;
  std::optional<QString> code;
  Group group;
  // Lets a whole list of openings be compared in one EXPECT_EQ, so a wrong count fails as well as
  // a wrong argument.
  bool operator==(const Opened&) const = default;
};

void PrintTo(const Opened& o, std::ostream* os) {
  *os << (o.kind == Kind::team ? "team " : "personal ") << (o.code ? o.code->toStdString() : "<none>")
      << (o.group == Group::domestic ? " domestic" : " international");
}

// Plays the page: `shown` and `catalog` are set by the test, while openings and change notices are
// kept for it to read.
class FakeLocations final : public LocationsEnvironment {
 public:
  bool isShown() const override { return shown; }
  DedicatedCatalog currentCatalog() const override { return catalog; }
  // Records the arguments before it waits, so a test can check them while the flow still counts as
  // open.
  QCoro::Task<void> openRegionFirstPurchase(Kind kind, std::optional<QString> code, Group group) override {
    opened.push_back({kind, std::move(code), group});
    // The flow stays open until the test completes `closed`, which stands for the user leaving the
    // purchase page.
    co_await closed.task();
  }
  void selectionChanged() override { ++changes; }

  bool shown = true;
  DedicatedCatalog catalog = DedicatedCatalog::fallbackEmpty();
  std::vector<Opened> opened;
  // Shared by all openings of one fake: once it is complete, later openings run straight through
  // as well.
  testing::Completer<bool> closed;
  int changes = 0;
};

// Several rounds, because a coroutine resumed in one round can post work for the next. The fixed
// count keeps a stuck task from hanging the test.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The two cities are the Mainland China ones, with one region abroad beside them. With
// domesticEnabled false the cities stay listed and just the Mainland China offer is off.
DedicatedCatalog twoCities(bool domesticEnabled = true) {
  return readyCatalog({regionJson("SG", "vultr-sg-1", "auto_purchase", 1, "新加坡", "Singapore")},
                      {regionJson("CN", "CN-SH", "manual_confirm", 1, "上海", "Shanghai"),
                       regionJson("CN", "CN-GZ", "manual_confirm", 2, "广州", "Guangzhou")},
                      domesticEnabled);
}

// One step of a user on the dedicated tabs.
struct Step {
  // The trailing underscore keeps the enum from clashing with the alias Kind, which the next
  // member uses as its type.
  enum Kind_ { scope, region } what;
  Kind kind;
  Group group;
  // Stays null for a scope step, which does not read it; a region step needs it set.
  const char* code = nullptr;
};

struct PlansCase {
  const char* name;
  DedicatedCatalog catalog;
  std::vector<Step> steps;
  Kind tab;
  bool enabled;
  // Empty means that nothing opens. That differs from an Opened whose code is empty, where the
  // flow does open and starts without a region.
  std::optional<Opened> viewPlans;  // what "View plans" opens
};

class ViewPlansTest : public ::testing::TestWithParam<PlansCase> {};

TEST_P(ViewPlansTest, EnabledAndArguments) {
  const PlansCase& c = GetParam();
  FakeLocations env;
  env.catalog = c.catalog;
  // Completed before the first step, so a flow opened by a region step ends within settle(). Left
  // open, it would block the viewPlans call checked below.
  env.closed.complete(true);
  LocationsActions actions(env);
  for (const Step& step : c.steps) {
    if (step.what == Step::scope) {
      actions.scopeChanged(step.kind, step.group);
    } else {
      // Choosing a region also opens the flow, so each such step is settled before the next one
      // starts.
      platform::spawn(actions.regionSelected(QString::fromUtf8(step.code), step.kind, step.group), "test");
      settle();
    }
  }
  // Drops the openings made by the region steps, so that what remains comes from viewPlans alone.
  env.opened.clear();
  // Built from the same selection and catalogue that viewPlans works with, so the button's state
  // and its effect are checked against each other.
  const DedicatedTabView view = dedicatedTabViewFor(kEn, c.tab, actions.selection(), c.catalog);
  EXPECT_EQ(view.viewPlansEnabled, c.enabled);
  platform::spawn(actions.viewPlans(c.tab), "test");
  settle();
  // Turns the optional into a list of one or none, so a surplus opening fails too.
  EXPECT_EQ(env.opened, c.viewPlans ? std::vector<Opened>{*c.viewPlans} : std::vector<Opened>{});
}

// With no steps there is no region and the scope is Mainland China, so the button is off;
// International alone turns it on with no code. The code "cn-sh " matches despite its case and
// trailing space, and reaches the flow unchanged. In the last case the region abroad is selected,
// but Team still has its Mainland China scope and stays disabled. The lambda turns `name` into the
// test's name, so names must be unique and use letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewPlansTest,
    ::testing::Values(PlansCase{"noSelectionMainland", twoCities(), {}, Kind::personal, false, std::nullopt},
                      PlansCase{"noSelectionInternational",
                                twoCities(),
                                {{Step::scope, Kind::personal, Group::international}},
                                Kind::personal,
                                true,
                                Opened{Kind::personal, std::nullopt, Group::international}},
                      PlansCase{"fallbackCatalogueBuiltInCity",
                                DedicatedCatalog::fallbackEmpty(),
                                {{Step::region, Kind::team, Group::domestic, "cn-sh "}},
                                Kind::team,
                                true,
                                Opened{Kind::team, QStringLiteral("cn-sh "), Group::domestic}},
                      PlansCase{"mainlandOfferOff",
                                twoCities(false),
                                {{Step::region, Kind::personal, Group::domestic, "CN-SH"}},
                                Kind::personal,
                                false,
                                std::nullopt},
                      PlansCase{"cityOutsideTheIntentList",
                                twoCities(),
                                {{Step::region, Kind::personal, Group::domestic, "CN-XX"}},
                                Kind::personal,
                                false,
                                std::nullopt},
                      // A Mainland China city never goes with the International scope: the wizard asks.
                      PlansCase{"mainlandCityThenInternational",
                                twoCities(),
                                {{Step::region, Kind::personal, Group::domestic, "CN-SH"},
                                 {Step::scope, Kind::personal, Group::international}},
                                Kind::personal,
                                true,
                                Opened{Kind::personal, std::nullopt, Group::international}},
                      PlansCase{"internationalRegionFromTheOtherTab",
                                twoCities(),
                                {{Step::scope, Kind::personal, Group::international},
                                 {Step::region, Kind::personal, Group::international, "vultr-sg-1"},
                                 {Step::scope, Kind::team, Group::international}},
                                Kind::team,
                                true,
                                Opened{Kind::team, QStringLiteral("vultr-sg-1"), Group::international}},
                      PlansCase{"internationalRegionOnAMainlandTab",
                                twoCities(),
                                {{Step::scope, Kind::personal, Group::international},
                                 {Step::region, Kind::personal, Group::international, "vultr-sg-1"}},
                                Kind::team,
                                false,
                                std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocationsActionsTest, ARegionChosenOpensThePlansAtOnceAndBothTabsShowIt) {
  FakeLocations env;
  env.catalog = twoCities();
  LocationsActions actions(env);
  platform::spawn(actions.regionSelected(QStringLiteral("vultr-sg-1"), Kind::personal, Group::international), "test");
  settle();
  EXPECT_EQ(env.opened, (std::vector<Opened>{{Kind::personal, QStringLiteral("vultr-sg-1"), Group::international}}));
  // One notice for the whole step: opening the flow does not add a second.
  EXPECT_EQ(env.changes, 1);
  // While the flow is open, nothing opens a second one.
  platform::spawn(actions.viewPlans(Kind::personal), "test");
  settle();
  EXPECT_EQ(env.opened.size(), 1u);
  env.closed.complete(true);
  settle();
  EXPECT_FALSE(actions.isOpeningPlans());
  // The region was chosen on the personal tab, but the selection is shared. The Team tab therefore
  // shows it with the region's own scope text, although Team's scope was not changed.
  for (Kind kind : {Kind::personal, Kind::team}) {
    const DedicatedTabView view = dedicatedTabViewFor(kZh, kind, actions.selection(), env.catalog);
    EXPECT_EQ(view.selectedText, QString::fromUtf8("已选：新加坡"));
    EXPECT_EQ(view.scopeText, QString::fromUtf8("国际线路"));
  }
  const DedicatedTabView en = dedicatedTabViewFor(kEn, Kind::team, actions.selection(), env.catalog);
  EXPECT_EQ(en.selectedText, u"Selected: Singapore");
  EXPECT_EQ(en.title, u"Team Line");
  EXPECT_EQ(en.viewPlansLabel, u"View plans");
}

TEST(LocationsActionsTest, EachTabKeepsItsOwnScope) {
  FakeLocations env;
  LocationsActions actions(env);
  actions.scopeChanged(Kind::team, Group::international);
  EXPECT_EQ(actions.selection().teamScope, Group::international);
  EXPECT_EQ(actions.selection().personalScope, Group::domestic);
  actions.scopeChanged(Kind::personal, Group::international);
  actions.scopeChanged(Kind::team, Group::domestic);
  EXPECT_EQ(actions.selection().personalScope, Group::international);
  EXPECT_EQ(actions.selection().teamScope, Group::domestic);
  // Three calls, each of which changed a scope, give three notices.
  EXPECT_EQ(env.changes, 3);
}

// The texts are absent rather than empty when there is no region, while the title and the button
// label are still there.
TEST(LocationsActionsTest, NoSelectionShowsNoSelectedLine) {
  const DedicatedTabView view = dedicatedTabViewFor(kZh, Kind::personal, LocationsSelection{}, twoCities());
  EXPECT_EQ(view.title, QString::fromUtf8("个人专属线路"));
  EXPECT_FALSE(view.selectedText.has_value());
  EXPECT_FALSE(view.scopeText.has_value());
  EXPECT_EQ(view.viewPlansLabel, QString::fromUtf8("查看套餐"));
}

}  // namespace
}  // namespace brisvale
