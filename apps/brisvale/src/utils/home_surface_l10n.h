#pragma once

#include <QString>

#include "l10n/app_localizations.h"
#include "models/vpn_ui_state.h"

namespace brisvale {

// Phase failed while the tunnel may still be up (failedButTunnelRunning, or the tunnel service
// or the system reporting a running tunnel): the home components then offer to disconnect.
bool isFailedWithActiveTunnel(const VpnUiState& state);

// The label of the home screen's power button: "取消" / "Cancel" while busy (not disconnecting),
// "断开" / "Disconnect" when failed with the tunnel up, "重试连接" / "Retry" when failed,
// "断开" / "Disconnect" when connected, else "连接" / "Connect".
QString homePrimaryButtonLabel(const AppLocalizations& l10n, const VpnUiState& state);

}  // namespace brisvale
