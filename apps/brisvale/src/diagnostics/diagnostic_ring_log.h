#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/core/utc_time.h"

namespace brisvale {

// The one diagnostic log: a bounded list of lines "<UTC time> [<tag>] <redacted text>",
// oldest first. Lengths count UTF-16 code units; every line counts one more for the newline
// that separates it from the next in the ring file. GUI thread only.
class DiagnosticRingLog final {
 public:
  static constexpr qsizetype kMaxLines = 2800;
  static constexpr qsizetype kMaxChars = 9 * 1024 * 1024;

  using Clock = std::function<platform::UtcTime()>;
  // Receives each new line once it is stored (the ring file's append).
  using LineHook = std::function<void(const QString& line)>;

  explicit DiagnosticRingLog(Clock clock = platform::utcNow);
  DiagnosticRingLog(const DiagnosticRingLog&) = delete;
  DiagnosticRingLog& operator=(const DiagnosticRingLog&) = delete;

  static DiagnosticRingLog& instance();

  // Redacts the text, stores the line, drops the oldest lines beyond the limits, then hands
  // the line to the hook. Never fails.
  void line(const QString& tag, const QString& text);
  // Replaces the content with the given lines (not redacted again; the hook is not called)
  // and keeps the newest within the limits.
  void restoreLines(const QStringList& lines);
  // A copy: later lines do not change it.
  QStringList snapshotLines() const { return lines_; }
  // Empties the log; the hook is not called.
  void clear();

  qsizetype lineCount() const noexcept { return lines_.size(); }
  qsizetype charCount() const noexcept { return charCount_; }

  // The hook of the ring file (onLineAppended); empty until the diagnostic files install it.
  void setOnLineAppended(LineHook hook) { onLineAppended_ = std::move(hook); }

 private:
  void trim();

  Clock clock_;
  QStringList lines_;
  qsizetype charCount_ = 0;
  LineHook onLineAppended_;
};

}  // namespace brisvale
