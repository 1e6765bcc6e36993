// The close coordinator's flows in the real root (navigator, overlay host, the real
// confirmation dialog answered by its buttons), with a fake window channel and a fake
// connection whose waits the test resolves, in virtual time; and the exit after a failed stop
// with the real connection controller over a tunnel double that fails, then succeeds.

#include "pages/window_close/windows_window_close_coordinator.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "close_fakes.h"
#include "completer.h"
#include "connection_rules/connection_texts.h"
#include "controller_harness.h"
#include "keyboard.h"
#include "platform/async/spawn.h"
#include "screen_harness.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_single_instance_diagnostics.h"
#include "widget_finder.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"
#include "widgets/root_keys.h"

namespace brisvale {
namespace {

using Phase = VpnConnectionPhase;
using testing::Completer;
using testing::FakeBridge;
using testing::FakeConnection;
using testing::Log;
using testing::ScreenHarness;

// The phase argument wins over a phase in the patch; fields left out stay as in the initial state.
VpnUiState in(Phase phase, VpnUiStatePatch patch = {}) {
  patch.phase = phase;
  return VpnUiState::initial().copyWith(patch);
}

// Tests set the fake connection's state, ask to close through the fake bridge, answer the dialog,
// then read the shared log, which holds the calls of both fakes in order.
class CloseCoordinatorTest : public ::testing::Test {
 protected:
  // The screen starts first because the coordinator works through the root keys, which need a root
  // to point at.
  void SetUp() override {
    screen_.start();
    WindowsWindowCloseCoordinator::Seams seams;
    auto bridge = std::make_unique<FakeBridge>(log_);
    auto connection = std::make_unique<FakeConnection>(log_);
    // The raw pointers are taken before the moves; afterwards the coordinator owns both fakes and
    // the tests reach them only through these.
    bridge_ = bridge.get();
    connection_ = connection.get();
    seams.bridge = std::move(bridge);
    seams.connection = std::move(connection);
    // Lent, not handed over: the record is a member of the fixture, declared before the
    // coordinator, and so outlives it.
    seams.singleInstance = &singleInstance_;
    coordinator_ = std::make_unique<WindowsWindowCloseCoordinator>(rootNavigatorKey(), rootScaffoldMessengerKey(),
                                                                   std::move(seams));
    platform::spawn(coordinator_->installIfNeeded(), QStringLiteral("install"));
    screen_.settle();
    // Drops the entries made by the install, so each test's log begins with its own actions.
    log_.clear();
  }

  // The coordinator goes while the screen and its root still stand. A test that has already reset
  // it loses nothing, as resetting an empty pointer does nothing.
  void TearDown() override { coordinator_.reset(); }

  // Null when no modal is open or when the top one is of another type, so tests can use it to ask
  // whether the question is shown.
  AppConfirmDialog* dialog() { return qobject_cast<AppConfirmDialog*>(screen_.overlays().topModalContent()); }
  // Takes the last part of the button's key: primary, secondary or destructive. The assertion
  // leaves only this helper when no dialog is open; the calling test goes on.
  void press(const char* button) {
    AppConfirmDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    testing::click(testing::findByKey<QPushButton>(*open, QStringLiteral("appConfirmDialog.%1").arg(button)));
    // Runs what the answer set off until nothing more is ready, so the caller may read the log
    // straight away.
    screen_.settle();
  }
  void requestClose() {
    bridge_->requestClose();
    screen_.settle();
  }

