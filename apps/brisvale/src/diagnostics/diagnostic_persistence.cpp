#include "diagnostics/diagnostic_persistence.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/async/off_thread.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/core/utc_time.h"
#include "platform/storage/app_paths.h"
#include "platform/storage/private_files.h"

namespace brisvale {
namespace {

Q_LOGGING_CATEGORY(lcPersistence, "brisvale.diagnostics.files", QtWarningMsg)

const QString kFolderName = QStringLiteral("diagnostics");
const QString kRingFileName = QStringLiteral("diag_ring.log");
const QString kEventsFileName = QStringLiteral("diag_events.json");
const QString kStartupTag = QStringLiteral("startup");

#ifdef Q_OS_WIN
constexpr bool kReplacesOpenFiles = false;  // a file still open cannot be renamed over
#else
constexpr bool kReplacesOpenFiles = true;
#endif

std::filesystem::path toPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// A new version of a file, written next to it and renamed over it on commit; dropped when not
// committed. Flushed to the operating system, not forced to disk.
class FileReplacement final {
 public:
  explicit FileReplacement(const QString& target) : target_(target), temp_(target + QStringLiteral(".XXXXXX")) {}

  bool open() { return temp_.open(); }
  bool write(const char* data, qint64 size) { return temp_.write(data, size) == size; }
  bool commit() {
    if (!temp_.flush()) {
      return false;
    }
    const QString written = temp_.fileName();
    temp_.close();  // a file still open cannot be renamed on Windows
    std::error_code error;
    std::filesystem::rename(toPath(written), toPath(target_), error);
    return !error;
  }

 private:
  QString target_;
  QTemporaryFile temp_;  // removes itself unless renamed away
};

bool replaceFile(const QString& target, const QByteArray& bytes) {
  FileReplacement replacement(target);
  return replacement.open() && replacement.write(bytes.constData(), bytes.size()) && replacement.commit();
}

// Byte ranges of the non-empty pieces between LFs.
struct Piece {
  qsizetype start;
  qsizetype length;
};

std::vector<Piece> nonEmptyPieces(const QByteArray& bytes) {
  std::vector<Piece> pieces;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) {
      end = bytes.size();
    }
    if (end > start) {
      pieces.push_back({start, end - start});
    }
    start = end + 1;
  }
  return pieces;
}

// The temporary files of rewrites (QTemporaryFile's six characters after the name).
QString temporaryPattern(const QString& name) { return name + QStringLiteral(".??????"); }

// "<name>.corrupt-<UTC time without separators>", a name no other file has.
QString setAsidePath(const QString& path) {
  QString stamp = platform::formatIso(platform::utcNow());
  stamp.remove(u'-').remove(u':').remove(u'.');
  const QString base = path + QStringLiteral(".corrupt-") + stamp;
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate); ++n) {
    candidate = base + u'-' + QString::number(n);
  }
  return candidate;
}

// What init reads from disk, off the GUI thread, and what it found damaged.
struct StoredDiagnostics {
  std::optional<platform::Json> events;
  bool eventsDamaged = false;  // neither blank nor a JSON object
  QString eventsSetAside;      // where the damaged file went; empty when it could not be moved
  QStringList ringLines;       // the newest kMaxLines non-empty lines, oldest first
  int overlongLines = 0;       // cut to kMaxRestoredLineLength
};

