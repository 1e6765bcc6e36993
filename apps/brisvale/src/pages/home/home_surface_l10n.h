#pragma once

#include <QString>

#include "l10n/app_localizations.h"
#include "models/vpn_ui_state.h"
#include "pages/home/home_network_display.h"

namespace brisvale {

// Phase failed while the tunnel may still be up (failedButTunnelRunning, or the tunnel service
// or the system reporting a running tunnel): the home components then offer to disconnect.
bool isFailedWithActiveTunnel(const VpnUiState& state);

// The label of the home screen's power button: "取消" / "Cancel" while busy (not disconnecting),
// "断开" / "Disconnect" when failed with the tunnel up, "重试连接" / "Retry" when failed,
// "断开" / "Disconnect" when connected, else "连接" / "Connect".
QString homePrimaryButtonLabel(const AppLocalizations& l10n, const VpnUiState& state);

// A network-card word in the active language: the Chinese display is the word itself; the
// English one comes from a fixed table (and "n ms · 优秀" / "n ms · 良好" become "n ms · Excellent" /
// "n ms · Good"); any other text, such as an exit IP, is shown unchanged in both languages.
QString localizeHomeNetworkValue(const AppLocalizations& l10n, const QString& value);
// The snapshot with its three texts through localizeHomeNetworkValue; the source kept.
HomeNetworkSnapshot localizeHomeNetworkSnapshot(const AppLocalizations& l10n, const HomeNetworkSnapshot& snapshot);

}  // namespace brisvale
