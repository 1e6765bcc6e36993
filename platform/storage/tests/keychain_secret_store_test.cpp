// The QtKeychain store against a real Secret Service: a private gnome-keyring on a private
// session bus (dbus-run-session), with HOME and the XDG folders in a temporary folder so no
// real keyring is touched; and once without any session bus. Both runs happen in a child
// process (storage_secret_service_child); afterwards the temporary home is searched for the
// secrets in the clear.
#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace {

const QString kChild = QStringLiteral(SECRET_SERVICE_CHILD_PATH);
// Exit code of the session script when the keyring daemon cannot start.
constexpr int kCannotStart = 77;

struct ChildRun {
  int exitCode = -1;
  bool finished = false;
  QString output;
};

class SecretServiceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
  }

  // A clean environment: a private home and runtime folder, no display, no session bus.
  QProcessEnvironment environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BRISVALE_SECRET_MARKER"), marker_);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (qEnvironmentVariableIsSet(name)) {
        env.insert(QLatin1String(name), qEnvironmentVariable(name));
      }
    }
    return env;
  }

  ChildRun run(const QString& program, const QStringList& args) {
    QDir().mkpath(home_.filePath(QStringLiteral("run")));
    QFile::setPermissions(home_.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    child.setProcessEnvironment(environment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(program, args);
    ChildRun result;
    if (!child.waitForStarted(10'000)) {
      result.output = child.errorString();
      return result;
    }
    result.finished = child.waitForFinished(60'000);
    if (!result.finished) {
      child.kill();
      child.waitForFinished(5'000);
    }
    result.exitCode = child.exitCode();
    result.output = QString::fromUtf8(child.readAll());
    return result;
  }

  // Files under the temporary home that hold the marker as plain bytes.
  QStringList filesWithTheSecretInTheClear() const {
    QStringList found;
    QDirIterator it(home_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(marker_.toUtf8())) {
        found << file.fileName();
      }
    }
    return found;
  }

  QTemporaryDir home_;
  QString marker_;
};

TEST_F(SecretServiceRun, RoundTripsThroughARealSecretService) {
  const QString dbusRunSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
  if (dbusRunSession.isEmpty() || keyring.isEmpty()) {
    GTEST_SKIP() << "no Secret Service can start here: dbus-run-session or gnome-keyring-daemon "
                    "is not installed (Debian packages dbus and gnome-keyring)";
  }
  // The child's path reaches the script as $0, never as part of the script text.
  const QString script = QStringLiteral(
                             "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit %1; "
                             "exec \"$0\" --gtest_filter='SecretServiceSession.*'")
                             .arg(kCannotStart);
  const ChildRun child =
      run(dbusRunSession, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, kChild});
  if (child.finished && child.exitCode == kCannotStart) {
    GTEST_SKIP() << "gnome-keyring-daemon could not start a Secret Service:\n" << child.output.toStdString();
  }
  ASSERT_TRUE(child.finished) << "the child did not finish:\n" << child.output.toStdString();
  EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 4 tests"))) << child.output.toStdString();
  EXPECT_EQ(filesWithTheSecretInTheClear(), QStringList());
}

TEST_F(SecretServiceRun, FailsWithoutASessionBusAndWritesNothingInTheClear) {
  const ChildRun child = run(kChild, {QStringLiteral("--gtest_filter=SecretServiceAbsent.*")});
  ASSERT_TRUE(child.finished) << "the child did not finish:\n" << child.output.toStdString();
  EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << child.output.toStdString();
  EXPECT_EQ(filesWithTheSecretInTheClear(), QStringList());
}

}  // namespace
