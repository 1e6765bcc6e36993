#include "diagnostics/diagnostic_persistence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>

#include "platform/async/off_thread.h"
#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/core/text.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brisvale {
namespace {

constexpr qint64 kBaseMicros = 1782460800LL * 1000000;  // 2026-06-26T08:00:00Z
constexpr qint64 kLimit = DiagnosticPersistence::kMaxRingFileBytes;

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The trim as written: drop the oldest line while more than 2,800 remain or the lines joined
// with LF are over the limit; then the lines, each followed by LF.
QByteArray trimmedAsSpecified(const QByteArray& file) {
  QList<QByteArray> lines;
  for (const QByteArray& piece : file.split('\n')) {
    if (!piece.isEmpty()) {
      lines.append(piece);
    }
  }
  qint64 joined = lines.isEmpty() ? 0 : -1;
  for (const QByteArray& line : lines) {
    joined += line.size() + 1;
  }
  while ((lines.size() > DiagnosticRingLog::kMaxLines || joined > kLimit) && !lines.isEmpty()) {
    joined -= lines.constFirst().size() + (lines.size() > 1 ? 1 : 0);
    lines.removeFirst();
  }
  QByteArray out;
  for (const QByteArray& line : lines) {
    out += line + '\n';
  }
  return out;
}

class PersistenceTest : public ::testing::Test {
 protected:
  PersistenceTest()
      : ring([this] { return now; }),
        events([this] { return now; }),
        folder(QDir(temp.path()).filePath("diagnostics")),
        ringPath(QDir(folder).filePath("diag_ring.log")),
        eventsPath(QDir(folder).filePath("diag_events.json")) {
    persistence.emplace(ring, events, [this] { return temp.path(); });
  }

  void init() { platform::waitForTask(persistence->init()); }

  // A new process over the same folder.
  void restart() {
    persistence.reset();
    ring.clear();
    events.loadFromJson(platform::Json::object());
    persistence.emplace(ring, events, [this] { return temp.path(); });
    init();
  }

  // The line the ring log writes for `text` under tag "t" at the fixed time.
  static QByteArray fileLine(const QString& text) {
    return QByteArray("2026-06-26T08:00:00.000Z [t] ") + text.toUtf8() + '\n';
  }

  platform::UtcTime now = platform::fromMicros(kBaseMicros);
  QTemporaryDir temp;
  DiagnosticRingLog ring;
  DiagnosticEvents events;
  std::optional<DiagnosticPersistence> persistence;
  QString folder;
  QString ringPath;
  QString eventsPath;
};

TEST_F(PersistenceTest, FirstStartCreatesTheFolderAndFilesOnlyOnFirstWrite) {
  ASSERT_FALSE(QDir(folder).exists());
  init();
  EXPECT_TRUE(QDir(folder).exists());
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

  ring.line("t", "one");
  ring.line("t", "two token=x");
  EXPECT_EQ(readBytes(ringPath), fileLine("one") + fileLine("two credential=***"));
  EXPECT_FALSE(QFile::exists(eventsPath));

  events.recordStartVpn(4);
  EXPECT_EQ(readBytes(eventsPath), QByteArray::fromStdString(platform::dumpJson(events.toJson(), 2)));
  EXPECT_FALSE(readBytes(eventsPath).endsWith('\n'));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"diag_events.json", "diag_ring.log"}));
}

