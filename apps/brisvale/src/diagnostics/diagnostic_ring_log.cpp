/*
 * Builds stamped, redacted entries, keeps them in memory and offers each new one to a hook. Adding
 * and restoring both update the list and its running size first, then share one trim step that
 * relies on that size instead of measuring the lines again.
 */
#include "diagnostics/diagnostic_ring_log.h"

#include <QLoggingCategory>

#include "diagnostics/diagnostic_redaction.h"
#include "diagnostics/quiet_hook.h"

namespace brisvale {
namespace {

Q_LOGGING_CATEGORY(lcRingLog, "brisvale.diagnostics.ring", QtWarningMsg)

}  // namespace

DiagnosticRingLog::DiagnosticRingLog(Clock clock) : clock_(std::move(clock)) {}

DiagnosticRingLog& DiagnosticRingLog::instance() {
  static DiagnosticRingLog log;
  return log;
}

void DiagnosticRingLog::line(const QString& tag, const QString& text) {
  const QString redacted = redactDiagnosticLine(text);
  const QString stamp = platform::formatIso(clock_());
  QString entry;
  // The 4 covers the space and bracket before the tag and the bracket and space after it.
  entry.reserve(stamp.size() + tag.size() + redacted.size() + 4);
  entry.append(stamp).append(u" [").append(tag).append(u"] ").append(redacted);

  charCount_ += entry.size() + 1;
  lines_.append(entry);
  trim();

  detail::callQuietly(lcRingLog, "ring line hook", onLineAppended_, entry);
}

void DiagnosticRingLog::restoreLines(const QStringList& lines) {
  lines_ = lines;
  charCount_ = 0;
  for (const QString& restored : lines_) {
    charCount_ += restored.size() + 1;
  }
  trim();
}

void DiagnosticRingLog::clear() {
  lines_.clear();
  charCount_ = 0;
}

void DiagnosticRingLog::trim() {
  // An entry that alone exceeds kMaxChars is dropped too, leaving the list empty; line() still
  // hands its own copy to the hook.
  while ((lines_.size() > kMaxLines || charCount_ > kMaxChars) && !lines_.isEmpty()) {
    charCount_ -= lines_.constFirst().size() + 1;
    lines_.removeFirst();
  }
  if (charCount_ < 0) {
    charCount_ = 0;
  }
}

}  // namespace brisvale
