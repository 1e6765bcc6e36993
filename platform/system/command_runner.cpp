/*
 * Decodes command output and builds the results that runners return. finished() derives the texts
 * from the bytes, so the two agree, while notStarted() keeps the default started == false, which
 * is enough to make succeeded() false.
 */
#include "platform/system/command_runner.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace platform {

QString decodeCommandOutput(const QByteArray& bytes) {
  if (bytes.isEmpty()) {
    return {};
  }
#ifdef Q_OS_WIN
  const UINT codePage = GetOEMCP();
  const int size = static_cast<int>(bytes.size());
  // The first call has no buffer and only returns the length needed. The byte count is passed, so
  // no terminator is expected or added; a result of 0 leads to the fallback below.
  const int wideSize = MultiByteToWideChar(codePage, 0, bytes.constData(), size, nullptr, 0);
  if (wideSize > 0) {
    QString text(wideSize, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.constData(), size, reinterpret_cast<wchar_t*>(text.data()), wideSize);
    return text;
  }
  return QString::fromLocal8Bit(bytes);
#else
  return QString::fromUtf8(bytes);
#endif
}

QString CommandResult::combinedOutput() const { return stdoutText + QLatin1Char('\n') + stderrText; }

bool CommandResult::succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }

CommandResult CommandResult::finished(int exitCode, const QByteArray& stdoutBytes, const QByteArray& stderrBytes) {
  CommandResult result;
  result.started = true;
  result.exitCode = exitCode;
  result.stdoutBytes = stdoutBytes;
  result.stderrBytes = stderrBytes;
  result.stdoutText = decodeCommandOutput(stdoutBytes);
  result.stderrText = decodeCommandOutput(stderrBytes);
  return result;
}

CommandResult CommandResult::notStarted(const QString& reason) {
  CommandResult result;
  result.errorText = reason;
  return result;
}

}  // namespace platform