TEST_F(PersistenceTest, InitRestoresWithoutWritingAndOnlyOnce) {
  QDir().mkpath(folder);
  QByteArray ringFile;
  for (int i = 0; i < 5000; ++i) {
    ringFile += "line " + QByteArray::number(i) + '\n';
    if (i % 1000 == 0) {
      ringFile += '\n';  // empty pieces are skipped
    }
  }
  ringFile += "bad \xff byte";  // invalid UTF-8 and no final LF
  writeBytes(ringPath, ringFile);
  const QByteArray eventsFile = R"({"last_connect":{"at":"x"},"last_wait_down_timeout":{"ms":1}})";
  writeBytes(eventsPath, eventsFile);
  writeBytes(ringPath + ".Ab12Cd", "left by a crash");

  init();
  const QStringList lines = ring.snapshotLines();
  ASSERT_EQ(lines.size(), DiagnosticRingLog::kMaxLines);
  EXPECT_EQ(lines.constFirst(), "line 2201");
  EXPECT_EQ(lines.constLast(), QString::fromUtf16(u"bad \uFFFD byte"));
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastConnect)["at"], "x");
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastWaitDownTimeout)["ms"], 1);
  // Restoring wrote nothing; the stale temporary file is gone.
  EXPECT_EQ(readBytes(ringPath), ringFile);
  EXPECT_EQ(readBytes(eventsPath), eventsFile);
  EXPECT_FALSE(QFile::exists(ringPath + ".Ab12Cd"));

  // A second init neither restores again nor installs anything twice.
  ring.clear();
  init();
  EXPECT_EQ(ring.lineCount(), 0);
}

TEST_F(PersistenceTest, LinesAndJournalSurviveARestart) {
  init();
  ring.line("t", "two\nlines");  // one entry now, two after a restart
  events.recordProbe("n1", true, "s1", "ok");
  ASSERT_TRUE(events.loadFromJson(
      platform::parseJson(R"({"last_probe":)" + platform::dumpJson(events.slot(DiagnosticEvents::Slot::lastProbe)) +
                          R"(,"last_wait_down_timeout":{"ms":7}})")));
  events.recordStartVpn(1);  // writes the file, wait-down slot included
  const platform::Json journal = events.toJson();

  restart();
  EXPECT_EQ(ring.snapshotLines(), QStringList({"2026-06-26T08:00:00.000Z [t] two", "lines"}));
  EXPECT_EQ(events.toJson(), journal);
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastWaitDownTimeout)["ms"], 7);
}

struct EventsFileCase {
  const char* name;
  QByteArray content;
  bool connectRestored;
};

void PrintTo(const EventsFileCase& c, std::ostream* os) { *os << c.name; }

class EventsFileTest : public PersistenceTest, public ::testing::WithParamInterface<EventsFileCase> {};

TEST_P(EventsFileTest, DamagedFilesLeaveTheJournalEmptyOrPartly) {
  QDir().mkpath(folder);
  writeBytes(eventsPath, GetParam().content);
  init();
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastConnect).is_object(), GetParam().connectRestored);
  EXPECT_TRUE(events.slot(DiagnosticEvents::Slot::lastReconnect).is_null());
  events.recordStopVpn(1, "user");  // a damaged file is replaced at the next record
  EXPECT_TRUE(platform::parseJson(readBytes(eventsPath))["last_stop_vpn"].is_object());
}

