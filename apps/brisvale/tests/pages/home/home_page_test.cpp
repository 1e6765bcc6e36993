// The home screen's widgets in the real root, over a snapshot the test sets and a fake
// environment: built once and updated in place, retranslated in place, outside text as plain
// text, and the automation keys reaching the actions.

#include "pages/home/home_page.h"

#include <QScrollArea>

#include <QScrollBar>
#include <algorithm>

#include <gtest/gtest.h>

#include "home_test_support.h"
#include "pages/home/connection_power_button.h"
#include "pages/home/current_node_card.h"
#include "pages/home/home_network_display.h"
#include "pages/home/home_snapshot_provider.h"
#include "providers/selected_node_provider.h"
#include "screen_harness.h"
#include "services/local_node_rtt_service.h"
#include "widget_finder.h"
#include "widgets/status_pill_button.h"

namespace brisvale {
namespace {

using testing::Phase;
using testing::t;

// Stands in for the real snapshot source. Tests write to it, and the override of
// `homeSnapshotProvider` passes the value on to the page.
const platform::StateProvider<HomeSnapshot> shownSnapshot{"shownSnapshot",
                                                          [](platform::Ref&) { return testing::signedInSnapshot(); }};

class HomePageTest : public ::testing::Test {
 protected:
  explicit HomePageTest(testing::ScreenHarness::Options options = {}) : screen(options) {
    // `watch` ties the two providers together, so a later `setState` reaches the page; a single
    // read would freeze the first snapshot. The override is in place before the page is built, so
    // the page starts from test data.
    screen.container().overrideWith(homeSnapshotProvider, [](platform::Ref& ref) { return ref.watch(shownSnapshot); });
    // The page owns the environment; the fixture reaches it while the page lives.
    screen.start([this](platform::ProviderContainer& container) {
      auto fake = std::make_unique<testing::FakeHomeEnvironment>();
      // The raw pointer is taken before ownership moves into the page. The selected node is set
      // before construction too, so the page finds a line from its very first read.
      env = fake.get();
      env->selected = testing::sampleNode("hk-01");
      page = new HomePage(container, std::move(fake));
      return page;
    });
  }

  ~HomePageTest() override {
    // What a pressed control may still wait for (a question, a sheet, a prefill, a report) ends.
    env->confirmAnswer.complete(std::nullopt);
    env->sheetAnswer.complete(FailureSheetChoice::none);
    env->prefill.complete(SubmitTicketPrefill{});
    env->report.complete(QString());
    env->loggedIn.complete(false);
    env->nodes.complete(testing::sampleLoad());
    env->user.complete(CachedLoadState<UserInfo>(testing::signedInUser(), false));
    env->locationsAnswer.complete(std::nullopt);
    // Lets the waiting actions run to their end here, while the page and its environment still
    // exist. The members are destroyed only after this body.
    screen.settle();
  }

  // Settling after the write lets the page catch up, so a test can look at the widgets straight
  // after this call.
  void show(const HomeSnapshot& snapshot) {
    screen.container().notifier(shownSnapshot).setState(snapshot);
    screen.settle();
  }
  QWidget& window() { return screen.window(); }
  QScrollArea& body() { return *window().findChild<QScrollArea*>(QStringLiteral("homePage.body")); }
  // Scrolls the control into view and settles before the click, because the body scrolls and a
  // control below the fold has not reached its clickable position. The `ASSERT` ends only this
  // helper, not the test that called it.
  void clickInBody(QStringView key) {
    QWidget* target = testing::findByKey(window(), key);
    ASSERT_NE(target, nullptr);
    body().ensureWidgetVisible(target);
    screen.settle();
    testing::click(target);
    screen.settle();
  }