StoredDiagnostics readStoredDiagnostics(const QString& folder, const QString& eventsPath, const QString& ringPath) {
  StoredDiagnostics stored;
  // Temporary files of rewrites that a crash interrupted.
  QDir dir(folder);
  for (const QString& stale : dir.entryList({temporaryPattern(kRingFileName), temporaryPattern(kEventsFileName)},
                                            QDir::Files | QDir::Hidden)) {
    dir.remove(stale);
  }

  if (QFile events(eventsPath); events.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = events.readAll();
    events.close();
    stored.events = platform::tryParseJson(bytes);
    if (!(stored.events && stored.events->is_object()) && !bytes.trimmed().isEmpty()) {
      // Kept for a look, out of the way of the next record.
      stored.eventsDamaged = true;
      const QString aside = setAsidePath(eventsPath);
      if (QFile::rename(eventsPath, aside)) stored.eventsSetAside = QFileInfo(aside).fileName();
    }
  }
  if (QFile ring(ringPath); ring.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = ring.readAll();
    const std::vector<Piece> pieces = nonEmptyPieces(bytes);
    // restoreLines keeps at most kMaxLines, so older pieces need no decoding.
    const std::size_t first =
        pieces.size() > std::size_t(DiagnosticRingLog::kMaxLines) ? pieces.size() - DiagnosticRingLog::kMaxLines : 0;
    stored.ringLines.reserve(qsizetype(pieces.size() - first));
    for (std::size_t i = first; i < pieces.size(); ++i) {
      // Invalid UTF-8 comes back with replacement characters, as the file holds it otherwise.
      QString line = QString::fromUtf8(bytes.constData() + pieces[i].start, pieces[i].length);
      if (line.size() > DiagnosticPersistence::kMaxRestoredLineLength) {
        ++stored.overlongLines;
        const qsizetype length = line.size();
        line.truncate(DiagnosticPersistence::kMaxRestoredLineLength);
        line.append(u"\u2026[truncated len=").append(QString::number(length)).append(u']');
      }
      stored.ringLines.append(std::move(line));
    }
  }
  return stored;
}

// The first journal key whose value is neither an object nor null; empty when there is none.
QString firstUnrestorableSlot(const platform::Json& events) {
  const platform::Json keys = DiagnosticEvents().toJson();
  for (const auto& [key, unused] : keys.items()) {
    const auto it = events.find(key);
    if (it != events.end() && !it->is_null() && !it->is_object()) return QString::fromStdString(key);
  }
  return {};
}

// The start-up lines about what the files held that could not be taken as it was.
QStringList damageNotes(const StoredDiagnostics& stored, bool eventsPartly) {
  QStringList notes;
  if (stored.eventsDamaged) {
    notes << (stored.eventsSetAside.isEmpty()
                  ? QStringLiteral(
                        "events file is not a JSON object and could not be set aside; the journal starts empty")
                  : QStringLiteral("events file is not a JSON object; set aside as %1, the journal starts empty")
                        .arg(stored.eventsSetAside));
  } else if (eventsPartly) {
    notes << QStringLiteral("events file: \"%1\" is not an object; it and the records after it start empty")
                 .arg(firstUnrestorableSlot(*stored.events));
  }
  if (stored.overlongLines > 0) {
    notes << QStringLiteral("ring file: %1 line(s) over %2 characters restored cut")
                 .arg(stored.overlongLines)
                 .arg(DiagnosticPersistence::kMaxRestoredLineLength);
  }
  return notes;
}

// What a rewrite of the ring file came to.
enum class RewriteOutcome { rewritten, unchanged, failed };

// The part of the file a trim reads first: more than the kept lines take when they are short.
constexpr qint64 kTailRead = 1024 * 1024;

// The newest lines of a trim: how many, their LF-joined size, and whether a limit stopped them.
struct KeptLines {
  std::size_t count = 0;
  qint64 joined = 0;
  bool limited = false;
};

// The newest whole pieces (from `first` on) whose LF-joined size stays within the limit, at most
// kMaxLines of them.
KeptLines newestKeptLines(const std::vector<Piece>& pieces, std::size_t first) {
  KeptLines kept;
  while (kept.count < pieces.size() - first) {
    if (kept.count == std::size_t(DiagnosticRingLog::kMaxLines)) {
      kept.limited = true;
      break;
    }
    const Piece& piece = pieces[pieces.size() - 1 - kept.count];
    const qint64 next = kept.joined + piece.length + (kept.count > 0 ? 1 : 0);
    if (next > DiagnosticPersistence::kMaxRingFileBytes) {
      kept.limited = true;
      break;
    }
    kept.joined = next;
    ++kept.count;
  }
  return kept;
}

// The kept lines, each ending with LF. May point into `bytes`, which must outlive it.
QByteArray keptLinesBytes(const QByteArray& bytes, const std::vector<Piece>& pieces, const KeptLines& kept) {
  const qint64 outSize = kept.count > 0 ? kept.joined + 1 : 0;
  const qsizetype tailStart = kept.count > 0 ? pieces[pieces.size() - kept.count].start : bytes.size();
  if (bytes.size() - tailStart == outSize && bytes.endsWith('\n')) {
    // The usual case: the kept lines are the file's tail as it stands.
    return QByteArray::fromRawData(bytes.constData() + tailStart, outSize);
  }
  QByteArray out;
  out.reserve(outSize);
  for (std::size_t i = pieces.size() - kept.count; i < pieces.size(); ++i) {
    out.append(bytes.constData() + pieces[i].start, pieces[i].length).append('\n');
  }
  return out;
}

