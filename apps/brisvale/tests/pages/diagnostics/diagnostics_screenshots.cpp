// Screenshots of the three diagnostics screens (label "screenshots"): help diagnostics in both
// languages; the technical details and the self-check (a result with errors and warnings, a
// healthy one, its failure card, a check running) in Chinese, the only language they have.

#include <gtest/gtest.h>

#include "fake_report_source.h"
#include "pages/diagnostics/debug_diagnostics_page.h"
#include "pages/diagnostics/help_diagnostics_page.h"
#include "pages/diagnostics/windows_runtime_check_page.h"
#include "platform/core/utc_time.h"
#include "runtime_check_results.h"
#include "screen_capture.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "widget_finder.h"
#include "widgets/scroll_body.h"

#include <QScrollBar>

namespace brisvale {
namespace {

using platform::Json;
using testing::ShotLanguage;

// Fits the check callback of captureScreens; the language goes unused because the rule is the same
// whichever one is shown. A QLabel on Qt's automatic text format may read a string as rich text,
// so labels have to be set to plain text. Comparing with an empty list, instead of testing for
// emptiness, makes a failure print the list.
void expectPlainText(testing::ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// Replaces the language list with a single entry and leaves the other options at their defaults.
testing::CaptureOptions chineseOnly() {
  testing::CaptureOptions options;
  options.languages = {QStringLiteral("zh")};
  return options;
}

// One instance for the whole test program, built on first use. The containers get a raw pointer to
// it, so it has to outlive every screen, which a static does. Calls it records add up from scene
// to scene.
testing::FakeReportSource& reportSource() {
  static testing::FakeReportSource source;
  return source;
}

// A connected state with a self-check, as the screens would see it after a connect.
VpnUiState connectedState() {
  SelfCheckResult check;
  check.reachOk = true;
  check.exitIp = QStringLiteral("203.0.113.7");
  check.severity = SelfCheckSeverity::ok;
  check.detail = QStringLiteral("出口 IP 203.0.113.7，访问正常");
  // Fields not named here keep what initial() gives them. The time is a literal, so nothing drawn
  // from it depends on when the test runs; parseIso's result is dereferenced unchecked, so the
  // literal must stay parseable. The exit address, from a block reserved for documentation, also
  // appears in the detail and the summary: change all of them together.
  return VpnUiState::initial().copyWith({.phase = VpnConnectionPhase::connected,
                                         .message = QStringLiteral("已连接"),
                                         .sessionId = QStringLiteral("6f1c2a9e-3b7d-4e2f-9a10-2c5b8d7e4f31"),
                                         .lastConnectedAt = *platform::parseIso(u"2026-06-26T08:00:00.123Z"),
                                         .lastSelfCheck = check,
                                         .lastResultSummary = QStringLiteral("connected hk-01 via 203.0.113.7")});
}

NodeInfo hongKong() {
  NodeInfo node;
  // Matches node_id in the cached profile below and hk-01 in the connected summary, so the inputs
  // describe one connection.
  node.id = QStringLiteral("hk-01");
  node.name = QStringLiteral("香港 01");
  return node;
}

// Page inputs every diagnostics scene uses.
void overrideInputs(platform::ProviderContainer& c) {
  c.overrideWithValue(diagnosticReportSourceProvider, static_cast<DiagnosticReportSource*>(&reportSource()));
  c.overrideWithValue(diagnosticsSelectedNodeProvider, std::optional<NodeInfo>(hongKong()));
  c.overrideWithValue(diagnosticsConnectionStateProvider, connectedState());
  c.overrideWithValue(
      diagnosticsDeviceFactsProvider,
      DeviceFacts{QStringLiteral("prod-windows-8c1d6a52-0f3e-4b9a-a2d7-5e61c4b09f13"), QStringLiteral("Office PC")});
  c.overrideWithValue(
      cachedProfileReaderProvider, CachedProfileReader([]() -> QCoro::Task<std::optional<Json>> {
        // The adjacent raw strings join into one JSON text, so each piece but the last must end
        // with its comma. fetched_at lies 1.711 s before connectedState's lastConnectedAt
        // (07:59:58.412 against 08:00:00.123), so the profile precedes the connection it belongs
        // to.
        co_return platform::parseJson(
            R"({"profile_version":2,"device_id":"prod-windows-8c1d6a52","node_id":"hk-01",)"
            R"("address_cidr":"10.66.0.12/32","dns":["1.1.1.1","8.8.8.8"],)"
            R"("allowed_ips":["0.0.0.0/0","::/0"],"endpoint_host":"hk-01.vpn.example",)"
            R"("endpoint_port":51820,"server_public_key":"AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd=",)"
            R"("client_public_key":"ZyXwVuTsRqPoNmLkJiHgFeDcBa9876543210/+dcba=",)"
            R"("session_token":"left-by-an-old-build","persistent_keepalive":25,"mtu":1420,)"
            R"("routing_mode":"full","fetched_at":"2026-06-26T07:59:58.412Z"})");
      }));
}

// The screen pushed over an empty home, so its back action shows.
testing::ScreenshotScene pushed(std::function<QWidget*(platform::ProviderContainer&)> make,
                                std::function<void(platform::ProviderContainer&)> prepare = {}) {
  // Both hooks run after this function has returned, so they hold make and prepare by value.
  testing::ScreenshotScene scene;
  scene.beforeStart = [prepare](testing::ScreenHarness& screen) {
    overrideInputs(screen.container());
    // Comes after the shared inputs. The test is needed because calling an empty std::function
    // throws std::bad_function_call, and the help and technical details scenes pass none.
    if (prepare) prepare(screen.container());
  };
  // The page is built only here, not when the scene is described, so its constructor already finds
  // the overrides in the container.
  scene.afterStart = [make](testing::ScreenHarness& screen) { screen.push(make(screen.container())); };
  return scene;
}

TEST(DiagnosticsScreenshots, HelpDiagnostics) {
  testing::captureScreens(
      QStringLiteral("diagnostics"), QStringLiteral("help-diagnostics"),
      [](const ShotLanguage&) {
        return pushed([](platform::ProviderContainer& c) -> QWidget* { return new HelpDiagnosticsPage(c); });
      },
      expectPlainText);
}

TEST(DiagnosticsScreenshots, TechnicalDetails) {
  testing::captureScreens(
      QStringLiteral("diagnostics"), QStringLiteral("technical-details"), chineseOnly(),
      [](const ShotLanguage&) {
        return pushed([](platform::ProviderContainer& c) -> QWidget* { return new DebugDiagnosticsPage(c); });
      },
      expectPlainText);
}

// `atEnd`: scrolled to the bottom (the single checks and the button).
void captureSelfCheck(const QString& name, WindowsRuntimeCheckRunner runner, bool atEnd = false) {
  testing::captureScreens(
      QStringLiteral("diagnostics"), name, chineseOnly(),
      [runner](const ShotLanguage&) {
        return pushed([](platform::ProviderContainer& c) -> QWidget* { return new WindowsRuntimeCheckPage(c); },
                      [runner](platform::ProviderContainer& c) {
                        // Set through prepare, before the page exists, because the page starts a
                        // check as soon as it opens.
                        c.overrideWithValue(windowsRuntimeCheckRunnerProvider, runner);
                      });
      },
      [atEnd](testing::ScreenHarness& screen, const ShotLanguage& language) {
        expectPlainText(screen, language);
        if (!atEnd) return;
        // Moves each scroll area in the window to its end. Where the content fits, the maximum
        // equals the minimum and nothing moves.
        for (ScrollBody* body : screen.window().findChildren<ScrollBody*>()) {
          body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        }
      });
}

TEST(DiagnosticsScreenshots, SelfCheckWithErrorsAndWarnings) {
  captureSelfCheck(QStringLiteral("self-check-errors"),
                   []() -> QCoro::Task<WindowsRuntimeCheckResult> { co_return testing::brokenRuntimeCheck(); });
}

TEST(DiagnosticsScreenshots, SelfCheckWithErrorsAndWarningsScrolledToTheEnd) {
  captureSelfCheck(
      QStringLiteral("self-check-errors-end"),
      []() -> QCoro::Task<WindowsRuntimeCheckResult> { co_return testing::brokenRuntimeCheck(); }, true);
}

TEST(DiagnosticsScreenshots, SelfCheckHealthy) {
  captureSelfCheck(QStringLiteral("self-check-ok"),
                   []() -> QCoro::Task<WindowsRuntimeCheckResult> { co_return testing::healthyRuntimeCheck(); });
}

TEST(DiagnosticsScreenshots, SelfCheckFailureCard) {
  captureSelfCheck(QStringLiteral("self-check-failed"), []() -> QCoro::Task<WindowsRuntimeCheckResult> {
    throw WindowsVpnIpcFailure::ipcUnavailable();
    // Never reached, but its co_return makes the lambda a coroutine: the exception is then kept in
    // the task and thrown where the page awaits it. Without it the throw would leave the runner
    // call itself.
    co_return testing::healthyRuntimeCheck();
  });
}

TEST(DiagnosticsScreenshots, SelfCheckRunning) {
  // Nothing completes it, so the page stays in its running state for the shot. Being static, it
  // outlives the screen that waits on it, and the lambda can use it without a capture.
  static testing::Completer<WindowsRuntimeCheckResult> never;
  captureSelfCheck(QStringLiteral("self-check-running"), [] { return never.task(); });
}

}  // namespace
}  // namespace brisvale