INSTANTIATE_TEST_SUITE_P(Cases, EventsFileTest,
                         ::testing::Values(EventsFileCase{"array", "[{\"last_connect\":{}}]", false},
                                           EventsFileCase{"blanks", " \n\t ", false},
                                           EventsFileCase{"truncated", "{\"last_connect\":{\"at\":", false},
                                           EventsFileCase{"string_slot_stops_after_connect",
                                                          R"({"last_connect":{"at":"x"},"last_reconnect":"oops"})",
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef __linux__
TEST_F(PersistenceTest, FoldersAndFilesAreOwnerOnlyAndALinkAtTheRingNameIsReplaced) {
  const auto mode = [](const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
  };
  // An application folder left open by an earlier version, and a link planted at the ring
  // file's name.
  QDir().mkpath(folder);
  ::chmod(QFile::encodeName(temp.path()).constData(), 0755);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  const QString victim = temp.filePath("elsewhere.txt");
  writeBytes(victim, "not the ring file");
  ASSERT_TRUE(QFile::link(victim, ringPath));

  init();
  ring.line("t", "one");
  events.recordStartVpn(1);

  EXPECT_EQ(readBytes(victim), "not the ring file");
  EXPECT_FALSE(QFileInfo(ringPath).isSymLink());
  EXPECT_EQ(readBytes(ringPath), fileLine("one"));
  EXPECT_EQ(mode(temp.path()), 0700u);
  EXPECT_EQ(mode(folder), 0700u);
  EXPECT_EQ(mode(ringPath), 0600u);
  EXPECT_EQ(mode(eventsPath), 0600u);
}
#endif

TEST_F(PersistenceTest, WhatCannotComeBackWholeIsNamedOnceTheLogIsRestored) {
  QDir().mkpath(folder);
  const QByteArray damaged = "{\"last_connect\": [1, 2";
  writeBytes(eventsPath, damaged);
  const QByteArray huge(9 * 1024 * 1024 + 10, 'h');  // alone over the log's limit
  writeBytes(ringPath, "2026-06-26T07:00:00.000Z [connect] kept\n" + huge + '\n');
  persistence->lineOnceRestored("startup", "noted before init");  // would be lost in the restore
  init();

  // The damaged journal is out of the way and kept; the next record starts a new file.
  const QStringList aside = QDir(folder).entryList({"diag_events.json.corrupt-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readBytes(QDir(folder).filePath(aside.front())), damaged);
  EXPECT_FALSE(QFile::exists(eventsPath));
  // The huge line comes back cut instead of pushing the others out.
  const QStringList lines = ring.snapshotLines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "2026-06-26T07:00:00.000Z [connect] kept");
  EXPECT_EQ(lines[1], QString(DiagnosticPersistence::kMaxRestoredLineLength, u'h') +
                          QString::fromUtf16(u"\u2026[truncated len=9437194]"));
  EXPECT_EQ(lines[2].section(' ', 1),
            "[startup] events file is not a JSON object; set aside as " + aside.front() + ", the journal starts empty");
  EXPECT_EQ(lines[3].section(' ', 1), "[startup] ring file: 1 line(s) over 4096 characters restored cut");
  EXPECT_EQ(lines[4].section(' ', 1), "[startup] noted before init");
  // The notes reach the file too.
  EXPECT_TRUE(readBytes(ringPath).endsWith(fileLine("x").replace("[t] x", "[startup] noted before init")));
  persistence->lineOnceRestored("startup", "after init");
  EXPECT_EQ(ring.snapshotLines().constLast().section(' ', 1), "[startup] after init");

  // A record that is no object: the ones before it come back, the rest start empty, and it is named.
  restart();
  writeBytes(eventsPath, R"({"last_connect":{"at":"x"},"last_reconnect":"oops","last_probe":{"at":"y"}})");
  restart();
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastConnect)["at"], "x");
  EXPECT_TRUE(events.slot(DiagnosticEvents::Slot::lastProbe).is_null());
  EXPECT_EQ(ring.snapshotLines().constLast().section(' ', 1),
            "[startup] events file: \"last_reconnect\" is not an object; it and the records after it start empty");

  // The wipe removes the journals set aside too.
  platform::waitForTask(persistence->clearPersisted());
  EXPECT_TRUE(QDir(folder).entryList({"diag_events.json*"}, QDir::Files).isEmpty());
}

TEST_F(PersistenceTest, FileAtTheLimitStaysAndOneMoreLineTrimsToTheNewest2800) {
  // Short ASCII lines: the line count binds.
  QDir().mkpath(folder);
  const QString text = QStringLiteral("n-").repeated(25);
  const QByteArray appended = fileLine(text);
  QByteArray file;
  int index = 0;
  while (file.size() + 100 <= kLimit - appended.size()) {
    const QByteArray head = "old " + QByteArray::number(index++) + ' ';
    file += head + QByteArray(99 - head.size(), 'x') + '\n';
  }
  file += QByteArray(kLimit - appended.size() - file.size() - 1, 'p') + '\n';
  ASSERT_EQ(file.size() + appended.size(), kLimit);
  writeBytes(ringPath, file);
  init();

  ring.line("t", text);  // exactly at the limit: not rewritten
  EXPECT_EQ(readBytes(ringPath), file + appended);
  EXPECT_EQ(persistence->ringRewrites(), 0);

  ring.line("t", "over");
  persistence->finishRingRewrite();  // the rewrite runs on a worker
  const QByteArray expected = trimmedAsSpecified(file + appended + fileLine("over"));
  EXPECT_EQ(expected.count('\n'), DiagnosticRingLog::kMaxLines);
  EXPECT_EQ(readBytes(ringPath), expected);
  EXPECT_EQ(persistence->ringRewrites(), 1);

  // Appends go on into the rewritten file.
  ring.line("t", "after");
  EXPECT_EQ(readBytes(ringPath), expected + fileLine("after"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"diag_ring.log"}));
}

TEST_F(PersistenceTest, LongMultiByteLinesTrimByBytesAndDamagedBytesStay) {
  // Long lines of three-byte characters: the byte limit binds long before 2,800 lines.
  QDir().mkpath(folder);
  const QString text = QString(2000, QChar(0x4E2D));
  QByteArray file;
  while (file.size() <= kLimit - 7000) {
    file += fileLine(text);
  }
  file += "damaged \xfe\xff\r line\n\n";  // kept byte for byte
  writeBytes(ringPath, file);
  init();

  int appends = 0;
  while (persistence->ringRewrites() == 0 && appends < 10) {
    ring.line("t", text);
    persistence->finishRingRewrite();
    ++appends;
    file += fileLine(text);
  }
  ASSERT_EQ(persistence->ringRewrites(), 1);
  const QByteArray expected = trimmedAsSpecified(file);
  EXPECT_LT(expected.count('\n'), DiagnosticRingLog::kMaxLines);
  EXPECT_LE(expected.size(), kLimit + 1);  // the final LF may pass the limit by one byte
  EXPECT_EQ(readBytes(ringPath), expected);

  // At this line length every further append is over the limit again.
  ring.line("t", text);
  persistence->finishRingRewrite();
  EXPECT_EQ(persistence->ringRewrites(), 2);
  EXPECT_EQ(readBytes(ringPath), trimmedAsSpecified(expected + fileLine(text)));
}

// The trim on the worker (reading the file's end) and inside the append (reading all of it,
// as the benchmarks' baseline does).
class TrimPlacementTest : public PersistenceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TrimPlacementTest, AppendsDuringRewritesKeepEveryNewLineInOrder) {
  const bool insideTheAppend = GetParam();
  std::optional<platform::ScopedInlineHandOver> inlineTrim;
  if (insideTheAppend) inlineTrim.emplace();
  // Every append of these lines passes the limit. Inside the append each one trims the file
  // itself; on the worker the appends go on during a rewrite, which takes their lines along.
  QDir().mkpath(folder);
  QByteArray file;
  for (int i = 0; file.size() <= kLimit - 7000; ++i) {
    file += fileLine(QString(2000, QChar(0x4E2D)) + QString::number(i));
  }
  writeBytes(ringPath, file);
  init();
  QByteArray all = file;
  QByteArray expected = file;
  qsizetype longest = 0;
  for (int i = 0; i < 40; ++i) {
    const QString text = QString(2000, QChar(0x56FD)) + QStringLiteral(" %1").arg(i);
    ring.line("t", text);
    all += fileLine(text);
    longest = std::max(longest, fileLine(text).size());
    expected += fileLine(text);
    if (expected.size() > kLimit) expected = trimmedAsSpecified(expected);
  }
  persistence->finishRingRewrite();
  const QByteArray written = readBytes(ringPath);
  if (insideTheAppend) {
    EXPECT_EQ(written, expected);
    EXPECT_EQ(persistence->largestRingBacklog(), 0);
  } else {
    // The newest lines, in order, with none missing: at least those the trim keeps, at most the
    // lines of one rewrite's backlog more.
    EXPECT_TRUE(all.endsWith(written));
    EXPECT_TRUE(written.endsWith(expected));
    EXPECT_LE(written.size(), kLimit + 1 + persistence->largestRingBacklog() * longest);
    // The next rewrite cuts them.
    const QString text = QString(2000, QChar(0x56FD)) + QStringLiteral(" next");
    ring.line("t", text);
    persistence->finishRingRewrite();
    EXPECT_EQ(readBytes(ringPath), trimmedAsSpecified(written + fileLine(text)));
  }
  EXPECT_GE(persistence->ringRewrites(), insideTheAppend ? 39 : 1);