// Cuts the ring file back to its newest lines within the limits: one read of the file's end (as
// far back as the kept lines reach; all of it with `wholeFile`), one write of the kept lines to a
// temporary file, then, under `appendLock`, a copy of the lines appended since the read and the
// rename. Reads and writes only the files; appends hold `appendLock` while they write.
RewriteOutcome rewriteRingFile(const QString& ringPath, bool wholeFile, std::mutex& appendLock,
                               const std::function<void()>& beforeCopy) {
  // The temporary file first: a folder that cannot take it fails before the read.
  FileReplacement replacement(ringPath);
  if (!replacement.open()) {
    return RewriteOutcome::failed;
  }
  QFile current(ringPath);
  if (!current.open(QIODevice::ReadOnly)) {
    return current.exists() ? RewriteOutcome::failed : RewriteOutcome::unchanged;
  }
  // The file as it is: its bytes, split on LF, whatever they hold. Measured between two appends,
  // so it ends with a whole line.
  qint64 size = 0;
  {
    const std::lock_guard lock(appendLock);
    size = current.size();
  }
  if (size <= DiagnosticPersistence::kMaxRingFileBytes) {
    return RewriteOutcome::unchanged;
  }
  QByteArray bytes;  // the file from `offset` on
  qint64 offset = 0;
  std::vector<Piece> pieces;
  std::size_t first = 0;  // the first piece known to be a whole line
  KeptLines kept;
  // The end of the file first; all of it when the kept lines reach further back.
  for (qint64 want = wholeFile ? size : std::min(size, kTailRead);; want = size) {
    offset = size - want;
    // With the byte before the tail: it tells whether the tail's first piece is a whole line.
    const qint64 from = offset > 0 ? offset - 1 : 0;
    if (!current.seek(from)) {
      return RewriteOutcome::failed;
    }
    bytes = current.read(size - from);
    if (bytes.size() != size - from) {
      return RewriteOutcome::failed;
    }
    const bool lineStart = offset == 0 || bytes.front() == '\n';
    if (offset > 0) {
      bytes.remove(0, 1);
    }
    pieces = nonEmptyPieces(bytes);
    first = !lineStart && !pieces.empty() && pieces.front().start == 0 ? 1 : 0;
    kept = newestKeptLines(pieces, first);
    if (kept.limited || offset == 0) {
      break;
    }
  }
  current.close();
  const QByteArray out = keptLinesBytes(bytes, pieces, kept);
  if (!replacement.write(out.constData(), out.size())) {
    return RewriteOutcome::failed;
  }
  // The lines appended meanwhile go into the new file; no append runs until it has replaced the
  // old one. Their bytes pass the limit until the next rewrite.
  if (beforeCopy) beforeCopy();
  QFile appended(ringPath);
  {
    const std::lock_guard lock(appendLock);
    if (!appended.open(QIODevice::ReadOnly) || !appended.seek(size)) {
      return RewriteOutcome::failed;
    }
    const QByteArray backlog = appended.readAll();
    if (!kReplacesOpenFiles) {
      appended.close();
    }
    if (!replacement.write(backlog.constData(), backlog.size()) || !replacement.commit()) {
      return RewriteOutcome::failed;
    }
  }
  // Where the old file stays open across the rename, it is freed here, once the appends go on:
  // freeing a full ring file's cached pages can take tens of milliseconds.
  appended.close();
  return RewriteOutcome::rewritten;
}

}  // namespace

DiagnosticPersistence::DiagnosticPersistence(DiagnosticRingLog& ring, DiagnosticEvents& events,
                                             FolderResolver appSupportFolder)
    : ring_(ring), events_(events), appSupportFolder_(std::move(appSupportFolder)) {}

DiagnosticPersistence::~DiagnosticPersistence() {
  uninstallHooks();
  finishRingRewrite();
}

DiagnosticPersistence::FolderResolver DiagnosticPersistence::defaultAppSupportFolder() {
  return [] { return platform::AppPaths::standard().applicationSupportDir(); };
}