  testing::ScreenHarness screen;
  testing::FakeHomeEnvironment* env = nullptr;
  HomePage* page = nullptr;
};

TEST_F(HomePageTest, StateChangesUpdateTheSameWidgetsInPlace) {
  // A kept last error keeps the failure card, so the column stays long enough to scroll.
  show(testing::signedInSnapshot(testing::stateOf({.phase = Phase::idle, .lastError = "x"})));
  auto* power = testing::findByKey<ConnectionPowerButton>(window(), u"connect-button");
  auto* card = window().findChild<CurrentNodeCard*>();
  ASSERT_NE(power, nullptr);
  // A scroll bar clamps its value to its range. Reading 80 back proves that the column is long
  // enough, since a clamped 0 would make the later check of the kept position meaningless.
  body().verticalScrollBar()->setValue(80);
  ASSERT_EQ(body().verticalScrollBar()->value(), 80);
  // The baseline is taken after the first snapshot, so what the page applied while starting does
  // not count.
  const int applies = page->applyCount();

  show(testing::signedInSnapshot(testing::stateOf({.phase = Phase::connecting, .lastError = "x"})));
  EXPECT_EQ(power->label(), t("取消"));
  EXPECT_FALSE(testing::findByKey(window(), u"switch-node-button")->isEnabled());
  show(testing::signedInSnapshot(
      testing::stateOf({.phase = Phase::connected, .lastError = "x", .probe = testing::ProbeSpec{}})));
  // The key changes from "connect-button" to "disconnect-button" with the phase, yet it has to
  // lead to the same object. Comparing pointers is what tells an update in place from a rebuilt
  // widget.
  EXPECT_EQ(testing::findByKey<ConnectionPowerButton>(window(), u"disconnect-button"), power);
  EXPECT_EQ(power->label(), t("断开"));
  EXPECT_EQ(window().findChild<CurrentNodeCard*>(), card);
  EXPECT_EQ(body().verticalScrollBar()->value(), 80);
  // Two different snapshots, two applies. The repeated snapshot below must leave the count there,
  // although it is a newly built object and equal only by value.
  EXPECT_EQ(page->applyCount(), applies + 2);
  // The same snapshot again changes nothing.
  show(testing::signedInSnapshot(
      testing::stateOf({.phase = Phase::connected, .lastError = "x", .probe = testing::ProbeSpec{}})));
  EXPECT_EQ(page->applyCount(), applies + 2);
}

TEST_F(HomePageTest, ChoosingALanguageRetranslatesInPlaceAndKeepsTheScroll) {
  show(testing::signedInSnapshot(testing::stateOf({.phase = Phase::failed, .message = "连接失败", .lastError = "x"})));
  auto* power = testing::findByKey<ConnectionPowerButton>(window(), u"connect-button");
  // The position is set while the texts are Chinese. The English texts may need other heights, so
  // the value is read again after the switch.
  body().verticalScrollBar()->setValue(120);
  ASSERT_EQ(body().verticalScrollBar()->value(), 120);
  screen.chooseLanguage(QStringLiteral("en"));
  // The same pointer with a new label shows that the language change rewrote the button instead of
  // replacing it.
  EXPECT_EQ(testing::findByKey<ConnectionPowerButton>(window(), u"connect-button"), power);
  EXPECT_EQ(power->label(), t("Retry"));
  EXPECT_NE(testing::findByText(window(), t("Connection failed")), nullptr);
  EXPECT_NE(testing::findByText(window(), t("Locations")), nullptr);
  EXPECT_EQ(body().verticalScrollBar()->value(), 120);
}

TEST_F(HomePageTest, OutsideTextIsShownAsPlainText) {
  // Three outside texts carry markup: the last error, the user notice and, below, the line's
  // warning. A `QLabel` left on automatic format would render such tags instead of showing them.
  HomeSnapshot snapshot = testing::signedInSnapshot(
      testing::stateOf({.phase = Phase::failed, .lastError = "<b>bold</b>", .userNotice = "<i>注意</i>"}));
  snapshot.selectedNode->presentationWarning = t("<a href='x'>link</a>");
  show(snapshot);
  // The first check covers the format of the labels. The two after it make sure that the tags
  // really stand on screen as characters, so an empty page could not pass.
  EXPECT_EQ(testing::labelsNotInPlainText(window()), QStringList());
  EXPECT_NE(testing::findByText(window(), t("<i>注意</i>")), nullptr);
  EXPECT_NE(testing::findByText(window(), t("<a href='x'>link</a>")), nullptr);
}

TEST_F(HomePageTest, TheKeysReachTheActions) {
  // Answered before the click, so the connect action does not stop at the login question and goes
  // on to "connect hk-01".
  env->loggedIn.complete(true);
  clickInBody(u"connect-button");
  EXPECT_EQ(env->calls, (QStringList{"isLoggedIn", "connect hk-01"}));
  for (const char16_t* key : {u"bottom-tab-plans", u"bottom-tab-help", u"bottom-tab-account"}) {
    testing::click(testing::findByKey(window(), QStringView(key)));
  }
  testing::click(window().findChild<StatusPillButton*>(QStringLiteral("homeHeader.account")));
  // "account" appears twice because two controls lead there: the bottom tab and then the header's
  // pill.
  EXPECT_EQ(env->pages, (QStringList{"membership", "helpCenter", "account", "account"}));

  env->calls.clear();
  clickInBody(u"switch-node-button");
  // Only the first call is compared, because opening the line picker goes on after its
  // preparation.
  EXPECT_EQ(env->calls.first(), QStringLiteral("prepareForNodeSelectionIfNeeded"));

  // With no line the power button does nothing; the failure card's retry asks for one.
  HomeSnapshot noLine = testing::signedInSnapshot(testing::stateOf({.phase = Phase::failed, .message = "连接失败"}));
  // The snapshot feeds what the page shows, the environment what its actions ask for. Both have to
  // lose the line and share the failed state, or the test would describe a mixture that is neither
  // case.
  noLine.selectedNode.reset();
  env->selected.reset();
  env->state = noLine.connection;
  show(noLine);
  env->calls.clear();
  clickInBody(u"connect-button");
  // An empty list is stronger than a missing "connect": not even the login question may be asked
  // without a line.
  EXPECT_EQ(env->calls, QStringList());
  clickInBody(u"failureCompact.retry");
  EXPECT_EQ(env->snacks, QStringList{t("请先选择线路")});
}

TEST_F(HomePageTest, AFailedLineListOffersARetry) {
  HomeSnapshot failed = testing::signedInSnapshot();
  failed.nodes = platform::AsyncValue<NodesLoadState>::failure(std::make_exception_ptr(std::runtime_error("offline")));
  show(failed);
  // The card is still found, only hidden, so the error takes its place without the card being
  // destroyed.
  EXPECT_TRUE(window().findChild<CurrentNodeCard*>()->isHidden());
  clickInBody(u"homeNodeLoadError.retry");
  EXPECT_EQ(env->nodesReloads, 1);
}

TEST_F(HomePageTest, ANoticeOfTheSelectedLineShowsOnce) {
  // Raised through the real notifier, so the whole way is covered: the page sees the notice, shows
  // it as a snack and has it cleared. The count of one clear goes with the single snack.
  screen.container().notifier(selectedNodeNoticeProvider).show();
  screen.settle();
  EXPECT_EQ(env->snacks, QStringList{t("上次节点暂不可用，已为你切换到推荐节点")});
  EXPECT_EQ(env->selectedNodeNoticesCleared, 1);
}

// Each button of the failure and line-issue panels, and the locations tile, pressed through the
// page: what it reaches in the environment (the line picker's way starts with its preparation).
struct PanelButtonCase {
  // Becomes the suffix of the test's name in gtest, so it has to be unique among the rows and free
  // of blanks and punctuation other than the underscore.
  const char* name;
  Phase phase;
  const char16_t* key;
  bool page;  // the target is a page pushed, else a call made
  const char* target;
};

class HomePanelButtonsTest : public HomePageTest, public ::testing::WithParamInterface<PanelButtonCase> {};

TEST_P(HomePanelButtonsTest, ReachItsTarget) {
  const PanelButtonCase& c = GetParam();
  // Set up front so that an action which asks for the login first can go on to its target.
  env->loggedIn.complete(true);
  HomeSnapshot snapshot = testing::signedInSnapshot(testing::stateOf({.phase = c.phase, .message = "连接失败"}));
  env->state = snapshot.connection;
  show(snapshot);
  // Building and settling the page may already have reached the environment. Clearing both lists
  // ties what follows to the click.
  env->calls.clear();
  env->pages.clear();
  clickInBody(QStringView(c.key));
  const QStringList& reached = c.page ? env->pages : env->calls;
  const QString target = QString::fromUtf8(c.target);
  // A prefix match in any position is enough, since an entry may carry arguments after its name
  // and other calls may come before it. "confirm 切换线路", for example, needs no knowledge of the
  // rest of the question.
  EXPECT_TRUE(std::any_of(reached.begin(), reached.end(), [&](const QString& r) { return r.startsWith(target); }))
      << reached.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Targets, HomePanelButtonsTest,
    ::testing::Values(
        PanelButtonCase{"failure_retry", Phase::failed, u"failureCompact.retry", false, "connect hk-01"},
        PanelButtonCase{"failure_switch_line", Phase::failed, u"failureCompact.switchLine", false,
                        "prepareForNodeSelectionIfNeeded"},
        PanelButtonCase{"failure_submit_ticket", Phase::failed, u"failureCompact.submitTicket", false,
                        "buildSubmitTicketPrefill"},
        PanelButtonCase{"failure_export", Phase::failed, u"failureCompact.exportDiagnostics", false, "buildText"},
        PanelButtonCase{"failure_details", Phase::failed, u"failureCompact.failureDetails", false, "failureSheet"},
        PanelButtonCase{"line_reconnect", Phase::connectedDegraded, u"lineIssue.reconnect", false,
                        "reconnectCurrentNode"},
        // Connected, a switch asks first.
        PanelButtonCase{"line_switch", Phase::connectedDegraded, u"lineIssue.switchLine", false, "confirm 切换线路"},
        PanelButtonCase{"line_disconnect", Phase::connectedDegraded, u"lineIssue.disconnect", false, "disconnect"},
        PanelButtonCase{"line_protection", Phase::connectedDegraded, u"lineIssue.aboutProtection", false,
                        "protectionSheet"},
        PanelButtonCase{"locations_tile", Phase::idle, u"bottom-tab-locations", false,
                        "prepareForNodeSelectionIfNeeded"}),
    [](const ::testing::TestParamInfo<PanelButtonCase>& info) { return std::string(info.param.name); });

// The network card over the round-trip provider, whose service the test scripts.
class ScriptedRoundTrip final : public LocalNodeRttService {
 public:
  // `co_return` makes this a coroutine, so the exception does not leave the call itself. It is
  // kept in the task and comes out where the task is awaited, as a failed ping would. The count
  // goes up before the throw and so includes failed attempts.
  QCoro::Task<std::optional<int>> pingForNode(QString /*host*/, QString /*nodeId*/) override {
    ++pings;
    if (fails) throw std::runtime_error("ping failed");
    co_return answer;
  }
  std::optional<int> answer;
  bool fails = false;
  int pings = 0;
};

class HomeRoundTripTest : public ::testing::Test {
 protected:
  HomeRoundTripTest() {
    screen.container().overrideWith(homeSnapshotProvider, [](platform::Ref& ref) { return ref.watch(shownSnapshot); });
    // The fixture keeps its own share of the service, so a test can change the answer after the
    // container has taken hold of it.
    screen.container().overrideWithValue(localNodeRttServiceProvider, std::shared_ptr<LocalNodeRttService>(service));
  }
  ~HomeRoundTripTest() override {
    env->loggedIn.complete(false);
    env->nodes.complete(testing::sampleLoad());
    env->user.complete(CachedLoadState<UserInfo>(testing::signedInUser(), false));
    env->locationsAnswer.complete(std::nullopt);
    screen.settle();
  }
  // Kept out of the constructor so that a test can script the service before the page asks for its
  // first ping. It also sets `env`, which the destructor works through.
  void start() {
    screen.start([this](platform::ProviderContainer& container) {
      auto fake = std::make_unique<testing::FakeHomeEnvironment>();
      env = fake.get();
      env->selected = testing::sampleNode("hk-01");
      return new HomePage(container, std::move(fake));
    });
  }
  QStringList cardTexts() {
    // Limited to the network card, so the same figure elsewhere on the page cannot satisfy or
    // spoil a check.
    return testing::visibleTexts(*testing::findByKey(screen.window(), u"network-status-card"));
  }
  void refreshRoundTrip() {
    const NodeInfo node = testing::sampleNode("hk-01");
    // Drops the cached result so that the service is asked again. Host and id have to be those of
    // the line on the page, because another key would refresh a value that nobody shows.
    screen.container().invalidate(localNodeRttProvider(LocalNodeRttKey{node.endpointHost(), node.id}));
    screen.settle();
  }