  // A clear waits for a running rewrite, which cannot bring the file back.
  ring.line("t", QString(2000, QChar(0x56FD)));
  platform::waitForTask(persistence->clearPersisted());
  EXPECT_FALSE(QFile::exists(ringPath));
  ring.line("t", "fresh");
  EXPECT_EQ(readBytes(ringPath), fileLine("fresh"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"diag_ring.log"}));
}

// A rewrite held after its read: the appends meanwhile reach the current file at once, and the
// rewrite carries them into the file it leaves; the next rewrite trims them.
TEST_F(PersistenceTest, LinesAppendedDuringARewriteReachTheFileAtOnceAndSurviveIt) {
  QDir().mkpath(folder);
  const QString text = QString(2000, QChar(0x4E2D));
  QByteArray file;
  while (file.size() + fileLine(text).size() <= kLimit) file += fileLine(text);
  writeBytes(ringPath, file);
  init();
  std::promise<void> reached;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  persistence->setBeforeRingCopy([&reached, released] {
    reached.set_value();
    released.wait_for(std::chrono::seconds(30));
  });

  ring.line("t", text);  // over the limit: the rewrite starts and is held
  ASSERT_GT(file.size() + fileLine(text).size(), kLimit);
  const QByteArray trimmed = trimmedAsSpecified(file + fileLine(text));
  ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  QByteArray backlog;
  for (int i = 0; i < 3; ++i) {
    const QString line = text + QStringLiteral(" during %1").arg(i);
    ring.line("t", line);
    backlog += fileLine(line);
    EXPECT_TRUE(readBytes(ringPath).endsWith(backlog));  // in the file before the append returned
  }
  persistence->setBeforeRingCopy({});
  release.set_value();
  persistence->finishRingRewrite();
  EXPECT_EQ(readBytes(ringPath), trimmed + backlog);
  EXPECT_GT(readBytes(ringPath).size(), kLimit);  // over the limit by the backlog
  EXPECT_EQ(persistence->largestRingBacklog(), 3);
  EXPECT_EQ(persistence->ringRewrites(), 1);

  ring.line("t", "after");
  persistence->finishRingRewrite();
  EXPECT_EQ(readBytes(ringPath), trimmedAsSpecified(trimmed + backlog + fileLine("after")));
  EXPECT_EQ(persistence->ringRewrites(), 2);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"diag_ring.log"}));
}

