#pragma once

#include <QStringView>

// The connection engine's fixed sentences, shared by the controller, the failure rules and the
// main screen's wording helpers, which recognise them by exact text: never reword one here
// without the others.
namespace brisvale::ConnectionTexts {

// Progress.
inline constexpr QStringView preparingProfile = u"正在配置线路…";
inline constexpr QStringView slowProfile = u"节点配置下发较慢，请稍候…";
inline constexpr QStringView connectingLine = u"正在连接线路…";
inline constexpr QStringView startingVpn = u"正在启动 VPN…";
inline constexpr QStringView tunnelUpVerifying = u"隧道已启动，正在验证…";
inline constexpr QStringView verifying = u"正在验证线路可用性…";

// Connected, by the line's purpose.
inline constexpr QStringView connectedOutbound = u"已连接 · 国际线路可用";
inline constexpr QStringView connectedChina = u"已连接 · 中国线路可用";
inline constexpr QStringView connectedTesting = u"已连接 · 线路可用";
inline constexpr QStringView connectedSafeMode = u"安全测试模式已连接 · 隧道已启动，未接管全部流量";

// Moving to a further entry point (CandidateFallbackUiCopy composes the numbered form).
inline constexpr QStringView fallbackInProgress = u"当前入口连接失败，正在尝试备用入口…";
inline constexpr QStringView fallbackInProgressNumbered = u"当前入口连接失败，正在尝试备用入口 ";
inline constexpr QStringView allEntryPointsFailed = u"当前线路暂时不可用，请切换香港、美国或上海线路，或稍后重试。";

// Failures and stops.
inline constexpr QStringView failedTunnelMayRun = u"连接验证失败，但系统 VPN 可能仍在运行，请先断开后再切换节点。";
inline constexpr QStringView failedWithoutText = u"连接未完成";
inline constexpr QStringView notSignedIn = u"请先登录后使用 VPN";
inline constexpr QStringView notSignedInNotice = u"请先登录后使用 VPN。内测阶段暂不强制会员开通。";
inline constexpr QStringView earlierTunnelStillUp = u"正在清理上一次连接，请稍候重试。";
inline constexpr QStringView disconnectFailedTunnelMayRun =
    u"断开未完成，系统 VPN 可能仍在运行，请切换节点自动清理或到系统设置关闭 VPN。";
inline constexpr QStringView cancelled = u"已取消连接";
inline constexpr QStringView switchStoppingOldLine = u"正在断开旧线路并连接新线路，请稍候。";
inline constexpr QStringView switchStopFailedTunnelUp = u"上一条线路还在清理中，请稍后再试。";
inline constexpr QStringView switchStopFailed = u"当前线路暂时不可用，请切换其他线路。";
inline constexpr QStringView tunnelLost = u"隧道已断开";

// What a failed connect tells the user (the failure rules give these).
inline constexpr QStringView profileTimeout = u"线路配置超时，请稍后重试或切换线路";
inline constexpr QStringView profileInvalid = u"配置校验失败";
inline constexpr QStringView vpnPermissionFailed = u"VPN 权限失败";
inline constexpr QStringView requestFailedCheckNetwork = u"请求失败，请检查网络后重试";
inline constexpr QStringView vpnStartFailed = u"VPN 启动失败，请重试或切换线路";
inline constexpr QStringView selfCheckFailed = u"自检失败";
inline constexpr QStringView connectFailed = u"连接失败";
inline constexpr QStringView requestFailedPrefix = u"请求失败：";
inline constexpr QStringView requestTimedOut = u"请求超时，请检查网络后重试。";
inline constexpr QStringView serviceUnreachable = u"无法连接服务，请稍后重试。";

// The main screen's short forms of a failure.
inline constexpr QStringView lineFailedTrySwitching = u"当前线路连接失败，可尝试切换线路";
inline constexpr QStringView restartAppOrComputer = u"请重启 App 或电脑后再试。";
inline constexpr QStringView exitAddressUnconfirmed = u"线路已连接，但暂时无法确认出口 IP。";

// The prefix of every failure text of a test line.
inline constexpr QStringView testingLinePrefix = u"内测线路：";

}  // namespace brisvale::ConnectionTexts
