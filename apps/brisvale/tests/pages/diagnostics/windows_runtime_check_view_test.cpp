// What the self-check screen shows for a state: the overall line and its colour per level, the
// facts with their mappings, the message cards in order and the item lines.

#include "pages/diagnostics/windows_runtime_check_view.h"

#include <gtest/gtest.h>

#include "qt_printers.h"
#include "runtime_check_results.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

using L = WindowsRuntimeCheckLevel;
using testing::brokenRuntimeCheck;
using testing::healthyRuntimeCheck;

// Wraps a result in a state with no error and no check running, the one combination in this file
// in which the result is shown.
WindowsRuntimeCheckView viewOf(const WindowsRuntimeCheckResult& result) {
  return windowsRuntimeCheckView({result, std::nullopt, false});
}

// Value of the first row with this label. A missing row gives a marker text instead of failing, so
// a table can expect an absent row just as it expects a value.
QString factValue(const WindowsRuntimeCheckView& view, const QString& label) {
  for (const RuntimeCheckFact& fact : view.facts) {
    if (fact.label == label) return fact.value;
  }
  return QStringLiteral("<no row>");
}

TEST(RuntimeCheckViewTest, EachLevelHasItsLabelAndColour) {
  struct Case {
    L level;
    const char* overall;
    // Written as 0xAARRGGBB. The leading FF is full opacity and counts, because fromRgba() keeps
    // the alpha: 0xFF35E7A8 is opaque with red 53, green 231 and blue 168.
    QRgb colour;
  };
  const Case cases[] = {
      {L::ok, "总体状态：正常", 0xFF35E7A8},
      {L::warning, "总体状态：有警告", AppThemeTokens::kAmber},
      {L::error, "总体状态：有错误", 0xFFFF5C7A},
      {L::skipped, "总体状态：不适用", 0xFFABB8D6},
  };
  for (const Case& c : cases) {
    // The healthy result with only its level changed, so the label and colour are shown to follow
    // overallLevel and not the messages or items, which stay the same in each case.
    WindowsRuntimeCheckResult result = healthyRuntimeCheck();
    result.overallLevel = c.level;
    const WindowsRuntimeCheckView view = viewOf(result);
    EXPECT_TRUE(view.showsResult);
    EXPECT_EQ(view.overall, QString::fromUtf8(c.overall));
    EXPECT_EQ(view.overallColour, QColor::fromRgba(c.colour)) << c.overall;
  }
}

TEST(RuntimeCheckViewTest, TheFactsOfAHealthyInstallation) {
  const WindowsRuntimeCheckView view = viewOf(healthyRuntimeCheck());
  // Compares the whole list, so order and number of rows count as well as the text. The version
  // row joins two fields, appVersion and then buildNumber in brackets. There is no environment
  // row, as the healthy result does not report a remote desktop session.
  EXPECT_EQ(view.facts, (QList<RuntimeCheckFact>{
                            {"安装模式", "安装器模式"},
                            {"App 版本", "windows-poc-full-20260626 (2026062601)"},
                            {"渠道", "windows_full_tunnel_internal"},
                            {"父服务 TarnwickVpnTunnel", "running"},
                            {"动态服务 $Active", "not_installed"},
                            {"服务文件", "存在"},
                            {"tunnel.dll", "存在"},
                            {"wireguard.dll", "存在"},
                            {"IPC / Named Pipe", "可用"},
                        }));
  EXPECT_TRUE(view.messages.isEmpty());
  // Label, level and then the detail in brackets: "platform" at level ok with detail "windows".
  EXPECT_EQ(view.itemLines.first(), QStringLiteral("platform: ok (windows)"));
  EXPECT_EQ(view.itemLines.at(2), QStringLiteral("required service files: ok")) << "no detail, no brackets";
}