DiagnosticPersistence& DiagnosticPersistence::instance() {
  static DiagnosticPersistence persistence;
  return persistence;
}

QCoro::Task<void> DiagnosticPersistence::init() {
  if (initialized_ || initializing_) {
    co_return;
  }
  initializing_ = true;
  QString base;
  try {
    base = appSupportFolder_();
  } catch (...) {
    initializing_ = false;
    throw;
  }
  const QString folder = QDir(base).filePath(kFolderName);
  // The application's folder and this one: only this user's.
  if (base.isEmpty() || !platform::makePrivateFolder(base) || !platform::makePrivateFolder(folder)) {
    initializing_ = false;
    throw DiagnosticFolderError("cannot create the diagnostics folder " + folder.toStdString());
  }
  ringPath_ = QDir(folder).filePath(kRingFileName);
  eventsPath_ = QDir(folder).filePath(kEventsFileName);

  auto read = [folder, eventsPath = eventsPath_, ringPath = ringPath_] {
    return readStoredDiagnostics(folder, eventsPath, ringPath);
  };
  StoredDiagnostics stored = co_await platform::runOffThread(std::move(read));
  // The journal first, then the ring log; neither writes, the hooks come last.
  bool eventsPartly = false;
  if (stored.events && stored.events->is_object()) {
    eventsPartly = !events_.loadFromJson(*stored.events);
  }
  if (!stored.ringLines.isEmpty()) {
    ring_.restoreLines(stored.ringLines);
  }
  initialized_ = true;
  initializing_ = false;

  ring_.setOnLineAppended([this](const QString& line) { _onRingLineAppended(line); });
  events_.setOnChanged([this] { _onEventsChanged(); });
  hooksInstalled_ = true;

  // Now the lines reach the file.
  for (const QString& note : damageNotes(stored, eventsPartly)) {
    ring_.line(kStartupTag, note);
  }
  for (const auto& [tag, text] : std::exchange(deferredLines_, {})) {
    ring_.line(tag, text);
  }
}

void DiagnosticPersistence::lineOnceRestored(const QString& tag, const QString& text) {
  if (initialized_) {
    ring_.line(tag, text);
  } else {
    deferredLines_.emplace_back(tag, text);
  }
}

