// The home screen's actions, flow by flow, over an environment whose every wait the test
// resolves: which controller operations run, which pages open, what the user is told, and that
// nothing happens once the screen is gone.

#include "pages/home/home_actions.h"

#include <gtest/gtest.h>

#include <vector>

#include "home_test_support.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"

namespace brisvale {

using platform::nameOf;

namespace {

using testing::Phase;
using testing::StateSpec;
using testing::t;

// Drives HomeActions over a fake environment that records calls, snack texts, notices and pages. A
// flow started here runs until it reaches a wait; the test then completes the matching gate in env
// and calls settle(), which resumes the flow. Completing a gate without settling is not enough for
// the checks that follow.
class HomeActionsTest : public ::testing::Test {
 protected:
  // A selected line and a catalog are the common starting point; tests that need no line clear
  // env.selected themselves.
  HomeActionsTest() {
    env.selected = testing::sampleNode("hk-01");
    env.catalogValue = testing::sampleLines().catalog;
  }

  // Every wait still open ends, so no flow stays suspended after the test.
  ~HomeActionsTest() override {
    // The screen is marked as gone before the gates open, so flows resumed here stop instead of
    // starting more work.
    env.shown = false;
    env.loggedIn.complete(false);
    env.nodes.complete(testing::sampleLoad());
    env.user.complete(CachedLoadState<UserInfo>(testing::signedInUser(), false));
    env.confirmAnswer.complete(std::nullopt);
    env.sheetAnswer.complete(FailureSheetChoice::none);
    env.locationsAnswer.complete(std::nullopt);
    env.loginClosed.complete(true);
    env.prefill.complete(SubmitTicketPrefill{});
    env.report.complete(QString());
    // Operations that a test holds open by name have gates of their own and need releasing as
    // well.
    for (auto& [name, gate] : env.held) gate.complete(true);
    settle();
  }

  // Takes ownership of the task and runs it up to its first open wait, so a test can check at once
  // what happened before that wait.
  void start(QCoro::Task<void> task) {
    platform::spawn(std::move(task), QStringLiteral("home action under test"));
    settle();
  }
  void settle() { scheduler.runPending(); }
  void setState(const StateSpec& spec) { env.state = testing::stateOf(spec); }