TEST(RuntimeCheckViewTest, LayoutPipeAndRemoteDesktopRows) {
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*change)(WindowsRuntimeCheckResult&);
    const char* label;
    const char* value;  // "<no row>" when the row is left out
  };
  // Covers the values that are optional or open-ended. An unrecognised layout such as msix-preview
  // is shown as it stands. An unknown pipe state leaves the row out, while false shows it as
  // unavailable. The environment row appears for true only, so false and unknown look alike.
  const Case cases[] = {
      {"portable", [](WindowsRuntimeCheckResult& r) { r.layoutMode = "portable"; }, "安装模式", "便携 zip 模式"},
      {"unknown", [](WindowsRuntimeCheckResult& r) { r.layoutMode = "unknown"; }, "安装模式", "未知布局"},
      {"other_layout", [](WindowsRuntimeCheckResult& r) { r.layoutMode = "msix-preview"; }, "安装模式", "msix-preview"},
      {"pipe_unknown", [](WindowsRuntimeCheckResult& r) { r.pipeAvailable.reset(); }, "IPC / Named Pipe", "<no row>"},
      {"pipe_down", [](WindowsRuntimeCheckResult& r) { r.pipeAvailable = false; }, "IPC / Named Pipe", "不可用"},
      {"rdp", [](WindowsRuntimeCheckResult& r) { r.isRdpSession = true; }, "环境", "远程桌面 (RDP)"},
      {"not_rdp", [](WindowsRuntimeCheckResult& r) { r.isRdpSession = false; }, "环境", "<no row>"},
      {"rdp_unknown", [](WindowsRuntimeCheckResult& r) { r.isRdpSession.reset(); }, "环境", "<no row>"},
      {"files_missing", [](WindowsRuntimeCheckResult& r) { r.tunnelDllExists = false; }, "tunnel.dll", "缺失"},
  };
  for (const Case& c : cases) {
    // A new healthy result for each case, so one change never carries over into the next.
    WindowsRuntimeCheckResult result = healthyRuntimeCheck();
    c.change(result);
    EXPECT_EQ(factValue(viewOf(result), QString::fromUtf8(c.label)), QString::fromUtf8(c.value)) << c.name;
  }
}

TEST(RuntimeCheckViewTest, ErrorsComeBeforeWarningsEachWithAdviceAndCode) {
  WindowsRuntimeCheckResult result = healthyRuntimeCheck();
  result.overallLevel = L::error;
  result.errors = {WindowsRuntimeCheckMessage::fileMissing(), WindowsRuntimeCheckMessage::serviceMissing()};
  result.warnings = {WindowsRuntimeCheckMessage::serviceStopped()};
  const WindowsRuntimeCheckView view = viewOf(result);
  // Stops the test on a wrong count, because the lines below index up to 2.
  ASSERT_EQ(view.messages.size(), 3);
  EXPECT_EQ(view.messages[0].title, QStringLiteral("Windows 组件缺失"));
  EXPECT_EQ(view.messages[1].title, QStringLiteral("VPN 后台服务未安装"));
  EXPECT_EQ(view.messages[2].title, QStringLiteral("VPN 后台服务未运行"));
  // Indexes 0 and 1 are the errors. Colour and isError are checked together, since a card needs
  // both to match the list it came from.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(view.messages[i].isError);
    EXPECT_EQ(view.messages[i].titleColour, QColor::fromRgba(0xFFFF5C7A));
  }
  EXPECT_FALSE(view.messages[2].isError);
  EXPECT_EQ(view.messages[2].titleColour, QColor::fromRgba(AppThemeTokens::kAmber));
  EXPECT_EQ(view.messages[2].description, QStringLiteral("后台服务当前未运行。未连接时这可能是正常状态。"));
  // The advice and code prefixes are part of the view's strings, so the page can show them as they
  // are.
  EXPECT_EQ(view.messages[2].suggestion, QStringLiteral("建议：如连接失败，请重新打开 App 或重新安装。"));
  EXPECT_EQ(view.messages[2].code, QStringLiteral("错误码：W-RUNTIME-SERVICE-STOPPED"));
}

TEST(RuntimeCheckViewTest, LoadingAndFailureHideTheResult) {
  // The state holds result, error text and running flag, in that order. A healthy result is
  // supplied in both states here, so the result is hidden because of the flag or the error and not
  // because it is absent.
  const WindowsRuntimeCheckView loading = windowsRuntimeCheckView({healthyRuntimeCheck(), std::nullopt, true});
  EXPECT_TRUE(loading.showsProgress);
  EXPECT_FALSE(loading.controlsEnabled);
  EXPECT_FALSE(loading.showsResult);
  const WindowsRuntimeCheckView failed = windowsRuntimeCheckView(
      {healthyRuntimeCheck(), QStringLiteral("W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable"), false});
  // The view puts its prefix before the error text and leaves the rest unchanged, code included.
  EXPECT_EQ(failed.errorText, QStringLiteral("检测失败：W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable"));
  EXPECT_FALSE(failed.showsResult) << "an error hides an older result";
  // After a failure the controls must work again, otherwise no new check could be started from the
  // page.
  EXPECT_TRUE(failed.controlsEnabled);
  EXPECT_FALSE(failed.showsProgress);
}

}  // namespace
}  // namespace brisvale
