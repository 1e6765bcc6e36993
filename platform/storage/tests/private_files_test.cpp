// Owner-only folders and files on real files: modes, older files made private, links at the
// name replaced instead of followed.

#include "platform/storage/private_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

#ifndef Q_OS_WIN

// Uses lstat, so a link left at the name would show its own mode and not that of its target. The
// mask drops the file type but keeps the setuid, setgid and sticky bits, so an expected 0700 rules
// those out too.
mode_t modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

// A file that cannot be opened reads as empty, so callers compare with text that is not empty.
QByteArray read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PrivateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The mask belongs to the whole process, hence the restore in TearDown. Under 022 a plainly
    // created file gets 0644 and a folder 0755, so a strict mask in the tester's shell cannot make
    // these tests pass by chance.
    previousMask_ = ::umask(022);
  }
  void TearDown() override { ::umask(previousMask_); }

  QString path(const char* relative) const { return dir_.filePath(QString::fromLatin1(relative)); }

  QTemporaryDir dir_;
  mode_t previousMask_ = 0;
};

TEST_F(PrivateFilesTest, FoldersMadeOrKeptAreOwnerOnly) {
  ASSERT_TRUE(makePrivateFolder(path("a/b/c")));
  for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_EQ(modeOf(path(folder)), 0700u) << folder;

  ASSERT_TRUE(QDir().mkpath(path("open")));
  ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0755), 0);
  ASSERT_TRUE(makePrivateFolder(path("open")));
  EXPECT_EQ(modeOf(path("open")), 0700u);

  // A file where the folder should be.
  QFile blocker(path("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(makePrivateFolder(path("file")));
  EXPECT_FALSE(makePrivateFolder(path("file/below")));
}

TEST_F(PrivateFilesTest, AppendCreatesOwnerOnlyAndMakesAnOlderFileSo) {
  QFile file;
  ASSERT_TRUE(openPrivateAppend(file, path("log"), QIODevice::Unbuffered));
  file.write("one\n");
  file.close();
  EXPECT_EQ(modeOf(path("log")), 0600u);

  ASSERT_EQ(::chmod(QFile::encodeName(path("log")).constData(), 0644), 0);
  ASSERT_TRUE(openPrivateAppend(file, path("log")));
  // The 4 bytes of "one\n" are still there: tightening the mode must not truncate the file.
  EXPECT_EQ(file.size(), 4);
  file.write("two\n");
  file.close();
  EXPECT_EQ(read(path("log")), "one\ntwo\n");
  EXPECT_EQ(modeOf(path("log")), 0600u);
}

TEST_F(PrivateFilesTest, ALinkAtTheNameIsReplacedNotFollowed) {
  QFile victim(path("victim"));
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.write("keep");
  victim.close();
  ASSERT_TRUE(QFile::link(path("victim"), path("log")));
  ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));

  // One link has a target and one has none. Following them would append to "victim" or create
  // "nowhere", which the checks after the loop rule out.
  for (const char* name : {"log", "dangling"}) {
    QFile file;
    ASSERT_TRUE(openPrivateAppend(file, path(name))) << name;
    file.write("line\n");
    file.close();
    EXPECT_FALSE(QFileInfo(path(name)).isSymLink()) << name;
    EXPECT_EQ(read(path(name)), "line\n") << name;
    EXPECT_EQ(modeOf(path(name)), 0600u) << name;
  }
  EXPECT_EQ(read(path("victim")), "keep");
  EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

// Opening a FIFO for writing normally blocks until a reader appears, so a plain open would hang
// here.
TEST_F(PrivateFilesTest, NoRegularFileAtTheNameFailsWithoutWaiting) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkpath(path("folder")));
  for (const char* name : {"fifo", "folder"}) {
    QFile file;
    EXPECT_FALSE(openPrivateAppend(file, path(name))) << name;
    EXPECT_FALSE(file.isOpen()) << name;
  }
}

TEST_F(PrivateFilesTest, ASavedFileReplacesTheOldOneOwnerOnly) {
  // The first round creates the file, the second replaces one loosened to 0644. makeOwnerOnly()
  // runs before commit(), so the file never stands under its final name with a wider mode.
  for (int round = 0; round < 2; ++round) {
    QSaveFile file(path("prefs.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(makeOwnerOnly(file));
    file.write("{}");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(path("prefs.json")), 0600u) << round;
    // An older file of a looser mode is no reason for the next version to be one.
    ::chmod(QFile::encodeName(path("prefs.json")).constData(), 0644);
  }
}

#endif

}  // namespace
}  // namespace platform
