// The home screen's view model: which cards show, the line area, the switch button, the power
// button and the account pill for each snapshot, in both languages.

#include "pages/home/home_view_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "home_test_support.h"
#include "pages/home/home_actions.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "widgets/app_icons.h"

namespace brisvale {

using platform::nameOf;

namespace {

using platform::AsyncValue;
using testing::Phase;
using testing::StateSpec;
using testing::t;

const AppLocalizationsZh zh;
const AppLocalizationsEn en;
// A fixed time is handed to each view model built here, so the results do not depend on when the
// tests run.
const platform::UtcTime kNow = *platform::parseIso(QStringLiteral("2026-06-26T08:00:00Z"));

// Chinese is the default language, so a test that expects English texts has to pass `en`. The
// third argument stays empty for all tests of this file.
HomeViewModel viewOf(const HomeSnapshot& snapshot, const AppLocalizations& l10n = zh) {
  return buildHomeViewModel(l10n, snapshot, std::nullopt, kNow);
}

// Each row starts from the signed-in, idle snapshot and names the cards that must then show. The
// first row changes nothing and serves as the baseline for the others.
TEST(HomeViewModelTest, CardsShownBySnapshot) {
  struct Case {
    const char* what;
    // Edits the baseline in place, so a row states only its difference. The signed-out row
    // replaces the whole snapshot instead.
    std::function<void(HomeSnapshot&)> change;
    bool loginCard;
    bool notice;
    bool lineIssue;
    bool failure;
    const char* accountLabel;
  };
  // The login card follows the sign-in state and not the account data. Both loading cases give the
  // label "…", but an unknown sign-in state shows the login card while a loading user or
  // membership does not.
  const std::vector<Case> cases = {
      {"idle, signed in", [](HomeSnapshot&) {}, false, false, false, false, "VIP会员"},
      {"signed out", [](HomeSnapshot& s) { s = testing::signedOutSnapshot(); }, true, false, false, false,
       "注册 / 登录"},
      {"sign-in state loading", [](HomeSnapshot& s) { s.signedIn = AsyncValue<bool>::loading(); }, true, false, false,
       false, "…"},
      {"sign-in state failed",
       [](HomeSnapshot& s) {
         // A sign-in state that could not be read counts as signed out: the login card shows, and
         // the exception's text "x" does not reach the label.
         s.signedIn = AsyncValue<bool>::failure(std::make_exception_ptr(std::runtime_error("x")));
       },
       true, false, false, false, "注册 / 登录"},
      {"user loading without a value",
       [](HomeSnapshot& s) { s.user = AsyncValue<CachedLoadState<UserInfo>>::loading(); }, false, false, false, false,
       "…"},
      {"membership loading without a value",
       [](HomeSnapshot& s) { s.membership = AsyncValue<CachedLoadState<MembershipInfo>>::loading(); }, false, false,
       false, false, "…"},
      {"operator",
       [](HomeSnapshot& s) {
         // Only the role differs from the baseline user, and the label turns from "VIP会员" to
         // "管理员账号", so the role wins over the membership.
         s.user = AsyncValue<CachedLoadState<UserInfo>>::data(
             CachedLoadState<UserInfo>(testing::signedInUser("admin"), false));
       },
       false, false, false, false, "管理员账号"},
      {"a kept last error while idle",
       [](HomeSnapshot& s) { s.connection = testing::stateOf({.phase = Phase::idle, .lastError = "连接失败"}); }, false,
       false, false, true, "VIP会员"},
      {"failed", [](HomeSnapshot& s) { s.connection = testing::stateOf({.phase = Phase::failed}); }, false, false,
       false, true, "VIP会员"},
      {"degraded", [](HomeSnapshot& s) { s.connection = testing::stateOf({.phase = Phase::connectedDegraded}); }, false,
       false, true, false, "VIP会员"},
      {"a notice",
       [](HomeSnapshot& s) {
         // A notice raises its own card and leaves the failure card hidden, whereas a kept last
         // error shows the failure card even though the phase is idle.
         s.connection = testing::stateOf({.phase = Phase::idle, .userNotice = "仅用于访问国内服务"});
       },
       false, true, false, false, "VIP会员"},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so that one row's change cannot leak into the next.
    HomeSnapshot snapshot = testing::signedInSnapshot();
    c.change(snapshot);
    const HomeViewModel vm = viewOf(snapshot);
    EXPECT_EQ(vm.loginCard.has_value(), c.loginCard) << c.what;
    EXPECT_EQ(vm.notice.has_value(), c.notice) << c.what;
    EXPECT_EQ(vm.lineIssue.has_value(), c.lineIssue) << c.what;
    // The failure part is a plain member with a visibility flag, unlike the optional cards checked
    // above it.
    EXPECT_EQ(vm.failure.visible, c.failure) << c.what;
    EXPECT_EQ(vm.header.accountLabel, t(c.accountLabel)) << c.what;
  }
}

TEST(HomeViewModelTest, TheLineAreaFollowsTheLineList) {
  struct Case {
    const char* what;
    AsyncValue<NodesLoadState> nodes;
    HomeLineArea area;
    // Without a value the view model must have no load error at all, which is not the same as an
    // empty message.
    std::optional<const char*> errorMessage;
  };
  const auto failed = std::make_exception_ptr(std::runtime_error("offline"));
  // A loading state that still carries the previous list. The kept value is what separates a
  // reload, where the area stays `data`, from a first load, where it is `loading`.
  AsyncValue<NodesLoadState> reloading =
      AsyncValue<NodesLoadState>::loading().keepingValueOf(AsyncValue<NodesLoadState>::data(testing::sampleLoad()));
  // Area and error are separate answers. A cached list with a failed refresh stays in the `data`
  // area and shows its own error text, while a load that failed without a list gives the `error`
  // area and general advice, not the exception's "offline".
  const std::vector<Case> cases = {
      {"first load", AsyncValue<NodesLoadState>::loading(), HomeLineArea::loading, std::nullopt},
      {"a reload keeps the card", reloading, HomeLineArea::data, std::nullopt},
      {"failed", AsyncValue<NodesLoadState>::failure(failed), HomeLineArea::error, "检查网络后重试"},
      {"from the cache with a failed refresh",
       AsyncValue<NodesLoadState>::data(testing::sampleLoad(t("网络异常，已显示上次节点列表"))), HomeLineArea::data,
       "网络异常，已显示上次节点列表"},
      {"fresh", AsyncValue<NodesLoadState>::data(testing::sampleLoad()), HomeLineArea::data, std::nullopt},
  };
  for (const Case& c : cases) {
    HomeSnapshot snapshot = testing::signedInSnapshot();
    snapshot.nodes = c.nodes;
    const HomeViewModel vm = viewOf(snapshot);
    EXPECT_EQ(vm.lineArea, c.area) << c.what;
    // Must stop the test on a mismatch, because the comparison below dereferences the expected
    // text as soon as the view model has an error.
    ASSERT_EQ(vm.loadError.has_value(), c.errorMessage.has_value()) << c.what;
    if (vm.loadError) {
      EXPECT_EQ(vm.loadError->message, t(*c.errorMessage)) << c.what;
    }
  }
  HomeSnapshot failedList = testing::signedInSnapshot();
  failedList.nodes = AsyncValue<NodesLoadState>::failure(failed);
  EXPECT_EQ(viewOf(failedList, en).loadError->message, t("Check your network and retry"));
}

TEST(HomeViewModelTest, PowerAndSwitchButtons) {
  struct Case {
    StateSpec state;
    bool hasLine;
    const char* powerLabel;
    bool tappable;
    const char* switchLabel;
    bool switchEnabled;
  };
  // An idle screen without a line cannot connect, but switching stays enabled so that a line can
  // be chosen. While disconnecting it is the other way round: "Connect" can be tapped and
  // switching is refused. A failure offers "Retry" unless the tunnel still runs, and then
  // "Disconnect".
  const std::vector<Case> cases = {
      {{.phase = Phase::idle}, true, "Connect", true, "Switch line", true},
      {{.phase = Phase::idle}, false, "Connect", false, "Switch line", true},
      {{.phase = Phase::connecting}, true, "Cancel", true, "Switching line…", false},
      {{.phase = Phase::disconnecting}, true, "Connect", true, "Switching line…", false},
      {{.phase = Phase::connected}, true, "Disconnect", true, "Switch line", true},
      {{.phase = Phase::failed, .message = "连接失败"}, true, "Retry", true, "Switch line", true},
      {{.phase = Phase::failed, .message = "连接失败", .failedButTunnelRunning = true},
       true,
       "Disconnect",
       true,
       "Switch line",
       true},
  };
  for (const Case& c : cases) {
    HomeSnapshot snapshot = testing::signedInSnapshot(testing::stateOf(c.state));
    if (!c.hasLine) snapshot.selectedNode.reset();
    const HomeViewModel vm = viewOf(snapshot, en);
    // A failed check names the phase of its row. Idle and failed occur twice, told apart by
    // `hasLine` and by `failedButTunnelRunning`.
    EXPECT_EQ(vm.power.label, t(c.powerLabel)) << nameOf(c.state.phase).toStdString();
    EXPECT_EQ(vm.power.tappable, c.tappable) << nameOf(c.state.phase).toStdString();
    EXPECT_EQ(vm.switchButton, (HomeSwitchButtonView{t(c.switchLabel), c.switchEnabled}))
        << nameOf(c.state.phase).toStdString();
  }
}

TEST(HomeViewModelTest, TheHeaderWarnsOfAFailedAccountRefresh) {
  HomeSnapshot snapshot = testing::signedInSnapshot();
  EXPECT_EQ(viewOf(snapshot).header.warning, std::nullopt);
  snapshot.membership = AsyncValue<CachedLoadState<MembershipInfo>>::data(CachedLoadState<MembershipInfo>(
      testing::activeMembership(), true, std::nullopt, t("网络异常，已显示上次会员状态")));
  EXPECT_EQ(viewOf(snapshot).header.warning, t("网络异常，已显示上次会员状态"));
  // The membership warning set before is still in the snapshot, so this also checks the
  // precedence: with both refreshes failed, the header shows the account's text.
  snapshot.user = AsyncValue<CachedLoadState<UserInfo>>::data(
      CachedLoadState<UserInfo>(testing::signedInUser(), true, std::nullopt, t("网络异常，已显示上次账户数据")));
  EXPECT_EQ(viewOf(snapshot).header.warning, t("网络异常，已显示上次账户数据"));
  EXPECT_EQ(viewOf(snapshot, en).header.title, t("Tarnwick Global"));
}

// A failure sentence that advises switching lines reads as a line switch that is still busy:
// the power button and the retry actions cancel, and switching is refused. Deliberate; a
// change here is a decision, not a fix.
TEST(HomeViewModelTest, AFailureAdvisingASwitchReadsAsABusySwitch) {
  const VpnUiState failed = testing::stateOf({.phase = Phase::failed,
                                              .message = "线路未就绪，请切换线路",
                                              .lastError = "线路未就绪，请切换线路",
                                              .failureReason = ConnectionFailureReason::probeNoHandshake});
  const HomeViewModel vm = viewOf(testing::signedInSnapshot(failed));
  EXPECT_EQ(vm.power.label, t("取消"));
  EXPECT_EQ(vm.statusLine.icon, AppIcons::swapHoriz);
  EXPECT_EQ(vm.statusLine.text, t("正在断开旧线路并连接新线路，请稍候。"));
  EXPECT_EQ(vm.switchButton, (HomeSwitchButtonView{t("正在切换线路…"), false}));
  EXPECT_EQ(vm.network.rows[2].value, t("正在切换线路，请稍候"));
  // The failure card stays visible although the other parts read as a switch in progress.
  EXPECT_TRUE(vm.failure.visible);

  // The second half checks that the actions agree with the labels. The scheduler must be in place
  // before anything is spawned, and it outlives the environment and the actions because it is
  // declared first.
  platform::VirtualScheduler scheduler;
  const platform::ScopedScheduler useScheduler(scheduler);
  testing::FakeHomeEnvironment env;
  env.state = failed;
  env.selected = testing::sampleNode("hk-01");
  HomeActions actions(env);
  platform::spawn(actions.onPrimary(), QStringLiteral("retry"));
  platform::spawn(actions.openNodes(), QStringLiteral("switch"));
  scheduler.runPending();
  // The primary action cancelled and did not connect again, and the attempt to open the line list
  // ended in a snack bar with the disabled switch button's label.
  EXPECT_EQ(env.calls, QStringList{"cancelConnect"});
  EXPECT_EQ(env.snacks, QStringList{t("正在切换线路…")});
}

}  // namespace
}  // namespace brisvale
