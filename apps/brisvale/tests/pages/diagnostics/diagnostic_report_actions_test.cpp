// Copy and share of the diagnostic report from both diagnostics screens (their buttons in the
// real root), over a fake report source: what the report is built from, the clipboard, the
// share sheet, the snack bar, and a screen that closes while the report is being built.

#include "pages/diagnostics/diagnostic_report_actions.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>

#include "fake_report_source.h"
#include "pages/diagnostics/debug_diagnostics_page.h"
#include "pages/diagnostics/help_diagnostics_page.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

using testing::FakeReportSource;
using testing::ScreenHarness;

// One screen in one language: how to build it, the keys of its two buttons, and the snack bar text
// expected after a copy.
struct ScreenCase {
  const char* name;
  std::function<QWidget*(platform::ProviderContainer&)> make;
  const char16_t* copyKey;
  const char16_t* shareKey;
  const char* language;
  QString copied;
};

// Prints just the name, since the factory function has no readable form.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

NodeInfo node(const char* id) {
  NodeInfo n;
  n.id = QString::fromLatin1(id);
  n.name = QStringLiteral("香港 01");
  return n;
}

class ReportActionsTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  // The overrides are in place before the harness starts and the page is built last, so its first
  // build already sees the fake source, the given selection and the given state.
  void start(std::optional<NodeInfo> selected, VpnUiState state) {
    screen_ = std::make_unique<ScreenHarness>();
    screen_->container().overrideWithValue(diagnosticReportSourceProvider,
                                           static_cast<DiagnosticReportSource*>(&source_));
    screen_->container().overrideWithValue(diagnosticsSelectedNodeProvider, std::move(selected));
    screen_->container().overrideWithValue(diagnosticsConnectionStateProvider, std::move(state));
    // The inner lambda is a coroutine that is called on the spot. It captures nothing, so it does
    // not matter that the lambda object is gone before the task runs.
    screen_->container().overrideWithValue(cachedProfileReaderProvider, CachedProfileReader([] {
                                             return []() -> QCoro::Task<std::optional<platform::Json>> {
                                               co_return std::nullopt;
                                             }();
                                           }));
    screen_->start();
    // The harness starts in Chinese, so a language is chosen just for the other cases, before the
    // page is built.
    if (QString::fromLatin1(GetParam().language) != QLatin1String("zh")) screen_->chooseLanguage(QStringLiteral("en"));
    page_ = GetParam().make(screen_->container());
    screen_->push(page_);
    // The clipboard belongs to the whole process, so text from an earlier case would otherwise
    // still be there when a test expects it to be empty.
    QGuiApplication::clipboard()->clear();
  }
  // Settling after the click lets the copy or share run on until it is done or waits for a held
  // report.
  void press(const char16_t* key) {
    testing::click(testing::findByKey(*page_, QStringView(key)));
    screen_->settle();
  }

  // Declared before screen_ so that it is destroyed after it: the container holds a plain pointer
  // to this source.
  FakeReportSource source_;
  std::unique_ptr<ScreenHarness> screen_;
  QWidget* page_ = nullptr;
};

TEST_P(ReportActionsTest, CopyBuildsFromTheSelectionAndTheStateAndSaysSoOncePerPress) {
  const VpnUiState connected = VpnUiState::initial().copyWith({.phase = VpnConnectionPhase::connected});
  start(node("hk-01"), connected);
  press(GetParam().copyKey);
  // The second press comes before any virtual time has passed, so the first snack bar is still
  // showing.
  press(GetParam().copyKey);
  ASSERT_EQ(source_.builds.size(), 2u);
  EXPECT_EQ(source_.builds[0].currentNodeId, QStringLiteral("hk-01"));
  // The selected node serves as both the current and the target node of the report.
  EXPECT_EQ(source_.builds[0].targetNodeId, QStringLiteral("hk-01"));
  EXPECT_EQ(source_.builds[0].state, connected);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), source_.report);
  EXPECT_EQ(screen_->overlays().currentSnackBarText(), GetParam().copied);
  // One text is showing and one is queued, so two presses give two messages that follow each other
  // rather than one replacing the other.
  EXPECT_EQ(screen_->overlays().pendingSnackBarTexts(), QStringList{GetParam().copied});
  // After one full duration the queued text takes over, and after a second one nothing is left.
  screen_->scheduler().advanceBy(OverlayHost::kSnackBarDuration);
  EXPECT_EQ(screen_->overlays().currentSnackBarText(), GetParam().copied) << "the second one follows";
  screen_->scheduler().advanceBy(OverlayHost::kSnackBarDuration);
  EXPECT_TRUE(screen_->overlays().currentSnackBarText().isEmpty());
  EXPECT_TRUE(source_.shared.empty());
}