  // The order of these members matters. The scheduler must exist before it is installed as the
  // current one, and actions works on env, so it is built last and destroyed first.
  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler useScheduler{scheduler};
  testing::FakeHomeEnvironment env;
  HomeActions actions{env};
};

TEST_F(HomeActionsTest, ThePowerButtonDecidesByTheStateWhenTapped) {
  struct Case {
    const char* what;
    StateSpec state;
    bool hasLine;
    QStringList calls;
    QStringList snacks;
  };
  // The rows fix the order of the decisions. Busy comes first, so verifying cancels even without a
  // line; a missing line comes next and stops a failed state with a hint. A failure counts as busy
  // when its message advises switching lines, while the plain 连接失败 does not. A failed state with
  // the system tunnel still active is disconnected instead of retried, and the reason is passed
  // along.
  const std::vector<Case> cases = {
      {"busy by phase", {.phase = Phase::connecting}, true, {"cancelConnect"}, {}},
      {"busy by a failure advising a switch",
       {.phase = Phase::failed, .message = "线路未就绪，请切换线路"},
       true,
       {"cancelConnect"},
       {}},
      {"busy, even without a line", {.phase = Phase::verifying}, false, {"cancelConnect"}, {}},
      {"no line", {.phase = Phase::failed, .message = "连接失败"}, false, {}, {t("请先选择线路")}},
      {"connected", {.phase = Phase::connected}, true, {"disconnect"}, {}},
      {"degraded", {.phase = Phase::connectedDegraded}, true, {"disconnect"}, {}},
      {"failed with the tunnel up",
       {.phase = Phase::failed, .message = "连接失败", .systemVpnActive = true},
       true,
       {"disconnectForNodeSwitch user_stale_disconnect"},
       {}},
  };
  for (const Case& c : cases) {
    // The environment is shared by all rows, so the logs are emptied to keep one row's calls out
    // of the next.
    env.calls.clear();
    env.snacks.clear();
    setState(c.state);
    env.selected = c.hasLine ? std::optional<NodeInfo>(testing::sampleNode("hk-01")) : std::nullopt;
    start(actions.onPrimary());
    EXPECT_EQ(env.calls, c.calls) << c.what;
    EXPECT_EQ(env.snacks, c.snacks) << c.what;
  }
}

TEST_F(HomeActionsTest, IdleSignedInConnectsTheSelectedLineOnceTheSignInStateIsKnown) {
  // Disconnecting is busy by its phase, but the power button does not cancel a disconnect.
  for (const Phase phase : {Phase::idle, Phase::disconnecting}) {
    env.calls.clear();
    // A fresh gate, because the one from the previous phase has already been completed and would
    // not hold the flow.
    env.loggedIn = {};
    setState({.phase = phase});
    start(actions.onPrimary());
    // The connect call must be absent while the sign-in answer is pending.
    EXPECT_EQ(env.calls, QStringList{"isLoggedIn"});
    env.loggedIn.complete(true);
    settle();
    EXPECT_EQ(env.calls, (QStringList{"isLoggedIn", "connect hk-01"})) << nameOf(phase).toStdString();
  }
}

TEST_F(HomeActionsTest, SignedOutTheScreenAsksToSignInAndClearsTheNoticeOnlyOnceTheSignInPageClosed) {
  // The notice and the snack are two different texts, and both follow the language of the
  // environment.
  env.language = std::make_shared<AppLocalizationsEn>();
  start(actions.onPrimary());
  env.loggedIn.complete(false);
  settle();
  EXPECT_EQ(env.notices, QStringList{"Sign in to connect. Membership is not required during beta."});
  EXPECT_EQ(env.snacks, QStringList{"Sign in to connect"});
  EXPECT_EQ(env.pages, QStringList{"login"});
  // The login page is open at this point, so the notice behind it has to stay.
  EXPECT_FALSE(env.calls.contains("clearUserNotice"));
  env.loginClosed.complete(true);
  settle();
  EXPECT_EQ(env.calls.last(), QStringLiteral("clearUserNotice"));
  // Closing the login page does not resume the connect, even though the page reported true; the
  // user has to tap again.
  EXPECT_FALSE(env.calls.contains("connect hk-01"));
}

TEST_F(HomeActionsTest, NothingHappensOnceTheScreenWentDuringAWait) {
  start(actions.onPrimary());
  // The screen goes while the sign-in question is open. The answer is yes, so a flow that did not
  // look again after the wait would connect.
  env.shown = false;
  env.loggedIn.complete(true);
  settle();
  EXPECT_EQ(env.calls, QStringList{"isLoggedIn"});

  // The first flow has ended, so the same environment can stand for a visible screen again for the
  // second case.
  env.shown = true;
  start(actions.openSubmitTicket());
  env.shown = false;
  env.prefill.complete(SubmitTicketPrefill{});
  settle();
  EXPECT_EQ(env.pages, QStringList());
}

TEST_F(HomeActionsTest, ThePickerIsRefusedWhileBusyAndAskedForWhileConnected) {
  // While a profile is being requested the picker is refused before anything is asked or prepared,
  // and the user just sees a hint.
  setState({.phase = Phase::requestingProfile});
  start(actions.openNodes());
  EXPECT_EQ(env.snacks, QStringList{t("正在切换线路…")});
  EXPECT_EQ(env.calls, QStringList());

  // A connected line asks first; any answer but the primary one changes nothing.
  for (const std::optional<AppConfirmDialogResult> answer :
       {std::optional(AppConfirmDialogResult::secondary), std::optional<AppConfirmDialogResult>()}) {
    env.calls.clear();
    // Each answer needs its own unopened gate, otherwise the second round would receive the first
    // round's answer.
    env.confirmAnswer = {};
    setState({.phase = Phase::connected});
    start(actions.openNodes());
    EXPECT_EQ(env.calls, QStringList{t("confirm 切换线路")});
    env.confirmAnswer.complete(answer);
    settle();
    // The log is unchanged after the answer: no preparation and no loading follow a refusal or a
    // dismissed dialog.
    EXPECT_EQ(env.calls, QStringList{t("confirm 切换线路")});
    // The opening flag must be released on this early exit too, or the picker could not be opened
    // again.
    EXPECT_FALSE(actions.isOpeningNodes());
  }
}

TEST_F(HomeActionsTest, AConfirmedSwitchWhileConnectedReconnectsTheChosenLine) {
  setState({.phase = Phase::connected});
  // The user is answered in advance, so the line list is the one wait that still holds back the
  // page.
  env.user.complete(CachedLoadState<UserInfo>(testing::signedInUser("admin"), false));
  start(actions.openNodes());
  env.confirmAnswer.complete(AppConfirmDialogResult::primary);
  settle();
  // The line list and the user are awaited together.
  EXPECT_EQ(env.calls,
            (QStringList{t("confirm 切换线路"), "prepareForNodeSelectionIfNeeded", "nodesLoad", "currentUser"}));
  EXPECT_EQ(env.pages, QStringList());
  env.nodes.complete(testing::sampleLoad());
  settle();
  // A hard assertion, because front() on an empty list is undefined.
  ASSERT_EQ(env.locationsArgs.size(), 1u);
  const LocationsPageArgs& args = env.locationsArgs.front();
  EXPECT_EQ(args.selectedNode->id, QStringLiteral("hk-01"));
  // The connected line is reported as the selected one because the phase is connected; an idle
  // screen passes none.
  EXPECT_EQ(args.connectedNodeId, QStringLiteral("hk-01"));
  EXPECT_TRUE(args.connected);
  EXPECT_TRUE(args.showOperatorTabs);
  EXPECT_EQ(args.pageType, LocationPageType::shared);
  EXPECT_EQ(args.loadState, testing::sampleLoad());

  env.calls.clear();
  // The chosen cn-sh-01 differs from hk-01, which is what leads to a reconnect.
  env.locationsAnswer.complete(testing::sampleNode("cn-sh-01"));
  settle();
  // The choice is stored before the notice and the reconnect, so both work with the new line.
  EXPECT_EQ(env.calls, (QStringList{"setNode cn-sh-01", "showNodeNotice", "reconnect cn-sh-01"}));
  EXPECT_EQ(env.notices, QStringList{t("仅用于访问国内服务")});
}

// Two questions decide the outcome: is the chosen line a different one, and what is the phase when
// the picker returns. Connected with another line reconnects, failed with another line connects
// after the sign-in check, and the same line or an idle screen just stores the choice.
TEST_F(HomeActionsTest, WhatTheChosenLineStartsDependsOnThePhaseWhenThePickerCloses) {
  struct Case {
    const char* what;
    Phase atOpen;
    Phase atReturn;
    const char* chosen;
    // Empty means that sign-in must not be asked; an unexpected question would appear in the
    // compared calls.
    std::optional<bool> signedIn;  // asked only when a connect may follow
    QStringList after;             // calls once the picker returned
  };
  const std::vector<Case> cases = {
      {"the same line while connected",
       Phase::connected,
       Phase::connected,
       "hk-01",
       std::nullopt,
       {"setNode hk-01", "showNodeNotice"}},
      {"another line after a failure, signed in",
       Phase::failed,
       Phase::failed,
       "jp-01",
       true,
       {"setNode jp-01", "showNodeNotice", "isLoggedIn", "connect jp-01"}},
      {"another line after a failure, signed out",
       Phase::failed,
       Phase::failed,
       "jp-01",
       false,
       {"setNode jp-01", "showNodeNotice", "isLoggedIn"}},
      {"the same line after a failure",
       Phase::failed,
       Phase::failed,
       "hk-01",
       std::nullopt,
       {"setNode hk-01", "showNodeNotice"}},
      {"another line while idle", Phase::idle, Phase::idle, "jp-01", std::nullopt, {"setNode jp-01", "showNodeNotice"}},
      // The phase is read again once the picker closed.
      {"connected when opened, failed when closed",
       Phase::connected,
       Phase::failed,
       "jp-01",
       true,
       {"setNode jp-01", "showNodeNotice", "isLoggedIn", "connect jp-01"}},
      {"failed when opened, connected when closed",
       Phase::failed,
       Phase::connected,
       "jp-01",
       std::nullopt,
       {"setNode jp-01", "showNodeNotice", "reconnect jp-01"}},
  };
  for (const Case& c : cases) {
    // Assigning a new environment resets the logs and gates of the same object, so actions keeps
    // working on it.
    env = testing::FakeHomeEnvironment();
    env.selected = testing::sampleNode("hk-01");
    // This message does not make a failed state busy, as the power button's table shows, so the
    // picker opens.
    setState({.phase = c.atOpen, .message = "连接失败"});
    // The three answers are given before the start, so the flow runs straight to the picker. The
    // confirmation is used only by the rows that open while connected.
    env.confirmAnswer.complete(AppConfirmDialogResult::primary);
    env.nodes.complete(testing::sampleLoad());
    env.user.complete(CachedLoadState<UserInfo>(testing::signedInUser(), false));
    start(actions.openNodes());
    ASSERT_EQ(env.pages, QStringList{"locations"}) << c.what;
    env.calls.clear();
    // The phase changes while the picker is on screen, before the choice comes back. For the last
    // row this turns a connect into a reconnect.
    setState({.phase = c.atReturn, .message = "连接失败"});
    env.locationsAnswer.complete(testing::sampleNode(c.chosen));
    settle();
    if (c.signedIn) {
      env.loggedIn.complete(*c.signedIn);
      settle();
    }
    EXPECT_EQ(env.calls, c.after) << c.what;
  }
}

TEST_F(HomeActionsTest, APickerClosedWithoutAChoiceChangesNothing) {
  env.nodes.complete(testing::sampleLoad());
  // The role is "ops" here and "admin" elsewhere; both count as operator roles.
  env.user.complete(CachedLoadState<UserInfo>(testing::signedInUser("ops"), false));
  start(actions.openNodes());
  // Drops the calls made while opening, so the empty list below speaks for the time after the
  // picker closed.
  env.calls.clear();
  env.locationsAnswer.complete(std::nullopt);
  settle();
  EXPECT_EQ(env.calls, QStringList());
  // Idle: no connected line; an operator role sees its tabs.
  EXPECT_EQ(env.locationsArgs.front().connectedNodeId, std::nullopt);
  EXPECT_FALSE(env.locationsArgs.front().connected);
  EXPECT_TRUE(env.locationsArgs.front().showOperatorTabs);
}

TEST_F(HomeActionsTest, WithoutTheUserThePickerOpensWithoutOperatorTabsAndWithoutTheLinesItDoesNot) {
  UserInfo guestAdmin = testing::signedInUser("admin");
  // An operator role together with guest status must not unlock the tabs.
  guestAdmin.authStatus = AuthStatus::guest;
  env.user.complete(CachedLoadState<UserInfo>(guestAdmin, false));
  env.nodes.complete(testing::sampleLoad());
  start(actions.openNodes());
  ASSERT_EQ(env.locationsArgs.size(), 1u);
  EXPECT_FALSE(env.locationsArgs.back().showOperatorTabs);  // operator tabs need an authenticated user
  env.locationsAnswer.complete(std::nullopt);
  settle();

  env.locationsAnswer = {};
  env.user = {};
  // A failed user lookup is not fatal: the picker still opens, just without the tabs. The
  // completed line list from the first opening is used again.
  env.user.fail(std::runtime_error("network down"));
  start(actions.openNodes());
  ASSERT_EQ(env.locationsArgs.size(), 2u);
  EXPECT_FALSE(env.locationsArgs.back().showOperatorTabs);
  env.locationsAnswer.complete(std::nullopt);
  settle();

  env.nodes = {};
  env.user = {};
  env.user.complete(CachedLoadState<UserInfo>(testing::signedInUser(), false));
  env.nodes.fail(std::runtime_error("no lines"));
  start(actions.openNodes());
  // The count stays at two because without lines there is nothing to pick from, and the flag below
  // shows that the failure also releases the opening state.
  EXPECT_EQ(env.locationsArgs.size(), 2u);
  EXPECT_FALSE(actions.isOpeningNodes());
}

TEST_F(HomeActionsTest, ASecondOpeningWhileOneRunsPushesNoSecondPicker) {
  start(actions.openNodes());
  // The first opening is waiting for its data, so the second returns without starting the
  // preparation again.
  start(actions.openNodes());
  EXPECT_EQ(env.calls.count("prepareForNodeSelectionIfNeeded"), 1);
  env.nodes.complete(testing::sampleLoad());
  env.user.complete(CachedLoadState<UserInfo>(testing::signedInUser(), false));
  settle();
  // Now the picker itself is on screen, and an opening is still refused until it returns.
  start(actions.openNodes());
  EXPECT_EQ(env.pages, QStringList{"locations"});
  env.locationsAnswer.complete(std::nullopt);
  settle();
  EXPECT_FALSE(actions.isOpeningNodes());
  // With a new gate the next picker stays open. The lines and the user are still answered, so it
  // is pushed within the same start.
  env.locationsAnswer = {};
  start(actions.openNodes());
  EXPECT_EQ(env.pages, (QStringList{"locations", "locations"}));
}

TEST_F(HomeActionsTest, DisconnectAndRetryConnectsTheLineSelectedWhenItStarted) {
  // Holds the disconnect open, so the selection can change in the middle of the flow.
  env.held[QStringLiteral("disconnect")] = {};
  start(actions.disconnectAndRetry());
  env.selected = testing::sampleNode("jp-01");
  env.held[QStringLiteral("disconnect")].complete(true);
  settle();
  // The line is remembered before the disconnect: hk-01 is connected although jp-01 is selected by
  // then.
  EXPECT_EQ(env.calls, (QStringList{"disconnect", "connect hk-01"}));

  env.calls.clear();
  env.selected.reset();
  start(actions.disconnectAndRetry());
  // Without a line nothing is disconnected either, so the check comes before the first operation.
  EXPECT_EQ(env.calls, QStringList());
  EXPECT_EQ(env.snacks, QStringList{t("请先选择线路")});
}

TEST_F(HomeActionsTest, DiagnosticsGoToTheClipboardOrTheShareSheet) {
  start(actions.copyDiagnostics());
  // The report is requested at once, while the clipboard waits for its text.
  EXPECT_EQ(env.calls, QStringList{"buildText hk-01 hk-01"});
  env.report.complete(QStringLiteral("report"));
  settle();
  EXPECT_EQ(env.clipboard, QStringList{"report"});
  EXPECT_EQ(env.snacks, QStringList{t("已复制诊断日志")});

  // The report gate is already complete, so sharing finishes within start().
  start(actions.shareDiagnostics());
  EXPECT_EQ(env.shared, QStringList{"report"});

  // A report that fails shows nothing.
  env.report = {};
  // Without a selected line the recorded request holds a dash in both places.
  env.selected.reset();
  env.report.fail(std::runtime_error("report failed"));
  start(actions.copyDiagnostics());
  EXPECT_EQ(env.calls.last(), QStringLiteral("buildText - -"));
  EXPECT_EQ(env.clipboard, QStringList{"report"});
  // The one snack is still the one from the successful copy; neither sharing nor the failed report
  // added another.
  EXPECT_EQ(env.snacks.size(), 1);
}

TEST_F(HomeActionsTest, TheSubmitTicketPageOpensWithTheBuiltPrefill) {
  start(actions.openSubmitTicket());
  // The page must not open before the prefill is ready, since it receives it as an argument.
  EXPECT_EQ(env.pages, QStringList());
  const SubmitTicketPrefill prefill = SubmitTicketPrefill::from(t("超时"), testing::sampleNode("hk-01"), "v", "d");
  env.prefill.complete(prefill);
  settle();
  EXPECT_EQ(env.pages, QStringList{"submitTicket"});
  EXPECT_EQ(env.pushedPrefill, prefill);
}

TEST_F(HomeActionsTest, TheFailureSheetRunsItsClosingActionAfterItClosed) {
  struct Case {
    FailureSheetChoice choice;
    QStringList calls;
  };
  // Each choice maps to the calls that follow once the sheet has closed. Retry goes through the
  // sign-in check, while disconnectAndRetry does not. The switchLine row stops at its two loads
  // because their gates stay open, and the fixture's destructor ends that flow.
  const std::vector<Case> cases = {
      {FailureSheetChoice::none, {}},
      {FailureSheetChoice::retry, {"isLoggedIn", "connect hk-01"}},
      {FailureSheetChoice::disconnect, {"disconnectForNodeSwitch failure_panel_sheet"}},
      {FailureSheetChoice::disconnectAndRetry, {"disconnect", "connect hk-01"}},
      {FailureSheetChoice::switchLine, {"prepareForNodeSelectionIfNeeded", "nodesLoad", "currentUser"}},
      {FailureSheetChoice::submitTicket, {"buildSubmitTicketPrefill"}},
  };
  const VpnUiState failed = testing::stateOf({.phase = Phase::failed, .message = "连接失败", .lastError = "x"});
  for (const Case& c : cases) {
    env.calls.clear();
    env.sheetAnswer = {};
    env.state = failed;
    // Signed in from the start, so the retry row reaches its connect without a further step.
    env.loggedIn.complete(true);
    start(actions.showFailureDetails(failed));
    EXPECT_EQ(env.calls, QStringList{"failureSheet"});
    // The sheet keeps the state it was opened with.
    env.state = testing::stateOf({.phase = Phase::idle});
    // The environment already says idle, so equality proves that the sheet works on the snapshot
    // passed to it.
    EXPECT_EQ(env.sheetSnapshots.back(), failed);
    env.calls.clear();
    // The failed state is restored before the choice arrives, so the closing action meets a
    // failure, with a message that does not count as busy.
    env.state = failed;
    env.sheetAnswer.complete(c.choice);
    settle();
    EXPECT_EQ(env.calls, c.calls) << static_cast<int>(c.choice);
  }
}

TEST_F(HomeActionsTest, CopyAndExportRunWhileTheFailureSheetStaysOpen) {
  // The gate of the sheet's answer is left closed for the whole test, which is what keeps the
  // sheet open.
  start(actions.showFailureDetails(env.state));
  env.report.complete(QStringLiteral("redacted report"));
  // These callbacks were handed to the sheet when it opened, and calling them stands for a tap on
  // its buttons.
  env.sheetCopyLog();
  settle();
  env.sheetExport();
  settle();
  EXPECT_EQ(env.clipboard, QStringList{"redacted report"});
  EXPECT_EQ(env.shared, QStringList{"redacted report"});
  // Copying confirms with a snack, but exporting adds none.
  EXPECT_EQ(env.snacks, QStringList{t("已复制诊断日志")});
  EXPECT_EQ(env.calls.count("failureSheet"), 1);
}

TEST_F(HomeActionsTest, ANewSelectedLineNoticeShowsOnceAndIsCleared) {
  actions.onSelectedNodeNotice(t("上次节点暂不可用，已为你切换到推荐节点"));
  actions.onSelectedNodeNotice(std::nullopt);
  EXPECT_EQ(env.snacks, QStringList{t("上次节点暂不可用，已为你切换到推荐节点")});
  // The notice is cleared as part of showing it. The empty notice that follows shows nothing and
  // clears nothing, so the count stays at 1.
  EXPECT_EQ(env.selectedNodeNoticesCleared, 1);
}

}  // namespace
}  // namespace brisvale
