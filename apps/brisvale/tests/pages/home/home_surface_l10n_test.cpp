/*
 * Checks the label of the home screen's main button in Chinese and English, and the rule that
 * tells a failure with a live tunnel from a plain one. Both tests turn a short spec into a full
 * state through stateOf and pass it to the functions under test. The label follows the phase
 * first, then switch wording in the message, and for failures the tunnel signs.
 */
#include "pages/home/home_surface_l10n.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <vector>

namespace brisvale {

using platform::nameOf;

namespace {

using Phase = VpnConnectionPhase;

// The rows fill this by position, so reordering the fields would change their meaning, silently
// for the two neighbouring optionals.
struct StateSpec {
  Phase phase;
  const char* message = nullptr;
  bool failedButTunnelRunning = false;
  std::optional<bool> nativeTunnelRunning{};
  std::optional<bool> systemVpnActive{};
};

VpnUiState stateOf(const StateSpec& spec) {
  VpnUiStatePatch patch;
  patch.phase = spec.phase;
  // A null message leaves the patch field unset, so the initial state's message is kept.
  if (spec.message) patch.message = QString::fromUtf8(spec.message);
  patch.failedButTunnelRunning = spec.failedButTunnelRunning;
  patch.nativeTunnelRunning = spec.nativeTunnelRunning;
  patch.systemVpnActive = spec.systemVpnActive;
  return VpnUiState::initial().copyWith(patch);
}

TEST(HomeSurfaceL10nTest, PowerButtonLabel) {
  struct Case {
    StateSpec state;
    const char* zhLabel;
    const char* enLabel;
  };
  // In the failed rows one tunnel sign is enough: the flag, the native tunnel or the system VPN
  // turns Retry into Disconnect. With all three false it stays Retry. Switch wording turns
  // connected into Cancel but leaves disconnecting at Connect.
  const std::vector<Case> cases = {
      {{Phase::idle}, "连接", "Connect"},
      {{Phase::preparing}, "取消", "Cancel"},
      {{Phase::requestingProfile}, "取消", "Cancel"},
      {{Phase::profileReady}, "取消", "Cancel"},
      {{Phase::connecting}, "取消", "Cancel"},
      {{Phase::verifying}, "取消", "Cancel"},
      {{Phase::disconnecting}, "连接", "Connect"},
      {{Phase::disconnecting, "正在切换线路，请稍候"}, "连接", "Connect"},
      {{Phase::connected}, "断开", "Disconnect"},
      {{Phase::connectedDegraded}, "断开", "Disconnect"},
      {{Phase::connected, "正在切换线路"}, "取消", "Cancel"},
      // A failure that advises switching lines reads as busy.
      {{Phase::failed, "VPN 启动失败，请重试或切换线路"}, "取消", "Cancel"},
      {{Phase::failed, "连接失败"}, "重试连接", "Retry"},
      {{Phase::failed, "连接失败", false, std::nullopt, true}, "断开", "Disconnect"},
      {{Phase::failed, "连接失败", false, true}, "断开", "Disconnect"},
      {{Phase::failed, "连接失败", true}, "断开", "Disconnect"},
      {{Phase::failed, "连接失败", false, false, false}, "重试连接", "Retry"},
  };
  const AppLocalizationsZh zh;
  const AppLocalizationsEn en;
  for (const Case& c : cases) {
    const VpnUiState state = stateOf(c.state);
    EXPECT_EQ(homePrimaryButtonLabel(zh, state), QString::fromUtf8(c.zhLabel)) << nameOf(c.state.phase).toStdString();
    EXPECT_EQ(homePrimaryButtonLabel(en, state), QString::fromUtf8(c.enLabel)) << nameOf(c.state.phase).toStdString();
  }
}

TEST(HomeSurfaceL10nTest, FailedWithActiveTunnelNeedsPhaseFailed) {
  // All three tunnel signs are set here, so the phase alone makes the answer false.
  EXPECT_FALSE(isFailedWithActiveTunnel(stateOf({Phase::connected, nullptr, true, true, true})));
  EXPECT_TRUE(isFailedWithActiveTunnel(stateOf({Phase::failed, nullptr, false, std::nullopt, true})));
  EXPECT_FALSE(isFailedWithActiveTunnel(stateOf({Phase::failed, nullptr, false, false})));
}

}  // namespace
}  // namespace brisvale
