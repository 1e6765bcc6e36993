/*
 * Chooses the home screen's words for the power button and the network card. The button label
 * follows the connection state, with isFailedWithActiveTunnel separating a plain failure from one
 * that still needs a disconnect. The network values arrive as Chinese display texts, which serve
 * as the lookup keys for English.
 */
#include "pages/home/home_surface_l10n.h"

#include <QRegularExpression>

namespace brisvale {

// One sign of a running tunnel is enough, and an unset optional counts as not running. A failed
// state with nativeTunnelRunning unset and systemVpnActive true gives true; any phase other than
// failed gives false.
bool isFailedWithActiveTunnel(const VpnUiState& state) {
  return state.phase == VpnConnectionPhase::failed &&
         (state.failedButTunnelRunning || state.nativeTunnelRunning.value_or(false) ||
          state.systemVpnActive.value_or(false));
}

QString homePrimaryButtonLabel(const AppLocalizations& l10n, const VpnUiState& state) {
  using Phase = VpnConnectionPhase;
  // Busy is tested first, so an attempt in progress offers to cancel it.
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

QString localizeHomeNetworkValue(const AppLocalizations& l10n, const QString& value) {
  if (isZh(l10n)) return value;
  struct Row {
    const char16_t* zh;
    const char* en;
  };
  // Rows match the whole text, so their order does not matter and \"已连接\" does not catch \"已连接，出口
  // IP 待确认\". The keys must equal the source words exactly, punctuation included; a changed source
  // word would be shown in Chinese.
  static constexpr Row kRows[] = {
      {u"待连接", "Not connected"},
      {u"待确认", "Pending"},
      {u"检测中", "Detecting"},
      {u"已连接", "Connected"},
      {u"正在连接…", "Connecting…"},
      {u"正在切换线路，请稍候", "Switching line…"},
      {u"可用", "Available"},
      {u"已连接，出口 IP 待确认", "Connected, exit IP pending"},
      {u"当前线路连接失败，可尝试切换线路", "This line failed to connect. Try switching lines."},
      {u"正在断开…", "Disconnecting…"},
      {u"线路可用", "Line available"},
      {u"优秀", "Excellent"},
      {u"良好", "Good"},
      {u"等待连接", "Waiting to connect"},
      {u"线路异常", "Line issue"},
      {u"安全测试模式", "Safe test mode"},
  };
  for (const Row& row : kRows) {
    if (value == QStringView(row.zh)) return QString::fromUtf8(row.en);
  }
  // ASCII digits only (no Unicode digit classes); the number is written back without leading
  // zeros, so a digit run of any length is safe.
  static const QRegularExpression latency(QStringLiteral("^([0-9]+) ms · (优秀|良好)$"));
  // Only the two listed ratings match. \"007 ms · 良好\" becomes \"7 ms · Good\", and \"000\" keeps
  // its last zero.
  const QRegularExpressionMatch match = latency.match(value);
  if (match.hasMatch()) {
    QString digits = match.captured(1);
    while (digits.size() > 1 && digits.front() == u'0') digits.remove(0, 1);
    const QString word =
        match.captured(2) == QStringLiteral("优秀") ? QStringLiteral("Excellent") : QStringLiteral("Good");
    return digits + QStringLiteral(" ms · ") + word;
  }
  return value;
}

HomeNetworkSnapshot localizeHomeNetworkSnapshot(const AppLocalizations& l10n, const HomeNetworkSnapshot& snapshot) {
  // Filled by position, in the order exit IP, line response, network status, source.
  return HomeNetworkSnapshot{localizeHomeNetworkValue(l10n, snapshot.exitIp),
                             localizeHomeNetworkValue(l10n, snapshot.lineResponse),
                             localizeHomeNetworkValue(l10n, snapshot.networkStatus), snapshot.responseSource};
}

}  // namespace brisvale
