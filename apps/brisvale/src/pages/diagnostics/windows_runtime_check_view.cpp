/*
 * Turns the state of the self-check into what the screen displays, using plain functions that
 * touch no widget and store nothing. The state is tested in a fixed order, loading, then error,
 * then result, so a view shows at most one of the three. For a result, small helpers build the
 * facts, the message cards and the item lines.
 */
#include "pages/diagnostics/windows_runtime_check_view.h"

#include "widgets/app_theme_tokens.h"

namespace brisvale {

using platform::nameOf;

namespace {

QString presence(bool exists) { return exists ? QStringLiteral("存在") : QStringLiteral("缺失"); }

// The first eight facts are present for any result; the last two depend on optional values.
// Version 1.2.0 with build 45 would read "1.2.0 (45)".
QList<RuntimeCheckFact> factsOf(const WindowsRuntimeCheckResult& r) {
  QList<RuntimeCheckFact> facts{
      {QStringLiteral("安装模式"), runtimeCheckLayoutLabel(r.layoutMode)},
      {QStringLiteral("App 版本"), r.appVersion + QStringLiteral(" (") + r.buildNumber + u')'},
      {QStringLiteral("渠道"), r.channel},
      {QStringLiteral("父服务 TarnwickVpnTunnel"), r.parentServiceState},
      {QStringLiteral("动态服务 $Active"), r.activeServiceState},
      {QStringLiteral("服务文件"), presence(r.serviceExeExists)},
      {QStringLiteral("tunnel.dll"), presence(r.tunnelDllExists)},
      {QStringLiteral("wireguard.dll"), presence(r.wireguardDllExists)},
  };
  // Asks whether a value is set, not what it is: unset adds no fact, while a stored false adds one
  // that reads "不可用".
  if (r.pipeAvailable) {
    facts.append(
        {QStringLiteral("IPC / Named Pipe"), *r.pipeAvailable ? QStringLiteral("可用") : QStringLiteral("不可用")});
  }
  // Unset and false count alike here; only a stored true adds the fact.
  if (r.isRdpSession.value_or(false)) facts.append({QStringLiteral("环境"), QStringLiteral("远程桌面 (RDP)")});
  return facts;
}

RuntimeCheckMessageCard cardOf(const WindowsRuntimeCheckMessage& message, bool isError) {
  return {message.title,
          isError ? QColor::fromRgba(AppThemeTokens::kRed) : QColor::fromRgba(AppThemeTokens::kAmber),
          message.description,
          QStringLiteral("建议：") + message.suggestion,
          QStringLiteral("错误码：") + message.code,
          isError};
}

QString itemLine(const WindowsRuntimeCheckItem& item) {
  QString line = item.label + QStringLiteral(": ") + nameOf(item.level);
  if (item.detail) line += QStringLiteral(" (") + *item.detail + u')';
  return line;
}

}  // namespace

QColor runtimeCheckLevelColour(WindowsRuntimeCheckLevel level) {
  switch (level) {
    case WindowsRuntimeCheckLevel::ok:
      return QColor::fromRgba(AppThemeTokens::kGreen);
    case WindowsRuntimeCheckLevel::warning:
      return QColor::fromRgba(AppThemeTokens::kAmber);
    case WindowsRuntimeCheckLevel::error:
      return QColor::fromRgba(AppThemeTokens::kRed);
    // Leaves the switch for the muted colour below. Without a default label the compiler can warn
    // when a new level has no case.
    case WindowsRuntimeCheckLevel::skipped:
      break;
  }
  return AppThemeTokens::mutedText();
}

// The comparison is exact and case-sensitive, so "Portable" would come back unchanged.
QString runtimeCheckLayoutLabel(const QString& mode) {
  if (mode == QLatin1String("installer")) return QStringLiteral("安装器模式");
  if (mode == QLatin1String("portable")) return QStringLiteral("便携 zip 模式");
  if (mode == QLatin1String("unknown")) return QStringLiteral("未知布局");
  return mode;
}

WindowsRuntimeCheckView windowsRuntimeCheckView(const WindowsRuntimeCheckPageState& state) {
  WindowsRuntimeCheckView view;
  view.controlsEnabled = !state.loading;
  // Comes first because a rerun keeps the older result in the state; the summary gives way to the
  // progress row meanwhile.
  if (state.loading) {
    view.showsProgress = true;
    return view;
  }
  // Comes before the result, since after a failed rerun the state holds both.
  if (state.error) {
    view.errorText = QStringLiteral("检测失败：") + *state.error;
    return view;
  }
  // With no result either, the view is empty except that the controls are enabled.
  if (!state.result) return view;
  const WindowsRuntimeCheckResult& r = *state.result;
  view.showsResult = true;
  view.overall = QStringLiteral("总体状态：") + labelOf(r.overallLevel);
  view.overallColour = runtimeCheckLevelColour(r.overallLevel);
  view.facts = factsOf(r);
  for (const WindowsRuntimeCheckMessage& message : r.errors) view.messages.append(cardOf(message, true));
  for (const WindowsRuntimeCheckMessage& message : r.warnings) view.messages.append(cardOf(message, false));
  for (const WindowsRuntimeCheckItem& item : r.items) view.itemLines.append(itemLine(item));
  return view;
}

}  // namespace brisvale