  ScreenHarness screen_;
  Log log_;
  WindowsSingleInstanceDiagnostics singleInstance_;
  // Both pointers dangle once the coordinator is reset; a test that resets it early must not use
  // them afterwards.
  FakeBridge* bridge_ = nullptr;
  FakeConnection* connection_ = nullptr;
  std::unique_ptr<WindowsWindowCloseCoordinator> coordinator_;
};

// A second install must add neither a second handler nor a second query, which the log cleared in
// SetUp would show.
TEST_F(CloseCoordinatorTest, InstallsOnceAndRecordsTheSingleInstanceFacts) {
  EXPECT_TRUE(bridge_->installed());
  platform::spawn(coordinator_->installIfNeeded(), QStringLiteral("install again"));
  screen_.settle();
  EXPECT_TRUE(log_.empty()) << "the second call does nothing";
  // The text is compared whole, so the order of the fields counts as well as their values.
  EXPECT_EQ(platform::dumpJson(*singleInstance_.snapshotFields()),
            R"({"single_instance_enabled":true,"single_instance_is_primary":true,"second_instance_detected":false})");
}

// Builds a second coordinator with its own log and record beside the fixture's. Both use the same
// root keys, so its question appears on the fixture's screen and the fixture's helpers can answer
// it.
TEST_F(CloseCoordinatorTest, FactsThatCannotBeFetchedLeaveTheRecordEmptyAndTheCloseWorking) {
  Log log;
  WindowsSingleInstanceDiagnostics record;
  WindowsWindowCloseCoordinator::Seams seams;
  auto bridge = std::make_unique<FakeBridge>(log);
  // Set before the move, because the install below is what asks for the facts.
  bridge->diagnosticsFail = true;
  FakeBridge* raw = bridge.get();
  seams.bridge = std::move(bridge);
  seams.connection = std::make_unique<FakeConnection>(log);
  seams.singleInstance = &record;
  WindowsWindowCloseCoordinator coordinator(rootNavigatorKey(), rootScaffoldMessengerKey(), std::move(seams));
  auto install = coordinator.installIfNeeded();
  // Run to its end here instead of spawned, so an exception leaving the install would fail the
  // test.
  screen_.scheduler().run(install);  // the failure of the facts does not reach the caller
  // The handler is installed before the facts are asked for, so their failure cannot cost the
  // close its handling.
  EXPECT_EQ(log, (Log{"install", "getSingleInstanceDiagnostics"}));
  EXPECT_FALSE(record.snapshotFields().has_value());
  raw->requestClose();
  screen_.settle();
  EXPECT_NE(dialog(), nullptr);
  // Answers the question while the local coordinator is still alive, so no dialog is left open
  // when it goes out of scope.
  press("secondary");
}

// A second start of the program leaves its mark in the record and nothing else: no question, no
// snack bar and no call to the window.
TEST_F(CloseCoordinatorTest, AnActivationOnlyMarksTheSecondInstance) {
  bridge_->activate();
  screen_.settle();
  EXPECT_TRUE(singleInstance_.secondInstanceDetected());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(screen_.overlays().modalCount(), 0);
  EXPECT_EQ(screen_.overlays().currentSnackBarText(), QString());
}

TEST_F(CloseCoordinatorTest, IdleAsksTheNormalQuestionAndExitsWithoutADisconnect) {
  requestClose();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->titleLabel().text(), QStringLiteral("关闭Orvanta？"));
  EXPECT_EQ(testing::findByKey<QPushButton>(*dialog(), u"appConfirmDialog.destructive")->text(),
            QStringLiteral("退出程序"));
  press("destructive");
  // The whole log is this one entry, which also shows that no disconnect was begun.
  EXPECT_EQ(log_, Log{"completeClose"});
  EXPECT_FALSE(coordinator_->isHandlingClose());
}

// The state is failed, not connected: a tunnel that still runs is enough to make the exit
// disconnect first.
TEST_F(CloseCoordinatorTest, ExitWithATunnelDisconnectsFirstAndClosesOnlyAfterIt) {
  connection_->state_ = in(Phase::failed, {.nativeTunnelRunning = true});
  // Makes the fake's disconnect wait on this completer, so the test can look at the moment between
  // its beginning and its end.
  connection_->hold.emplace();
  requestClose();
  EXPECT_EQ(dialog()->titleLabel().text(), QStringLiteral("VPN 正在运行"));
  press("destructive");
  EXPECT_EQ(log_, Log{"disconnect begins"}) << "nothing closes while the disconnect runs";
  // The guard stays set through the disconnect, not only while the dialog is open; otherwise a
  // second request could start another close meanwhile.
  EXPECT_TRUE(coordinator_->isHandlingClose());
  // Releases the held disconnect; only after this may completeClose appear in the log.
  connection_->hold->complete(0);
  screen_.settle();
  EXPECT_EQ(log_, (Log{"disconnect begins", "disconnect ends", "completeClose"}));
  EXPECT_FALSE(coordinator_->isHandlingClose());
}

// Three ways for a disconnect not to bring the state down: failed with the tunnel up, a disconnect
// that throws, and an idle phase with the system VPN still active. In each the window stays.
TEST_F(CloseCoordinatorTest, AStopThatFailedKeepsTheWindowAndSaysWhy) {
  struct Case {
    const char* name;
    VpnUiState after;
    bool disconnectThrows;
  };
  // All three states carry the same message, so the snack bar must show exactly this text.
  const QString mayRun = ConnectionTexts::disconnectFailedTunnelMayRun.toString();
  const Case cases[] = {
      {"failed_tunnel_up",
       in(Phase::failed, {.message = mayRun, .nativeTunnelRunning = true, .failedButTunnelRunning = true}), false},
      {"failed_status_unknown", in(Phase::failed, {.message = mayRun}), true},
      {"system_vpn_still_on", in(Phase::idle, {.message = mayRun, .systemVpnActive = true}), false},
  };
  // One coordinator serves all the cases in turn, so a guard left set by one case would also break
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // The text is the same in each case; a snack bar left from the case before would let this one
    // pass without showing its own.
    screen_.overlays().clearSnackBars();
    // Put back for each case, because the disconnect of the case before has changed the state.
    connection_->state_ = in(Phase::connected);
    connection_->afterDisconnect = c.after;
    connection_->disconnectFails = c.disconnectThrows;
    requestClose();
    press("destructive");
    // No completeClose follows. The fake logs the end of the disconnect even when it throws, so
    // the expected log is the same for all three.
    EXPECT_EQ(log_, (Log{"disconnect begins", "disconnect ends"}));
    EXPECT_EQ(screen_.overlays().currentSnackBarText(), mayRun);
    EXPECT_FALSE(coordinator_->isHandlingClose());
    // The user can close again.
    requestClose();
    EXPECT_NE(dialog(), nullptr);
    // Closes the question by cancel, so the next case starts without an open dialog.
    press("secondary");
  }
}

// Starts from connecting, so the variant asked is that of a running VPN; the log then shows that
// minimising begins no disconnect.
TEST_F(CloseCoordinatorTest, MinimiseKeepsTheConnectionAndShowsTheSnackBarForFourSeconds) {
  connection_->state_ = in(Phase::connecting);
  requestClose();
  press("primary");
  EXPECT_EQ(log_, Log{"minimizeToBackground"});
  EXPECT_EQ(screen_.overlays().currentSnackBarText(),
            QStringLiteral("已最小化到后台。你可以从任务栏重新打开Orvanta。"));
  // One millisecond short of the limit the text must still be there; with the next one, 3999 + 1 =
  // 4000, it must be gone. Virtual time makes this edge exact.
  screen_.scheduler().advanceBy(std::chrono::milliseconds(3999));
  EXPECT_FALSE(screen_.overlays().currentSnackBarText().isEmpty());
  screen_.scheduler().advanceBy(std::chrono::milliseconds(1));
  EXPECT_TRUE(screen_.overlays().currentSnackBarText().isEmpty());
  EXPECT_FALSE(coordinator_->isHandlingClose());
}

// Covers the guard from both sides: a request while the question is open is dropped and not
// queued, and each kind of cancel lets the next request ask again.
TEST_F(CloseCoordinatorTest, OneQuestionAtATime) {
  requestClose();
  requestClose();
  EXPECT_EQ(screen_.overlays().modalCount(), 1) << "a request while the question is open is dropped";
  press("secondary");
  // Zero at this point also shows that the dropped request did not come back after the answer.
  EXPECT_EQ(screen_.overlays().modalCount(), 0);
  EXPECT_TRUE(log_.empty());

  requestClose();
  EXPECT_EQ(screen_.overlays().modalCount(), 1) << "after a cancel the next request asks again";
  QTest::keyClick(dialog(), Qt::Key_Escape);  // closed without a button: a cancel
  screen_.settle();
  EXPECT_EQ(screen_.overlays().modalCount(), 0);
  requestClose();
  EXPECT_EQ(screen_.overlays().modalCount(), 1);
  press("secondary");
  // Two cancels by button and one by Escape have reached neither the window nor the connection.
  EXPECT_TRUE(log_.empty());
}