  std::shared_ptr<ScriptedRoundTrip> service = std::make_shared<ScriptedRoundTrip>();
  testing::ScreenHarness screen;
  testing::FakeHomeEnvironment* env = nullptr;
};

TEST_F(HomeRoundTripTest, TheNetworkCardShowsTheRoundTripAndFollowsItsRefresh) {
  // The round trip is keyed by the endpoint's host, so the sample line must have one or the rest
  // would test nothing.
  ASSERT_TRUE(testing::sampleNode("hk-01").endpointHost().has_value());
  service->answer = 35;
  start();
  // The line's response is shown while connected.
  screen.container()
      .notifier(shownSnapshot)
      .setState(testing::signedInSnapshot(testing::stateOf({.phase = Phase::connected})));
  screen.settle();
  // At least one, not exactly one: the test needs the scripted service to be in use and leaves
  // open how often the page asks.
  EXPECT_GE(service->pings, 1);
  EXPECT_TRUE(cardTexts().contains(formatNodeLatencyDisplay(35))) << cardTexts().join(u'|').toStdString();

  service->answer = 120;
  refreshRoundTrip();
  EXPECT_TRUE(cardTexts().contains(formatNodeLatencyDisplay(120))) << cardTexts().join(u'|').toStdString();
  // The old figure has to be gone, which shows that the text was replaced and not merely joined by
  // a second one.
  EXPECT_FALSE(cardTexts().contains(formatNodeLatencyDisplay(35)));

  // A failed ping gives no round trip: the card goes back to what it shows without one.
  service->fails = true;
  refreshRoundTrip();
  // What stands there instead is left open. The point is that the last good figure, 120 ms, does
  // not outlive the failed ping.
  EXPECT_FALSE(cardTexts().contains(formatNodeLatencyDisplay(120))) << cardTexts().join(u'|').toStdString();
}

}  // namespace
}  // namespace brisvale