TEST_P(ReportActionsTest, ShareHandsTheReportOnWithoutASnackBar) {
  start(std::nullopt, VpnUiState::initial());
  press(GetParam().shareKey);
  ASSERT_EQ(source_.builds.size(), 1u);
  EXPECT_EQ(source_.builds[0].currentNodeId, std::nullopt) << "no line selected";
  EXPECT_EQ(source_.builds[0].targetNodeId, std::nullopt);
  // Comparing the whole list proves that the report was shared exactly once and unchanged.
  EXPECT_EQ(source_.shared, std::vector<QString>{source_.report});
  EXPECT_TRUE(screen_->overlays().currentSnackBarText().isEmpty());
}

TEST_P(ReportActionsTest, LeavingTheScreenWhileTheCopyRunsStillCopiesButSaysNothing) {
  start(std::nullopt, VpnUiState::initial());
  // With hold set, a build waits for the test to complete it, which leaves time to close the
  // screen in between.
  source_.hold.emplace();
  press(GetParam().copyKey);
  screen_->navigator().pop();
  screen_->settle();
  source_.hold->complete(QStringLiteral("late report"));
  screen_->settle();
  // The copy does not depend on the page and still finishes, while the snack bar belongs to a
  // screen the user has left and is dropped, not queued.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("late report"));
  EXPECT_TRUE(screen_->overlays().currentSnackBarText().isEmpty());
  EXPECT_TRUE(screen_->overlays().pendingSnackBarTexts().isEmpty());
}

TEST_P(ReportActionsTest, AFailedBuildShowsNothingAndLeavesTheScreenAsItIs) {
  start(std::nullopt, VpnUiState::initial());
  source_.hold.emplace();
  press(GetParam().copyKey);
  // Both actions now wait on the same held build, so the one failure below ends the two of them.
  press(GetParam().shareKey);
  source_.hold->fail(std::runtime_error("self-check failed"));
  screen_->settle();
  // start() cleared the clipboard, so an empty text means that the failed copy wrote nothing to
  // it.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_TRUE(source_.shared.empty());
  EXPECT_TRUE(screen_->overlays().currentSnackBarText().isEmpty());
  EXPECT_EQ(screen_->navigator().top(), page_);
}

// The help screen follows the app's language, so it is tested in both. The technical details
// screen keeps its Chinese text even with English chosen, which is why its last case pairs "en"
// with a Chinese message. The names become part of the test names, so they must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, ReportActionsTest,
    ::testing::Values(
        ScreenCase{"help_zh", [](platform::ProviderContainer& c) -> QWidget* { return new HelpDiagnosticsPage(c); },
                   u"helpDiagnostics.copy", u"helpDiagnostics.share", "zh", QStringLiteral("已复制诊断日志")},
        ScreenCase{"help_en", [](platform::ProviderContainer& c) -> QWidget* { return new HelpDiagnosticsPage(c); },
                   u"helpDiagnostics.copy", u"helpDiagnostics.share", "en", QStringLiteral("Diagnostic log copied")},
        ScreenCase{"technical_details",
                   [](platform::ProviderContainer& c) -> QWidget* { return new DebugDiagnosticsPage(c); },
                   u"debugDiagnostics.copy", u"debugDiagnostics.share", "en", QStringLiteral("已复制诊断日志")}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisvale
