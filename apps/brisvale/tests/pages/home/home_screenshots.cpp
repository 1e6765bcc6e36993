// Screenshots of the home screen in each display state (label "screenshots"), in both
// languages, at the window's size and the narrow width, DPR 1 and 2.

#include <gtest/gtest.h>

#include "home_test_support.h"
#include "pages/home/home_page.h"
#include "pages/home/home_snapshot_provider.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/overlay_host.h"

#include <QScrollArea>
#include <QScrollBar>

namespace brisvale {
namespace {

using testing::Phase;
using testing::ProbeSpec;
using testing::ShotLanguage;
using testing::StateSpec;

// Comparing the list itself with an empty one, rather than checking its size, makes a failure
// print the offending entries. The language parameter goes unnamed because the check is the same
// for both.
void expectPlainText(testing::ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// The home over a fixed snapshot; its actions reach the real overlays (sheets, dialogs).
testing::ScreenshotScene homeScene(HomeSnapshot snapshot, std::function<void(testing::ScreenHarness&)> after = {}) {
  testing::ScreenshotScene scene;
  // The lambda outlives this function, so it owns a copy of the snapshot. The override has to come
  // before the page is constructed, because the page is given the same container and would
  // otherwise start from the real provider.
  scene.home = [snapshot](platform::ProviderContainer& container) {
    container.overrideWithValue(homeSnapshotProvider, snapshot);
    return new HomePage(container);
  };
  scene.afterStart = std::move(after);
  return scene;
}

// Which part of the column a shot shows. A state whose content runs past the fold is captured
// twice, once with each value, under two names so that the images stay apart.
enum class Scroll { top, end };

// The page's scrolling column, scrolled to its end (the cards below the fold).
void scrollToEnd(testing::ScreenHarness& screen) {
  auto* body = screen.window().findChild<QScrollArea*>(QStringLiteral("homePage.body"));
  // A fatal assertion leaves just this helper, not the test: the failure is recorded and the
  // caller carries on.
  ASSERT_NE(body, nullptr);
  // The maximum is read at this moment, so the cards must already be laid out; content that grew
  // afterwards would leave the shot short of the end.
  body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
  screen.settle();
}

// A click on a widget of the scrolling column, scrolled into view first.
void clickInBody(testing::ScreenHarness& screen, QStringView key) {
  // The widget is looked up in the whole window by its key, while the scroll area is found by
  // object name.
  QWidget* target = testing::findByKey(screen.window(), key);
  ASSERT_NE(target, nullptr);
  screen.window().findChild<QScrollArea*>(QStringLiteral("homePage.body"))->ensureWidgetVisible(target);
  // Scrolling moves the target, so the screen settles before the click is sent to it.
  screen.settle();
  testing::click(target);
}

// The scene lambda refers to the arguments by reference and is meant to be used only during this
// call, while homeScene takes its own copies for what outlives it. The plain-text check runs
// before the optional scroll, so it covers the end shots too.
void capture(const char* name, const HomeSnapshot& snapshot, std::function<void(testing::ScreenHarness&)> after = {},
             Scroll scroll = Scroll::top) {
  testing::captureScreens(
      QStringLiteral("home"), QString::fromLatin1(name),
      [&](const ShotLanguage&) { return homeScene(snapshot, after); },
      [scroll](testing::ScreenHarness& screen, const ShotLanguage& language) {
        expectPlainText(screen, language);
        if (scroll == Scroll::end) scrollToEnd(screen);
      });
}

TEST(HomeScreenshots, Disconnected) { capture("disconnected", testing::signedInSnapshot()); }

TEST(HomeScreenshots, Configuring) {
  capture("configuring",
          testing::signedInSnapshot(testing::stateOf({.phase = Phase::requestingProfile, .message = "正在配置线路…"})));
}

TEST(HomeScreenshots, Verifying) {
  capture("verifying",
          testing::signedInSnapshot(testing::stateOf({.phase = Phase::verifying, .message = "隧道已启动，正在验证…"})));
}

TEST(HomeScreenshots, Connected) {
  capture("connected", testing::signedInSnapshot(testing::stateOf(
                           {.phase = Phase::connected, .message = "已连接 · 国际线路可用", .probe = ProbeSpec{}})));
}

// The same sentence serves as message and last error, and its switch wording outweighs the failed
// phase in the status line.
TEST(HomeScreenshots, FailedAdvisingASwitch) {
  // Most failure sentences advise switching lines: the screen reads busy and switching.
  const HomeSnapshot snapshot =
      testing::signedInSnapshot(testing::stateOf({.phase = Phase::failed,
                                                  .message = "线路未就绪，可能未完成握手，请切换线路",
                                                  .lastError = "线路未就绪，可能未完成握手，请切换线路",
                                                  .failureReason = ConnectionFailureReason::probeNoHandshake}));
  capture("failed-switch-wording", snapshot);
  capture("failed-switch-wording-end", snapshot, {}, Scroll::end);
}

// The message has no switch wording, so the failure itself is shown, with the tunnel flagged as
// still running. The last error here is a bare code instead of a sentence.
TEST(HomeScreenshots, FailedWithTheTunnelUp) {
  const HomeSnapshot snapshot = testing::signedInSnapshot(testing::stateOf({.phase = Phase::failed,
                                                                            .message = "连接失败",
                                                                            .lastError = "pipe_unavailable",
                                                                            .failedButTunnelRunning = true}));
  capture("failed-tunnel-up", snapshot);
  capture("failed-tunnel-up-end", snapshot, {}, Scroll::end);
}

// The sheet is opened through the page's own details control once the scene has started, not built
// directly, so the shot also depends on that control being present in this state.
TEST(HomeScreenshots, FailedWithItsDetailsSheet) {
  capture("failed-details-sheet",
          testing::signedInSnapshot(
              testing::stateOf({.phase = Phase::failed, .message = "连接失败", .lastError = "服务暂时繁忙"})),
          [](testing::ScreenHarness& screen) { clickInBody(screen, u"failureCompact.failureDetails"); });
}

TEST(HomeScreenshots, SignedOut) { capture("signed-out", testing::signedOutSnapshot()); }

TEST(HomeScreenshots, LinesLoadingAndFailed) {
  // Three fields are replaced and the rest stays signed in: the selected line, user and membership
  // are still there while the list, its catalog and the sign-in answer are pending.
  HomeSnapshot loading = testing::signedInSnapshot();
  loading.nodes = platform::AsyncValue<NodesLoadState>::loading();
  loading.catalog.reset();
  loading.signedIn = platform::AsyncValue<bool>::loading();
  capture("lines-loading", loading);
  // A load with an error text still carries the sample lines, so this is the case of an old list
  // shown with a warning. The user notice sits on an idle connection, separate from that warning.
  HomeSnapshot stale = testing::signedInSnapshot();
  stale.nodes =
      platform::AsyncValue<NodesLoadState>::data(testing::sampleLoad(QStringLiteral("网络异常，已显示上次节点列表")));
  stale.connection = testing::stateOf({.phase = Phase::idle, .userNotice = "仅用于访问国内服务"});
  capture("lines-stale-with-notice", stale);
  capture("lines-stale-with-notice-end", stale, {}, Scroll::end);
}

// The failed probe with an exit country gives the panel something to report; the shot is taken at
// the end of the column.
TEST(HomeScreenshots, DegradedWithTheLineIssuePanel) {
  capture("degraded",
          // A message without switch wording, so the degraded row of the status line shows.
          testing::signedInSnapshot(testing::stateOf({.phase = Phase::connectedDegraded,
                                                      .message = "连接质量下降",
                                                      .probe = ProbeSpec{.ok = false, .exitCountry = "Japan"}})),
          {}, Scroll::end);
}

// The connection stays connected throughout: the click goes no further than the confirmation,
// which is left unanswered for the shot.
TEST(HomeScreenshots, SwitchLineConfirmation) {
  capture("switch-confirmation",
          testing::signedInSnapshot(testing::stateOf({.phase = Phase::connected, .probe = ProbeSpec{}})),
          [](testing::ScreenHarness& screen) { clickInBody(screen, u"switch-node-button"); });
}

// The link clicked here is keyed under the line issue, so the state has to be degraded with a
// failed probe; a missing key would fail in clickInBody.
TEST(HomeScreenshots, ProtectionSheet) {
  capture(
      "protection-sheet",
      testing::signedInSnapshot(testing::stateOf({.phase = Phase::connectedDegraded, .probe = ProbeSpec{.ok = false}})),
      [](testing::ScreenHarness& screen) { clickInBody(screen, u"lineIssue.aboutProtection"); });
}

}  // namespace
}  // namespace brisvale
