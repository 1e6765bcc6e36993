#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "models/vpn_ui_state.h"
#include "platform/core/enum_names.h"
#include "widgets/app_confirm_dialog.h"

namespace brisvale {

// The two questions closing the main window asks.
BRISVALE_NAMED_ENUM(WindowsCloseDialogVariant, normal, vpnActive);

// What the user chose.
BRISVALE_NAMED_ENUM(WindowsCloseUserChoice, minimize, exit, cancel);

// The texts of one question; Chinese whatever the language choice.
struct WindowsCloseConfirmCopy final {
  QString title;
  QString message;
  QString minimizeLabel;
  QString exitLabel;
  QString cancelLabel;

  static const WindowsCloseConfirmCopy& normal();
  static const WindowsCloseConfirmCopy& vpnActive();
  static const WindowsCloseConfirmCopy& of(WindowsCloseDialogVariant variant);

  bool operator==(const WindowsCloseConfirmCopy&) const = default;
};

// vpnActive while the tunnel or the system VPN runs (as far as the state knows), the last stop
// failed and the tunnel's state is unknown, a line switch is under way
// (ConnectionUxCopy::isSwitchingLine), or the phase is any but idle and failed; otherwise normal.
WindowsCloseDialogVariant closeDialogVariantFor(const VpnUiState& state);

// The choice a closed dialog stands for: primary minimise, destructive exit, secondary and none
// cancel.
WindowsCloseUserChoice closeChoiceFor(std::optional<AppConfirmDialogResult> result);

// Whether the program may end after the disconnect that "断开并退出" awaited: idle, and neither
// the tunnel nor the system VPN may still run. A failed stop leaves the phase failed.
bool mayEndAfterDisconnect(const VpnUiState& state);

// What the snack bar says when it may not: the state's message, else its last error, else a
// fixed sentence.
QString closeRefusedText(const VpnUiState& state);

// After a minimise.
inline constexpr QStringView kMinimizedSnackBarText = u"已最小化到后台。你可以从任务栏重新打开Orvanta。";

}  // namespace brisvale
