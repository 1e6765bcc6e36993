/*
 * Checks the status line of the home screen: the icon, colour and text that statusLineFor picks
 * from a connection state, the safe-mode flag and the current time. A table covers the choice by
 * phase and message wording, and two further tests cover the length limit of failure texts and the
 * moment a slow profile request changes its text. States come from the shared stateOf helper, and
 * the time is a constant passed in, so no test waits or depends on the clock.
 */
#include "pages/home/home_status_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "home_test_support.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

using testing::Phase;
using testing::StateSpec;
using testing::t;

const AppLocalizationsZh zh;
const AppLocalizationsEn en;
// Start times are set relative to this instant, which makes elapsed times exact. The parsed value
// is dereferenced during static initialisation, so the literal must stay valid ISO text.
const platform::UtcTime kNow = *platform::parseIso(QStringLiteral("2026-06-26T08:00:15Z"));

TEST(HomeStatusLineTest, LineByState) {
  // One row gives the input state and both languages' texts; the description is printed when a
  // check fails.
  struct Case {
    const char* what;
    StateSpec state;
    bool safeMode;
    char16_t icon;
    QRgb colour;
    const char* zhText;
    const char* enText;
  };
  const QRgb muted = AppThemeTokens::kMutedText;
  // Wording can outweigh the phase: failed and disconnecting both give the cyan swap icon when the
  // message speaks of switching, but the red error and the muted broken link when it does not.
  // Messages are also not always shown as they are: the degraded one loses its outer spaces, a
  // blank one falls back to a fixed text, and the cancelled idle one is replaced by the idle hint.
  const std::vector<Case> cases = {
      {"a switch in failed",
       {.phase = Phase::failed, .message = "国际线路出口不可用，请切换线路"},
       false,
       AppIcons::swapHoriz,
       AppThemeTokens::kCyan,
       "正在断开旧线路并连接新线路，请稍候。",
       "Disconnecting the previous line and connecting the new one."},
      {"the switch's stop",
       {.phase = Phase::disconnecting, .message = "正在断开旧线路并连接新线路，请稍候。"},
       false,
       AppIcons::swapHoriz,
       AppThemeTokens::kCyan,
       "正在断开旧线路并连接新线路，请稍候。",
       "Disconnecting the previous line and connecting the new one."},
      {"degraded, blank",
       {.phase = Phase::connectedDegraded, .message = "  "},
       false,
       AppIcons::warning,
       AppThemeTokens::kAmber,
       "切换线路",
       "Switch line"},
      {"degraded, a message",
       {.phase = Phase::connectedDegraded, .message = " 已连接 · 线路可用 "},
       false,
       AppIcons::warning,
       AppThemeTokens::kAmber,
       "已连接 · 线路可用",
       "Connected · line available"},
      {"disconnecting",
       {.phase = Phase::disconnecting},
       false,
       AppIcons::linkOff,
       muted,
       "正在断开…",
       "Disconnecting…"},
      {"failed",
       {.phase = Phase::failed, .message = "连接失败"},
       false,
       AppIcons::errorFilled,
       AppThemeTokens::kRed,
       "连接失败",
       "Connection failed"},
      {"connected",
       {.phase = Phase::connected, .message = "已连接 · 国际线路可用"},
       false,
       AppIcons::checkCircle,
       AppThemeTokens::kGreen,
       "已连接",
       "Connected"},
      {"connected in safe test mode",
       {.phase = Phase::connected, .message = "安全测试模式已连接 · 隧道已启动，未接管全部流量"},
       true,
       AppIcons::checkCircle,
       AppThemeTokens::kGreen,
       "安全测试模式已连接 · 连接已启动，未接管全部流量",
       "Safe test mode · connected, not routing all traffic"},
      {"idle after a cancel",
       {.phase = Phase::idle, .message = "已取消连接"},
       false,
       AppIcons::linkOff,
       muted,
       "未连接 · 选择线路后点击连接",
       "Not connected · Pick a line, then tap Connect"},
      {"connecting",
       {.phase = Phase::connecting, .message = "正在启动 VPN…"},
       false,
       AppIcons::sync,
       AppThemeTokens::kViolet,
       "正在启动连接…",
       "Starting connection…"},
  };
  for (const Case& c : cases) {
    const VpnUiState state = testing::stateOf(c.state);
    const StatusLineView zhLine = statusLineFor(zh, state, c.safeMode, kNow);
    // The whole view is compared in Chinese; in English the text alone is, since icon and colour
    // are already checked for the row.
    EXPECT_EQ(zhLine, (StatusLineView{c.icon, QColor::fromRgba(c.colour), t(c.zhText)})) << c.what;
    EXPECT_EQ(statusLineFor(en, state, c.safeMode, kNow).text, t(c.enText)) << c.what;
  }
}

TEST(HomeStatusLineTest, FailureTextsAreCutTo48CodeUnits) {
  // Unknown Chinese sentences of 48 units stay whole under both languages; 49 and more would
  // already be the generic line, whose English form is 49 units long and gets cut.
  const QString exactly48 = QString(47, QChar(u'错')) + QStringLiteral("。");
  ASSERT_EQ(exactly48.size(), 48);
  VpnUiState state = testing::stateOf({.phase = Phase::failed});
  state = state.copyWith({.lastError = exactly48});
  EXPECT_EQ(statusLineFor(zh, state, false, kNow).text, exactly48);
  const QString generic = QStringLiteral("This line failed to connect. Try switching lines.");
  ASSERT_EQ(generic.size(), 49);
  state = state.copyWith({.lastError = QString(49, QChar(u'错'))});
  // The 49 units of the generic sentence are over the limit, so 47 are kept and the ellipsis
  // brings the result to 48.
  EXPECT_EQ(statusLineFor(en, state, false, kNow).text, generic.left(47) + QStringLiteral("…"));
}

TEST(HomeStatusLineTest, ASlowProfileRequestShowsTheSlowTextAfter14WholeSeconds) {
  VpnUiState state = testing::stateOf({.phase = Phase::requestingProfile, .message = "正在配置线路…"});
  // 14.9 seconds count as 14 whole seconds and keep the normal text; 15.0 count as 15 and switch
  // to the slow one. Rounding to the nearest second instead would fail this first check.
  state = state.copyWith({.profileRequestStartedAt = kNow - std::chrono::milliseconds(14900)});
  EXPECT_EQ(statusLineFor(zh, state, false, kNow).text, t("正在配置线路…"));
  state = state.copyWith({.profileRequestStartedAt = kNow - std::chrono::milliseconds(15000)});
  EXPECT_EQ(statusLineFor(zh, state, false, kNow).text, t("线路配置下发较慢，请稍候…"));
  EXPECT_EQ(statusLineFor(en, state, false, kNow).text, t("Line setup is taking longer than usual…"));
}

}  // namespace
}  // namespace brisvale