// Each answer of the close question by the keyboard alone: Tab or Shift+Tab from the focused
// primary button to the answer, then Enter or Space on it.
struct KeyedAnswer {
  const char* name;
  Phase phase;
  // The last part of the button's key, as in the fixture's press helper.
  const char* button;
  bool backwards;
  Qt::Key press;
  // The whole log expected after the key, in order; empty for a cancel.
  Log log;
};

// Adds the parameter to the existing fixture, so SetUp, the fakes and the helpers are shared with
// the tests that click.
class CloseQuestionByKeysTest : public CloseCoordinatorTest, public ::testing::WithParamInterface<KeyedAnswer> {};

TEST_P(CloseQuestionByKeysTest, TabReachesTheAnswerAndAKeyPressesIt) {
  const KeyedAnswer& c = GetParam();
  // Must come before the request, because the state chooses the question.
  connection_->state_ = in(c.phase);
  requestClose();
  ASSERT_NE(dialog(), nullptr);
  // Focus starts on minimise, so Enter pressed at once does not end the program.
  EXPECT_EQ(testing::focusedKey(screen_.window()), QStringLiteral("appConfirmDialog.primary"));
  // Asserted, because a key pressed on the wrong button would give a misleading log below.
  ASSERT_TRUE(testing::tabTo(screen_.window(), QStringLiteral("appConfirmDialog.%1").arg(c.button), c.backwards));
  testing::pressKey(screen_.window(), c.press);
  screen_.settle();
  EXPECT_EQ(log_, c.log);
  EXPECT_EQ(screen_.overlays().modalCount(), 0);
  EXPECT_FALSE(coordinator_->isHandlingClose());
}

