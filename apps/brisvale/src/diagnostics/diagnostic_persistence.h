#pragma once

#include <QFile>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "platform/async/worker_queue.h"

namespace brisvale {

// The "diagnostics" folder could not be prepared at start-up.
class DiagnosticFolderError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keeps the ring log and the journal on disk, in the folder "diagnostics" of the
// application-support folder:
// - "diag_ring.log": UTF-8, one line plus LF per ring-log line, appended at once through a
//   file kept open (in the file when the append returns); when it grows past
//   kMaxRingFileBytes it is cut back to the newest DiagnosticRingLog::kMaxLines lines within
//   kMaxRingFileBytes by one rewrite, which runs on a worker thread. Appends never wait for a
//   running rewrite: they go on into the current file, and the rewrite copies the lines appended
//   since its read into the new file just before it replaces the old one (under a lock that each
//   append holds while it writes). So lines keep their order, and the file passes the limit by
//   the lines appended during one rewrite at most; the next rewrite cuts them.
// - "diag_events.json": the journal as two-space JSON without a final newline, rewritten on
//   every change.
// Rewrites go to a temporary file renamed over the old one (flushed to the system, not forced
// to disk), so a crash leaves the old or the new file whole. On POSIX the folder and the
// application's folder are 0700 and both files 0600; the ring file is opened without following
// a link at its name (the link is replaced, as a rewrite replaces one). After init, no file error reaches
// a caller: the logs in memory stay right and the next write tries again. GUI thread only.
class DiagnosticPersistence final {
 public:
  static constexpr qint64 kMaxRingFileBytes = 9 * 1024 * 1024;
  // A failed trim is tried again only after this many more appends.
  static constexpr int kTrimRetryAfterAppends = 64;
  // A restored line longer than any the log writes is cut to this many units and marked.
  static constexpr qsizetype kMaxRestoredLineLength = 4096;

  // Resolves the application-support folder; may throw when there is none.
  using FolderResolver = std::function<QString()>;

  explicit DiagnosticPersistence(DiagnosticRingLog& ring = DiagnosticRingLog::instance(),
                                 DiagnosticEvents& events = DiagnosticEvents::instance(),
                                 FolderResolver appSupportFolder = defaultAppSupportFolder());
  ~DiagnosticPersistence();  // removes the hooks it installed
  DiagnosticPersistence(const DiagnosticPersistence&) = delete;
  DiagnosticPersistence& operator=(const DiagnosticPersistence&) = delete;

  static DiagnosticPersistence& instance();
  static FolderResolver defaultAppSupportFolder();

  // Once: creates the folder (a failure to resolve or create it is thrown), restores the
  // journal and then the ring log from their files (read off the GUI thread), then installs
  // both hooks. Damage never stops it: ring lines of invalid UTF-8 come back with replacement
  // characters; what cannot come back whole is named in a "startup" line of the ring log once
  // the hooks are in: an events file that is no JSON object (set aside as
  // "diag_events.json.corrupt-<UTC time>", the journal starts empty), a record that is not an
  // object (it and the later ones start empty), ring lines over kMaxRestoredLineLength (cut;
  // one huge line would otherwise push every other out). Later calls return at once.
  QCoro::Task<void> init();
  // A line for the ring log that has to reach the file: written now once init has restored the
  // log, else right after it has (lines written before would be replaced by the restore).
  void lineOnceRestored(const QString& tag, const QString& text);
  // Empties the ring log and the journal and deletes both files (and journals set aside);
  // never fails.
  QCoro::Task<void> clearPersisted();

  bool isInitialized() const noexcept { return initialized_; }
  QString ringFilePath() const { return ringPath_; }
  QString eventsFilePath() const { return eventsPath_; }
  // Full rewrites of the ring file so far (trims that wrote a new file), counted once they have
  // ended (finishRingRewrite).
  qint64 ringRewrites() const noexcept { return ringRewrites_; }
  // Waits for the running rewrite of the ring file, if any (a clear and the destructor do so
  // themselves).
  void finishRingRewrite();
  // Whether a rewrite of the ring file is still running; never waits.
  bool ringRewriteRunning() const {
    return ringRewrite_.valid() && ringRewrite_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }
  // The most lines appended during one rewrite so far (counted once it has ended).
  int largestRingBacklog() const noexcept { return largestRingBacklog_; }
  // Runs on the worker in each later rewrite, after it has read the file and before it copies
  // the lines appended since: tests hold a rewrite there.
  void setBeforeRingCopy(std::function<void()> hook) { beforeRingCopy_ = std::move(hook); }

 private:
  void _onRingLineAppended(const QString& line);
  void _onEventsChanged();
  void _syncAppendRingLine(const QString& line);
  void _trimRingFileIfNeededSync();
  void _syncWriteEventsFile();

  bool openRingFile();
  void closeRingFile();
  void appendDuringRewrite(const std::string& bytes);
  // Takes the outcome of a rewrite that has ended; never waits.
  void collectRingRewrite();
  void reportRing(bool ok, const char* what, const QFile& file);
  void uninstallHooks();

  DiagnosticRingLog& ring_;
  DiagnosticEvents& events_;
  FolderResolver appSupportFolder_;

  QString ringPath_;
  QString eventsPath_;
  bool initialized_ = false;
  bool initializing_ = false;
  bool hooksInstalled_ = false;

  QFile ringFile_;           // open for appends between rewrites
  qint64 ringFileSize_ = 0;  // bytes of the open ring file, tracked per append
  int trimRetryCountdown_ = 0;
  qint64 ringRewrites_ = 0;
  std::future<int> ringRewrite_;  // the RewriteOutcome of the running rewrite
  // Held by each append while a rewrite runs, and by the rewrite while it copies and renames.
  std::shared_ptr<std::mutex> ringAppendLock_ = std::make_shared<std::mutex>();
  int ringBacklog_ = 0;  // lines appended during the running rewrite
  int largestRingBacklog_ = 0;
  std::function<void()> beforeRingCopy_;
  platform::WorkerQueue ringWorker_;  // runs the rewrites; last member, joined first
  bool ringFailing_ = false;
  bool eventsFailing_ = false;
  std::vector<std::pair<QString, QString>> deferredLines_;  // tag, text
};

}  // namespace brisvale