INSTANTIATE_TEST_SUITE_P(Placements, TrimPlacementTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "inside_the_append" : "on_the_worker"; });

TEST_F(PersistenceTest, ClearPersistedDeletesBothFilesAndWritingStartsAnew) {
  init();
  ring.line("t", "one");
  events.recordStartVpn(1);
  platform::waitForTask(persistence->clearPersisted());
  EXPECT_FALSE(QFile::exists(ringPath));
  EXPECT_FALSE(QFile::exists(eventsPath));
  EXPECT_EQ(ring.lineCount(), 0);
  EXPECT_TRUE(events.slot(DiagnosticEvents::Slot::lastStartVpn).is_null());

  ring.line("t", "two");
  EXPECT_EQ(readBytes(ringPath), fileLine("two"));
  EXPECT_FALSE(QFile::exists(eventsPath));
}

TEST_F(PersistenceTest, InitFailsWhenTheFolderCannotBeMade) {
  writeBytes(QDir(temp.path()).filePath("diagnostics"), "a file where the folder should be");
  EXPECT_THROW(init(), DiagnosticFolderError);
  EXPECT_FALSE(persistence->isInitialized());

  DiagnosticPersistence unresolved(ring, events, []() -> QString { throw std::runtime_error("no folder"); });
  EXPECT_THROW(platform::waitForTask(unresolved.init()), std::runtime_error);
}

