/*
 * Checks the classes through which the program sees environment variables, files and folders, and
 * its own process. The system versions are held against real variables, a temporary folder and
 * Qt's own answers, while the fakes must answer purely from what they were given. Variables set
 * here are process-wide and are removed at the end of their test.
 */
#include "platform/system/environment.h"
#include "platform/system/file_system.h"
#include "platform/system/process_info.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace platform {
namespace {

TEST(SystemEnvironment, TellsUnsetFromEmpty) {
  SystemEnvironment environment;
  // Clears a value the test process may have inherited, so that the first check really starts from
  // an unset variable.
  qunsetenv("BRISVALE_SEAMS_VAR");
  EXPECT_EQ(environment.value(QStringLiteral("BRISVALE_SEAMS_VAR")), std::nullopt);
  qputenv("BRISVALE_SEAMS_VAR", "");
  // A variable set to nothing must give a filled optional, which differs from nullopt. QString's
  // comparison treats null and empty strings as equal, so either kind passes.
  EXPECT_EQ(environment.value(QStringLiteral("BRISVALE_SEAMS_VAR")), QString());
  qputenv("BRISVALE_SEAMS_VAR", "RDP-Tcp#0");
  EXPECT_EQ(environment.value(QStringLiteral("BRISVALE_SEAMS_VAR")), QStringLiteral("RDP-Tcp#0"));
  qunsetenv("BRISVALE_SEAMS_VAR");
}

TEST(FakeEnvironment, AnswersOnlyWhatWasSet) {
  FakeEnvironment environment(std::map<QString, QString>{{QStringLiteral("PROGRAMFILES"), QStringLiteral("D:\\Apps")}});
  EXPECT_EQ(environment.value(QStringLiteral("PROGRAMFILES")), QStringLiteral("D:\\Apps"));
  EXPECT_EQ(environment.value(QStringLiteral("SESSIONNAME")), std::nullopt);
  environment.set(QStringLiteral("SESSIONNAME"), QStringLiteral("Console"));
  environment.unset(QStringLiteral("PROGRAMFILES"));
  EXPECT_EQ(environment.value(QStringLiteral("SESSIONNAME")), QStringLiteral("Console"));
  EXPECT_EQ(environment.value(QStringLiteral("PROGRAMFILES")), std::nullopt);
}

TEST(LocalFileSystem, TellsFilesFromFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("tunnel.dll"));
  const QString folder = dir.filePath(QStringLiteral("service"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.close();
  ASSERT_TRUE(QDir().mkpath(folder));

  LocalFileSystem fs;
  struct Case {
    QString path;
    bool file;
    bool folder;
  };
  // Covers a file, a folder, a missing name and the empty path, which must answer false to all
  // three tests.
  for (const Case& c : {Case{file, true, false}, Case{folder, false, true},
                        Case{dir.filePath(QStringLiteral("missing")), false, false}, Case{QString(), false, false}}) {
    EXPECT_EQ(fs.fileExists(c.path), c.file) << c.path.toStdString();
    EXPECT_EQ(fs.dirExists(c.path), c.folder) << c.path.toStdString();
    EXPECT_EQ(fs.pathExists(c.path), c.file || c.folder) << c.path.toStdString();
  }
}

TEST(FakeFileSystem, AnswersMadeUpWindowsPathsAndRecordsQueries) {
  FakeFileSystem fs;
  const QString root = QStringLiteral("C:\\Program Files\\Tarnwick");
  const QString exe = root + QStringLiteral("\\service\\TarnwickVpnService.exe");
  fs.addDir(root);
  fs.addFile(exe);
  EXPECT_TRUE(fs.pathExists(root));
  EXPECT_TRUE(fs.fileExists(exe));
  EXPECT_FALSE(fs.dirExists(exe));
  fs.remove(exe);
  EXPECT_FALSE(fs.pathExists(exe));
  // Holds one entry per test in call order, with failed ones included: the root once, then the exe
  // for fileExists, dirExists and the last pathExists. Adding and removing paths leave no entry.
  EXPECT_EQ(fs.queries(), (QStringList{root, exe, exe, exe}));
}

TEST(SystemProcessInfo, GivesThisProgramAndTheCurrentFolder) {
  SystemProcessInfo info;
  // Two empty paths would pass this comparison too; the absolute-path check that follows rules
  // them out.
  EXPECT_EQ(info.programPath(), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
  EXPECT_TRUE(QDir::isAbsolutePath(info.programPath()));
  EXPECT_EQ(info.currentDirectory(), QDir::toNativeSeparators(QDir::currentPath()));
}

}  // namespace
}  // namespace platform
