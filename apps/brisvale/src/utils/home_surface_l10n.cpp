/*
 * Chooses the home button's label from the connection phase, offering to disconnect after a
 * failure that may have left a tunnel up.
 */
#include "utils/home_surface_l10n.h"

namespace brisvale {

bool isFailedWithActiveTunnel(const VpnUiState& state) {
  // A report that is not available counts as not running, so one positive sign is needed.
  return state.phase == VpnConnectionPhase::failed &&
         (state.failedButTunnelRunning || state.nativeTunnelRunning.value_or(false) ||
          state.systemVpnActive.value_or(false));
}

QString homePrimaryButtonLabel(const AppLocalizations& l10n, const VpnUiState& state) {
  using Phase = VpnConnectionPhase;
  // Disconnecting is busy too but is excluded here, so it falls through to the final "连接" /
  // "Connect".
  if (state.isBusy() && state.phase != Phase::disconnecting) {
    return zhOrEn(l10n, QStringLiteral("取消"), QStringLiteral("Cancel"));
  }
  if (state.phase == Phase::failed) {
    return isFailedWithActiveTunnel(state) ? zhOrEn(l10n, QStringLiteral("断开"), QStringLiteral("Disconnect"))
                                           : zhOrEn(l10n, QStringLiteral("重试连接"), QStringLiteral("Retry"));
  }
  if (state.phase == Phase::connected || state.phase == Phase::connectedDegraded) {
    return zhOrEn(l10n, QStringLiteral("断开"), QStringLiteral("Disconnect"));
  }
  return zhOrEn(l10n, QStringLiteral("连接"), QStringLiteral("Connect"));
}

}  // namespace brisvale
