/*
 * Builds the complete set of screen texts in one call, with the Chinese and the English form of a
 * text side by side. Nothing is cached, so a change of language means calling again with the other
 * flag and taking the new set as a whole.
 */
#include "pages/diagnostics/help_diagnostics_texts.h"

namespace brisvale {

HelpDiagnosticsTexts helpDiagnosticsTexts(bool zh) {
  // Both forms must be null-terminated UTF-16, because fromUtf16 gets no length and reads up to
  // the terminator. It copies the characters, so the result doesn't depend on the literal.
  const auto pick = [zh](const char16_t* zhText, const char16_t* enText) {
    return QString::fromUtf16(zh ? zhText : enText);
  };
  HelpDiagnosticsTexts t;
  t.title = pick(u"帮助与诊断", u"Help & diagnostics");
  t.backLabel = pick(u"返回", u"Back");
  t.heading = pick(u"遇到问题？", u"Need help?");
  t.intro = pick(u"复制或分享诊断日志给客服，日志会自动脱敏。",
                 u"Copy or share diagnostic logs with support. Logs are automatically redacted.");
  t.connectionFails = {
      pick(u"连接失败怎么办？", u"What if connection fails?"),
      pick(u"可以先重试连接；如果仍失败，切换另一条线路。国内线路不保证 Google / YouTube 等境外服务可用。",
           u"Retry first. If it still fails, switch to another line. China lines may not support "
           u"Google, YouTube, and other overseas services.")};
  t.verifying = {pick(u"为什么会显示「验证中」？", u"Why does it say \"Verifying\"?"),
                 pick(u"应用会先建立连接，再确认线路真的可用。只有验证成功后才会显示已连接。",
                      u"The app establishes a connection first, then checks that the line really works. "
                      u"\"Connected\" appears only after verification succeeds.")};
  t.copyLabel = pick(u"复制诊断日志", u"Copy diagnostic log");
  t.shareLabel = pick(u"分享诊断日志", u"Share diagnostic log");
  t.selfCheckLabel = QStringLiteral("Windows 环境自检");
  t.technicalDetailsLabel = QStringLiteral("查看技术诊断详情");
  t.copiedSnackBar = pick(u"已复制诊断日志", u"Diagnostic log copied");
  return t;
}

}  // namespace brisvale
