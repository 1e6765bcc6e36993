/*
 * Holds the decisions and wording around closing the main window, worked out from the VPN state or
 * the dialog's result without side effects. closeDialogVariantFor picks the question and
 * WindowsCloseConfirmCopy supplies its texts; closeChoiceFor then reads the answer. After a
 * disconnect, mayEndAfterDisconnect decides whether the program may end, and closeRefusedText
 * words the refusal.
 */
#include "pages/window_close/windows_close_request_policy.h"

#include "connection_rules/connection_ux_copy.h"

namespace brisvale {

namespace {

// Unknown counts as not set here, so a caller that must tell unknown from false tests has_value
// itself.
bool isSet(const std::optional<bool>& flag) { return flag.value_or(false); }

bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

}  // namespace

const WindowsCloseConfirmCopy& WindowsCloseConfirmCopy::normal() {
  static const WindowsCloseConfirmCopy copy{
      QStringLiteral("关闭Orvanta？"), QStringLiteral("你可以最小化到后台，下次继续使用；也可以完全退出程序。"),
      QStringLiteral("最小化到后台"), QStringLiteral("退出程序"), QStringLiteral("取消")};
  return copy;
}

const WindowsCloseConfirmCopy& WindowsCloseConfirmCopy::vpnActive() {
  static const WindowsCloseConfirmCopy copy{
      QStringLiteral("VPN 正在运行"), QStringLiteral("为了避免网络中断，建议最小化到后台继续使用。"),
      QStringLiteral("最小化到后台"), QStringLiteral("断开并退出"), QStringLiteral("取消")};
  return copy;
}

const WindowsCloseConfirmCopy& WindowsCloseConfirmCopy::of(WindowsCloseDialogVariant variant) {
  return variant == WindowsCloseDialogVariant::vpnActive ? vpnActive() : normal();
}

WindowsCloseDialogVariant closeDialogVariantFor(const VpnUiState& state) {
  const bool settled = state.phase == VpnConnectionPhase::idle || state.phase == VpnConnectionPhase::failed;
  // A stop that failed without a status answer: the tunnel may run, so the exit stops first.
  const bool unknownAfterFailedStop = state.phase == VpnConnectionPhase::failed && state.failedButTunnelRunning &&
                                      !state.nativeTunnelRunning.has_value() && !state.systemVpnActive.has_value();
  // Example: phase failed, failedButTunnelRunning true and both flags unset gives vpnActive; with
  // nativeTunnelRunning known to be false instead, it gives normal unless a line switch is under
  // way.
  if (isSet(state.nativeTunnelRunning) || isSet(state.systemVpnActive) || unknownAfterFailedStop ||
      ConnectionUxCopy::isSwitchingLine(state) || !settled) {
    return WindowsCloseDialogVariant::vpnActive;
  }
  return WindowsCloseDialogVariant::normal;
}

WindowsCloseUserChoice closeChoiceFor(std::optional<AppConfirmDialogResult> result) {
  // A dialog that closed without a result must not end the program, so it counts as cancel.
  if (!result) return WindowsCloseUserChoice::cancel;
  switch (*result) {
    case AppConfirmDialogResult::primary:
      return WindowsCloseUserChoice::minimize;
    case AppConfirmDialogResult::destructive:
      return WindowsCloseUserChoice::exit;
    case AppConfirmDialogResult::secondary:
      break;
  }
  return WindowsCloseUserChoice::cancel;
}

bool mayEndAfterDisconnect(const VpnUiState& state) {
  // Stricter than the choice of question: phase failed with both flags false can get the normal
  // question, yet it is refused here.
  return state.phase == VpnConnectionPhase::idle && !isSet(state.nativeTunnelRunning) &&
         !isSet(state.systemVpnActive) && !state.failedButTunnelRunning;
}

QString closeRefusedText(const VpnUiState& state) {
  if (hasText(state.message)) return *state.message;
  if (hasText(state.lastError)) return *state.lastError;
  return QStringLiteral("断开未完成，VPN 可能仍在运行，程序没有退出。请稍后再试。");
}

}  // namespace brisvale