QCoro::Task<void> DiagnosticPersistence::clearPersisted() {
  finishRingRewrite();  // its file would come back after the delete
  ring_.clear();
  events_.clear();  // rewrites the events file through the hook, deleted below
  closeRingFile();
  trimRetryCountdown_ = 0;
  if (!ringPath_.isEmpty() && QFile::exists(ringPath_) && !QFile::remove(ringPath_)) {
    qCWarning(lcPersistence) << "cannot delete the ring file";
  }
  if (!eventsPath_.isEmpty() && QFile::exists(eventsPath_) && !QFile::remove(eventsPath_)) {
    qCWarning(lcPersistence) << "cannot delete the events file";
  }
  // Damaged journals set aside at start-up hold the same records.
  if (!eventsPath_.isEmpty()) {
    const QFileInfo events(eventsPath_);
    QDir dir = events.dir();
    for (const QString& aside : dir.entryList({events.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files)) {
      dir.remove(aside);
    }
  }
  co_return;
}

void DiagnosticPersistence::_onRingLineAppended(const QString& line) { _syncAppendRingLine(line); }

void DiagnosticPersistence::_onEventsChanged() { _syncWriteEventsFile(); }

bool DiagnosticPersistence::openRingFile() {
  if (ringFile_.isOpen()) {
    return true;
  }
  // Unbuffered: each write goes to the system at once. Only this user's; a link at the name is
  // replaced, never followed.
  if (!platform::openPrivateAppend(ringFile_, ringPath_, QIODevice::Unbuffered)) {
    return false;
  }
  ringFileSize_ = ringFile_.size();
  return true;
}

void DiagnosticPersistence::closeRingFile() {
  if (ringFile_.isOpen()) {
    ringFile_.close();
  }
}

void DiagnosticPersistence::reportRing(bool ok, const char* what, const QFile& file) {
  // Logged when the state changes, not on every line.
  if (!ok && !ringFailing_) {
    qCWarning(lcPersistence) << "ring file" << what << "failed:" << file.errorString();
  } else if (ok && ringFailing_) {
    qCInfo(lcPersistence) << "ring file writable again";
  }
  ringFailing_ = !ok;
}

void DiagnosticPersistence::_syncAppendRingLine(const QString& line) {
  if (!initialized_ || ringPath_.isEmpty()) {
    return;
  }
  std::string bytes = platform::toUtf8(line);
  bytes.push_back('\n');
  collectRingRewrite();
  if (ringRewrite_.valid()) {
    appendDuringRewrite(bytes);
    return;
  }
  if (!openRingFile()) {
    reportRing(false, "open", ringFile_);
    return;
  }
  const qint64 before = ringFileSize_;
  const qint64 size = qint64(bytes.size());
  if (ringFile_.write(bytes.data(), size) != size) {
    reportRing(false, "append", ringFile_);
    ringFile_.resize(before);  // no half line stays behind
    closeRingFile();           // reopened, and measured again, by the next append
    return;
  }
  reportRing(true, "append", ringFile_);
  ringFileSize_ += size;
  _trimRingFileIfNeededSync();
}

void DiagnosticPersistence::appendDuringRewrite(const std::string& bytes) {
  // Opened and closed under the lock, so the rewrite can replace the file between two appends
  // (an open file cannot be replaced on Windows).
  const std::lock_guard lock(*ringAppendLock_);
  QFile file;
  if (!platform::openPrivateAppend(file, ringPath_, QIODevice::Unbuffered)) {
    reportRing(false, "open", file);
    return;
  }
  const qint64 before = file.size();
  const qint64 size = qint64(bytes.size());
  if (file.write(bytes.data(), size) != size) {
    reportRing(false, "append", file);
    file.resize(before);  // no half line stays behind
    return;
  }
  reportRing(true, "append", file);
  ++ringBacklog_;
}

void DiagnosticPersistence::_trimRingFileIfNeededSync() {
  if (ringFileSize_ <= kMaxRingFileBytes) {
    return;
  }
  if (trimRetryCountdown_ > 0) {
    --trimRetryCountdown_;
    return;
  }
  closeRingFile();  // replaced by the rewrite; reopened by the next append
  auto done = std::make_shared<std::promise<int>>();
  ringRewrite_ = done->get_future();
  ringBacklog_ = 0;
  if (platform::detail::handOverRunsInline()) {
    // The benchmarks' baseline: the rewrite as it was, inside the append, over the whole file.
    done->set_value(int(rewriteRingFile(ringPath_, true, *ringAppendLock_, {})));
    finishRingRewrite();
    return;
  }
  // Appends go on into the current file meanwhile; a clear and the destructor wait for it.
  ringWorker_.post([done, path = ringPath_, lock = ringAppendLock_, beforeCopy = beforeRingCopy_] {
    done->set_value(int(rewriteRingFile(path, false, *lock, beforeCopy)));
  });
}

void DiagnosticPersistence::collectRingRewrite() {
  if (ringRewrite_.valid() && ringRewrite_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    finishRingRewrite();
  }
}

void DiagnosticPersistence::finishRingRewrite() {
  if (!ringRewrite_.valid()) {
    return;
  }
  const auto outcome = RewriteOutcome(ringRewrite_.get());
  largestRingBacklog_ = std::max(largestRingBacklog_, ringBacklog_);
  ringBacklog_ = 0;
  if (outcome == RewriteOutcome::rewritten) {
    ++ringRewrites_;
  } else if (outcome == RewriteOutcome::failed) {
    qCWarning(lcPersistence) << "ring file trim failed; retrying after" << kTrimRetryAfterAppends << "lines";
    trimRetryCountdown_ = kTrimRetryAfterAppends;
  }
}

void DiagnosticPersistence::_syncWriteEventsFile() {
  if (!initialized_ || eventsPath_.isEmpty()) {
    return;
  }
  const bool ok = replaceFile(eventsPath_, platform::toJsonBytes(events_.toJson(), 2));
  if (!ok && !eventsFailing_) {
    qCWarning(lcPersistence) << "events file write failed";
  }
  eventsFailing_ = !ok;
}

void DiagnosticPersistence::uninstallHooks() {
  if (hooksInstalled_) {
    ring_.setOnLineAppended({});
    events_.setOnChanged({});
    hooksInstalled_ = false;
  }
}

}  // namespace brisvale