// Cancel is reached in both directions, and both Enter and Space are used on it. The exits differ
// by phase: from idle the log has completeClose alone, from connected the disconnect comes before
// it.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseQuestionByKeysTest,
    ::testing::Values(KeyedAnswer{"minimise", Phase::connected, "primary", false, Qt::Key_Return,
                                  Log{"minimizeToBackground"}},
                      KeyedAnswer{"cancel", Phase::idle, "secondary", false, Qt::Key_Space, Log{}},
                      KeyedAnswer{"cancelBackwards", Phase::idle, "secondary", true, Qt::Key_Return, Log{}},
                      KeyedAnswer{"exit", Phase::idle, "destructive", false, Qt::Key_Return, Log{"completeClose"}},
                      KeyedAnswer{"disconnectAndExit", Phase::connected, "destructive", true, Qt::Key_Space,
                                  Log{"disconnect begins", "disconnect ends", "completeClose"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The call is logged although it fails. If the guard stayed set after the failure, each later
// request would be dropped and the window could no longer be closed by the user.
TEST_F(CloseCoordinatorTest, AFailingCompleteCloseClearsTheGuard) {
  bridge_->completeCloseFails = true;
  requestClose();
  press("destructive");
  EXPECT_EQ(log_, Log{"completeClose"});
  EXPECT_FALSE(coordinator_->isHandlingClose());
  requestClose();
  EXPECT_NE(dialog(), nullptr);
  press("secondary");
}

TEST_F(CloseCoordinatorTest, WithoutTheRootNavigatorTheCloseIsCancelled) {
  // Keys bound to no widget stand for a root that is not there, so there is no place to open a
  // dialog.
  GlobalKey<Navigator> unbound;
  GlobalKey<OverlayHost> noHost;
  Log log;
  WindowsWindowCloseCoordinator::Seams seams;
  seams.bridge = std::make_unique<FakeBridge>(log);
  seams.connection = std::make_unique<FakeConnection>(log);
  WindowsWindowCloseCoordinator coordinator(unbound, noHost, std::move(seams));
  // Calls the handler directly, without an install or the bridge, so the test holds the task
  // itself and can run it to its end.
  auto close = coordinator._handleCloseRequested();
  screen_.scheduler().run(close);
  // With no one to ask, the request ends as a cancel: the window is neither closed nor minimised,
  // and the guard is free again.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(screen_.overlays().modalCount(), 0);
  EXPECT_FALSE(coordinator.isHandlingClose());
}

// The request is still waiting for its answer when its owner is destroyed. What is left of it must
// not touch the coordinator or the fakes that went with it.
TEST_F(CloseCoordinatorTest, TheRootGoingWhileTheQuestionIsOpenEndsTheRequestQuietly) {
  requestClose();
  ASSERT_NE(dialog(), nullptr);
  coordinator_.reset();  // as when the window and the root go at shutdown
  // Gives leftover work of the abandoned request its chance to run; a late step would show in the
  // log or crash here.
  screen_.settle();
  EXPECT_TRUE(log_.empty());
}

// The coordinator over the real controller, whose tunnel side is the controller tests' double.
class CloseWithControllerTest : public ::testing::Test {
 protected:
  // Order matters: the screen supplies the scheduler, the device identity is ready before a
  // controller exists, and the controller is overridden before anything reads its provider. The
  // fixture then connects, so each test begins with a running tunnel.
  void SetUp() override {
    screen_.start();
    screen_.scheduler().run(parts_.deviceIdentity.init());
    controllers_.emplace();
    testing::overrideController(*controllers_, parts_.deps(), parts_.environment);
    WindowsWindowCloseCoordinator::Seams seams;
    auto bridge = std::make_unique<FakeBridge>(log_);
    bridge_ = bridge.get();
    seams.bridge = std::move(bridge);
    // The seam over the container's real controller; only the window side is still a fake.
    seams.connection = WindowCloseConnection::of(*controllers_);
    seams.singleInstance = &singleInstance_;
    coordinator_ = std::make_unique<WindowsWindowCloseCoordinator>(rootNavigatorKey(), rootScaffoldMessengerKey(),
                                                                   std::move(seams));
    platform::spawn(coordinator_->installIfNeeded(), QStringLiteral("install"));
    const NodeInfo line = testing::node(QStringLiteral("hk-01"));
    parts_.environment.selected = line;
    screen_.scheduler().run(controller().connect(line));
    // Each test relies on a connected start; an assertion that fails in SetUp keeps the test body
    // from running.
    ASSERT_EQ(state().phase, Phase::connected);
    log_.clear();
  }

  // The coordinator goes first since its connection reaches into the container; then pending work
  // runs while the controllers still exist; the container goes last.
  void TearDown() override {
    coordinator_.reset();
    screen_.scheduler().runPending();
    controllers_.reset();
  }

  VpnConnectionController& controller() { return controllers_->notifier(vpnConnectionControllerProvider); }
  // A copy, so a test may keep it and compare it after the state has moved on.
  VpnUiState state() { return controllers_->read(vpnConnectionControllerProvider); }
  AppConfirmDialog* dialog() { return qobject_cast<AppConfirmDialog*>(screen_.overlays().topModalContent()); }
  // Dereferences the dialog without a check: call it only after asserting that one is open.
  QString exitLabel() { return testing::findByKey<QPushButton>(*dialog(), u"appConfirmDialog.destructive")->text(); }
  // Asks to close and answers "exit"; true once the close has run its course.
  bool closeAndExit() {
    bridge_->requestClose();
    screen_.settle();
    // False also when no question appeared, so asserting the result covers both the dialog and the
    // end of the close.
    if (dialog() == nullptr) return false;
    testing::click(testing::findByKey<QPushButton>(*dialog(), u"appConfirmDialog.destructive"));
    // Waits for the guard to clear, whatever the outcome: true does not mean that the window was
    // closed. The minute is a bound for a close that never ends.
    return screen_.scheduler().runUntil([&] { return !coordinator_->isHandlingClose(); }, std::chrono::minutes(1));
  }
  // Makes each stop throw. With withStatus true the tunnel still answers status queries; with
  // false those fail as well, so the controller cannot learn whether it runs.
  void failStops(bool withStatus) {
    parts_.tunnel.stopFailure = [] { throw StateError(QStringLiteral("stop refused")); };
    parts_.tunnel.failingStatusQueries = withStatus ? 0 : -1;
  }
  // Lifts both failures but leaves the tunnel as it is, still running until the next stop.
  void letStopsWork() {
    parts_.tunnel.stopFailure = {};
    parts_.tunnel.failingStatusQueries = 0;
  }

  ScreenHarness screen_;
  // Built from the screen's scheduler, so it must stay declared after screen_.
  testing::ControllerParts parts_{screen_.scheduler(), std::chrono::milliseconds(0)};
  std::optional<platform::ProviderContainer> controllers_;  // before the parts it borrows go
  Log log_;
  WindowsSingleInstanceDiagnostics singleInstance_;
  FakeBridge* bridge_ = nullptr;
  std::unique_ptr<WindowsWindowCloseCoordinator> coordinator_;
};

// Here the status can still be read after the failed stop, so the controller knows that the tunnel
// runs.
TEST_F(CloseWithControllerTest, ASecondExitAfterAFailedStopStopsAgainAndCloses) {
  failStops(true);
  ASSERT_TRUE(closeAndExit());
  EXPECT_EQ(log_, Log{}) << "the window stays";
  EXPECT_EQ(state().phase, Phase::failed);
  EXPECT_EQ(screen_.overlays().currentSnackBarText(), ConnectionTexts::disconnectFailedTunnelMayRun.toString());
  EXPECT_TRUE(parts_.tunnel.isRunning());

  letStopsWork();
  // The failed attempt may already be recorded, so the second exit is judged by growth of the
  // count and not by a fixed number.
  const qsizetype stopsBefore = parts_.tunnel.stopReasons().size();
  bridge_->requestClose();
  screen_.settle();
  ASSERT_NE(dialog(), nullptr);
  // The label of the running variant, although the phase is failed and not connected.
  EXPECT_EQ(exitLabel(), QStringLiteral("断开并退出"));
  testing::click(testing::findByKey<QPushButton>(*dialog(), u"appConfirmDialog.destructive"));
  ASSERT_TRUE(screen_.scheduler().runUntil([&] { return !coordinator_->isHandlingClose(); }, std::chrono::minutes(1)));
  // The second exit has really stopped the tunnel again instead of trusting the earlier attempt.
  EXPECT_GT(parts_.tunnel.stopReasons().size(), stopsBefore);
  EXPECT_FALSE(parts_.tunnel.isRunning());
  EXPECT_EQ(state().phase, Phase::idle);
  // The log was empty after the first exit, so this single entry belongs to the second.
  EXPECT_EQ(log_, Log{"completeClose"});
}

// The harder case: the stop failed and so did the question whether the tunnel runs. The controller
// must keep that doubt in its state, or the next exit would take the plain way and leave the
// tunnel running.
TEST_F(CloseWithControllerTest, AfterAFailedStopWithoutAStatusTheExitStillStopsFirst) {
  failStops(false);
  ASSERT_TRUE(closeAndExit());
  EXPECT_EQ(log_, Log{});
  const VpnUiState failed = state();
  EXPECT_EQ(failed.phase, Phase::failed);
  // This flag alone carries the doubt: with the running flag empty and not false, the policy still
  // chooses the running variant.
  EXPECT_TRUE(failed.failedButTunnelRunning);
  EXPECT_FALSE(failed.nativeTunnelRunning.has_value()) << "nothing is known of the tunnel";
  EXPECT_EQ(screen_.overlays().currentSnackBarText(), ConnectionTexts::disconnectFailedTunnelMayRun.toString());

  // The tunnel may still run: the question is the one of a running VPN, and exit stops first.
  letStopsWork();
  bridge_->requestClose();
  screen_.settle();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->titleLabel().text(), QStringLiteral("VPN 正在运行"));
  EXPECT_EQ(exitLabel(), QStringLiteral("断开并退出"));
  const qsizetype stopsBefore = parts_.tunnel.stopReasons().size();
  testing::click(testing::findByKey<QPushButton>(*dialog(), u"appConfirmDialog.destructive"));
  ASSERT_TRUE(screen_.scheduler().runUntil([&] { return !coordinator_->isHandlingClose(); }, std::chrono::minutes(1)));
  // A new stop was asked for before the program ended; completeClose alone would not prove that.
  EXPECT_GT(parts_.tunnel.stopReasons().size(), stopsBefore);
  EXPECT_FALSE(parts_.tunnel.isRunning());
  EXPECT_EQ(log_, Log{"completeClose"});
}

}  // namespace
}  // namespace brisvale
