/*
 * Reads meaning back out of connection messages by looking for fixed phrases: whether a switch is
 * under way, which short line the main screen shows, and which reason lies behind a failure. For
 * the short line and the reason the first match wins, so moving a test can change the result.
 * Nothing is kept between calls.
 */
#include "connection_rules/connection_ux_copy.h"

#include "connection_rules/connection_texts.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

namespace T = ConnectionTexts;

// Trimmed texts this long or longer are technical detail, not a sentence for the user.
constexpr qsizetype kLongTextUnits = 49;

}  // namespace

bool ConnectionUxCopy::isSwitchingLine(const VpnUiState& state) {
  if (!state.message) return false;
  const QString& message = *state.message;
  // The switch's stop sentence contains neither of the two phrases, so it needs its own test.
  return message.contains(u"切换线路") || message.contains(u"切换节点") || message.contains(T::switchStoppingOldLine);
}

QString ConnectionUxCopy::userFacingStatusMessage(const std::optional<QString>& raw) {
  const QString text = raw ? platform::trimWs(*raw) : QString();
  if (text.isEmpty()) return T::lineFailedTrySwitching.toString();
  if (text.contains(u"旧连接尚未完全断开")) return T::earlierTunnelStillUp.toString();
  if (text.contains(u"切换节点前无法关闭") || text.contains(u"切换未完成")) {
    return T::switchStopFailedTunnelUp.toString();
  }
  if (text.contains(u"pipe_unavailable") || text.contains(u"后台服务") ||
      (text.contains(u"service") && text.contains(u"未就绪"))) {
    return T::restartAppOrComputer.toString();
  }
  // Must stay ahead of the next test: "出口暂时不可用" also holds "暂时不可用" and would get the generic line
  // there.
  if (text.contains(u"出口") && text.contains(u"不可用")) return T::exitAddressUnconfirmed.toString();
  // The length counts UTF-16 units after trimming: a text of 48 can still pass unchanged, one of
  // 49 gives the generic line.
  if (text.contains(u"握手") || text.contains(u"线路未就绪") || text.contains(u"连接失败") ||
      text.contains(u"暂时不可用") || text.size() >= kLongTextUnits || text.contains(u"session") ||
      text.contains(u"native")) {
    return T::lineFailedTrySwitching.toString();
  }
  return text;
}

ConnectionFailureReason failureReasonFromMessage(const std::optional<QString>& text) {
  using Reason = ConnectionFailureReason;
  struct Rule {
    QStringView words;
    Reason reason;
  };
  // The first row found wins: "DNS 解析异常，网络不可用" gives probeDns. The profile time-out and VPN start
  // sentences of ConnectionTexts are recognised here by their opening words, so rewording those
  // would turn the reason into profileError.
  static constexpr Rule kRules[] = {
      {u"线路配置超时", Reason::profileTimeout},    {u"DNS 解析异常", Reason::probeDns},
      {u"网络不可用", Reason::networkUnavailable},  {u"没有可用网络", Reason::networkUnavailable},
      {u"未就绪", Reason::probeNoHandshake},        {u"未握手", Reason::probeNoHandshake},
      {u"出口不可用", Reason::probeExit},           {u"验证超时", Reason::probeTimeout},
      {u"VPN 启动失败", Reason::tunnelStartFailed},
  };
  if (!text) return Reason::profileError;
  for (const Rule& rule : kRules) {
    if (text->contains(rule.words)) return rule.reason;
  }
  return Reason::profileError;
}

QString VpnConnectUserCopy::testingPrefix(const QString& text) { return T::testingLinePrefix.toString() + text; }

}  // namespace brisvale
