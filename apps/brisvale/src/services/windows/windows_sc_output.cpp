#include "services/windows/windows_sc_output.h"

#include <QRegularExpression>

#include "platform/core/lenient.h"

namespace brisvale {

bool isWindowsScServiceAbsent(const QString& output) {
  const QString upper = output.toUpper();
  return upper.contains(QLatin1String("DOES NOT EXIST")) || upper.contains(QLatin1String("1060")) ||
         upper.contains(QLatin1String("OPENFAILED"));
}

bool isWindowsScServiceDeletePending(const QString& output) {
  return output.toUpper().contains(QLatin1String("DELETE_PENDING"));
}

QString parseWindowsScQueryState(const QString& output) {
  if (isWindowsScServiceAbsent(output)) return QStringLiteral("not_installed");
  const QString upper = output.toUpper();
  if (upper.contains(QLatin1String("FAILED")) && upper.contains(QLatin1String("ERROR"))) return QStringLiteral("error");
  // ASCII classes only, as the markers are.
  static const QRegularExpression state(QStringLiteral(R"(STATE\s+:\s+\d+\s+(\w+))"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = state.match(output);
  if (!match.hasMatch()) return QStringLiteral("unknown");
  return match.captured(1).toLower();
}

bool isWindowsScStartAccepted(int exitCode, const QString& output) {
  if (exitCode == 0) return true;
  const QString upper = output.toUpper();
  return upper.contains(QLatin1String("1056")) || upper.contains(QLatin1String("ALREADY RUNNING"));
}

bool isWindowsIpcPipeAvailable(const std::optional<platform::Json>& pluginReply) {
  return pluginReply && platform::readFlag(platform::field(*pluginReply, "ok"));
}

}  // namespace brisvale
