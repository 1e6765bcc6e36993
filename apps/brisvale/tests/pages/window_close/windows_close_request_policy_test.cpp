// The close question's variant from the connection state, the choice a closed dialog stands
// for, and when the program may end after the disconnect of "断开并退出".

#include "pages/window_close/windows_close_request_policy.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace brisvale {
namespace {

using Phase = VpnConnectionPhase;
using Variant = WindowsCloseDialogVariant;

// One connection state with the answers of both policy functions to it. The name also becomes the
// test's suffix, so it must be unique and hold only letters, digits and underscores.
struct StateCase {
  const char* name;
  VpnUiState state;
  Variant variant;
  bool mayEnd;  // after a disconnect that left this state
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
// bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Builds a state from the initial one. The phase argument overwrites a phase in the patch, and
// fields the patch leaves out keep their initial values, so an unnamed flag differs from one set
// to false.
VpnUiState in(Phase phase, VpnUiStatePatch patch = {}) {
  patch.phase = phase;
  return VpnUiState::initial().copyWith(patch);
}

class CloseVariantTest : public ::testing::TestWithParam<StateCase> {};

// The two answers are checked apart because neither follows from the other: a plain failure asks
// the normal question yet may not end the program, while an idle state with a switching message
// asks the running one and may.
TEST_P(CloseVariantTest, FromTheConnectionState) {
  const StateCase& c = GetParam();
  EXPECT_EQ(closeDialogVariantFor(c.state), c.variant);
  EXPECT_EQ(mayEndAfterDisconnect(c.state), c.mayEnd);
}

// Ending is allowed here only in the idle phase without an active system VPN. The two failed-stop
// rows show how the flags rank: failedButTunnelRunning alone gives vpnActive, but with both
// running flags reported as false the question is normal again. In the busy and connected phases
// the phase alone is enough for vpnActive.
INSTANTIATE_TEST_SUITE_P(
    States, CloseVariantTest,
    ::testing::Values(
        StateCase{"idle", in(Phase::idle), Variant::normal, true},
        StateCase{"idle_tunnel_reported_down",
                  in(Phase::idle, {.nativeTunnelRunning = false, .systemVpnActive = false}), Variant::normal, true},
        StateCase{"failed_without_flags", in(Phase::failed, {.message = QStringLiteral("连接失败")}), Variant::normal,
                  false},
        StateCase{"failed_tunnel_running", in(Phase::failed, {.nativeTunnelRunning = true}), Variant::vpnActive, false},
        StateCase{"failed_system_vpn", in(Phase::failed, {.systemVpnActive = true}), Variant::vpnActive, false},
        StateCase{"idle_system_vpn", in(Phase::idle, {.systemVpnActive = true}), Variant::vpnActive, false},
        StateCase{"failed_stop_tunnel_state_unknown", in(Phase::failed, {.failedButTunnelRunning = true}),
                  Variant::vpnActive, false},
        StateCase{
            "failed_stop_tunnel_reported_down",
            in(Phase::failed, {.nativeTunnelRunning = false, .systemVpnActive = false, .failedButTunnelRunning = true}),
            Variant::normal, false},
        StateCase{"preparing", in(Phase::preparing), Variant::vpnActive, false},
        StateCase{"requesting_profile", in(Phase::requestingProfile), Variant::vpnActive, false},
        StateCase{"profile_ready", in(Phase::profileReady), Variant::vpnActive, false},
        StateCase{"connecting", in(Phase::connecting), Variant::vpnActive, false},
        StateCase{"verifying", in(Phase::verifying), Variant::vpnActive, false},
        StateCase{"connected", in(Phase::connected), Variant::vpnActive, false},
        StateCase{"connected_degraded", in(Phase::connectedDegraded), Variant::vpnActive, false},
        StateCase{"disconnecting", in(Phase::disconnecting), Variant::vpnActive, false},
        StateCase{"idle_switching_message",
                  in(Phase::idle, {.message = QStringLiteral("正在断开旧线路并连接新线路，请稍候。")}),
                  Variant::vpnActive, true},
        // The failure sentence that advises switching lines counts as a switch.
        StateCase{"failed_advising_a_switch",
                  in(Phase::failed, {.message = QStringLiteral("VPN 启动失败，请重试或切换线路")}), Variant::vpnActive,
                  false}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// Compares the wording literally, so a change of copy has to be made here too. Title, message and
// exit label differ between the variants.
TEST(CloseRequestPolicyTest, TheTwoQuestionsReadAsFixed) {
  const WindowsCloseConfirmCopy& normal = WindowsCloseConfirmCopy::of(Variant::normal);
  EXPECT_EQ(normal.title, QStringLiteral("关闭Orvanta？"));
  EXPECT_EQ(normal.message, QStringLiteral("你可以最小化到后台，下次继续使用；也可以完全退出程序。"));
  EXPECT_EQ(normal.exitLabel, QStringLiteral("退出程序"));
  const WindowsCloseConfirmCopy& active = WindowsCloseConfirmCopy::of(Variant::vpnActive);
  EXPECT_EQ(active.title, QStringLiteral("VPN 正在运行"));
  EXPECT_EQ(active.message, QStringLiteral("为了避免网络中断，建议最小化到后台继续使用。"));
  EXPECT_EQ(active.exitLabel, QStringLiteral("断开并退出"));
  // The labels for minimise and cancel are the same in both variants, so one loop covers them.
  for (const WindowsCloseConfirmCopy* copy : {&normal, &active}) {
    EXPECT_EQ(copy->minimizeLabel, QStringLiteral("最小化到后台"));
    EXPECT_EQ(copy->cancelLabel, QStringLiteral("取消"));
  }
}

// The primary button is minimise and the destructive one is exit. An empty result, as from a
// dialog dismissed without a button, maps to cancel, so exit takes an explicit press.
TEST(CloseRequestPolicyTest, ADialogClosedWithoutAButtonIsACancel) {
  EXPECT_EQ(closeChoiceFor(AppConfirmDialogResult::primary), WindowsCloseUserChoice::minimize);
  EXPECT_EQ(closeChoiceFor(AppConfirmDialogResult::destructive), WindowsCloseUserChoice::exit);
  EXPECT_EQ(closeChoiceFor(AppConfirmDialogResult::secondary), WindowsCloseUserChoice::cancel);
  EXPECT_EQ(closeChoiceFor(std::nullopt), WindowsCloseUserChoice::cancel);
}

// The state's message comes first and lastError second.
TEST(CloseRequestPolicyTest, ARefusedExitSaysWhatTheStateSays) {
  EXPECT_EQ(
      closeRefusedText(in(Phase::failed, {.message = QStringLiteral("断开未完成"), .lastError = QStringLiteral("x")})),
      QStringLiteral("断开未完成"));
  // A message of blanks counts as missing: with two spaces as the message, the text falls through
  // to "pipe".
  EXPECT_EQ(closeRefusedText(in(Phase::failed, {.message = QStringLiteral("  "), .lastError = QStringLiteral("pipe")})),
            QStringLiteral("pipe"));
  // With neither text set there is still something to show, so a refused exit is not silent; the
  // wording is left open here.
  EXPECT_FALSE(closeRefusedText(in(Phase::failed)).isEmpty());
}

}  // namespace
}  // namespace brisvale