#ifdef __linux__

// A folder nothing can be created in, deleted from or renamed into, root included: the
// immutable attribute for root, no write permission otherwise.
class ReadOnlyFolder final {
 public:
  explicit ReadOnlyFolder(const QString& path) : path_(path.toLocal8Bit()) {
    if (geteuid() == 0) {
      immutable_ = setImmutable(true);
      active_ = immutable_;
    } else {
      active_ = chmod(path_.constData(), 0555) == 0;
    }
  }
  ~ReadOnlyFolder() { release(); }
  bool active() const { return active_; }
  void release() {
    if (immutable_) {
      setImmutable(false);
      immutable_ = false;
    } else if (active_) {
      chmod(path_.constData(), 0755);
    }
    active_ = false;
  }

 private:
  bool setImmutable(bool on) {
    const int fd = open(path_.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
      return false;
    }
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }

  QByteArray path_;
  bool immutable_ = false;
  bool active_ = false;
};

TEST_F(PersistenceTest, ReadOnlyFolderNeverFailsTheCaller) {
  QDir().mkpath(folder);
  writeBytes(eventsPath, R"({"last_probe":{"at":"before"}})");
  ReadOnlyFolder readOnly(folder);
  if (!readOnly.active()) {
    GTEST_SKIP() << "cannot make a folder read-only here";
  }
  init();  // the folder exists: restoring only reads

  ring.line("t", "memory only");
  events.recordConnect("n1", "failed", "s1", QStringLiteral("boom"));
  platform::waitForTask(persistence->clearPersisted());  // deleting fails quietly
  ring.line("t", "kept in memory");
  EXPECT_EQ(ring.lineCount(), 1);
  EXPECT_FALSE(QFile::exists(ringPath));
  EXPECT_EQ(readBytes(eventsPath), R"({"last_probe":{"at":"before"}})");

  readOnly.release();
  ring.line("t", "written again");
  events.recordStartVpn(2);
  EXPECT_EQ(readBytes(ringPath), fileLine("written again"));
  EXPECT_TRUE(platform::parseJson(readBytes(eventsPath))["last_start_vpn"].is_object());
}

// Stands in for a full disk: writes past a file size limit fail part-way (EFBIG).
class FileSizeLimit final {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(PersistenceTest, FullDiskNeverFailsTheCallerAndLeavesWholeFiles) {
  init();
  ring.line("t", "first");
  events.recordStartVpn(1);
  const QByteArray ringBefore = readBytes(ringPath);
  const QByteArray eventsBefore = readBytes(eventsPath);
  {
    FileSizeLimit full(rlim_t(ringBefore.size() + 20));
    ring.line("t", QStringLiteral("x ").repeated(100));  // only part of it would fit
    events.recordStopVpn(5, "user");                     // its temporary file cannot be written
    EXPECT_EQ(readBytes(ringPath), ringBefore);          // no half line
    EXPECT_EQ(readBytes(eventsPath), eventsBefore);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left
  }
  EXPECT_EQ(ring.lineCount(), 2);
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastStopVpn)["stopVpn_invocations"], 5);

  ring.line("t", "after");
  events.recordProbe("n", true, "s", "ok");
  EXPECT_EQ(readBytes(ringPath), ringBefore + fileLine("after"));
  EXPECT_EQ(platform::parseJson(readBytes(eventsPath)), events.toJson());
}

#endif  // __linux__

}  // namespace
}  // namespace brisvale
