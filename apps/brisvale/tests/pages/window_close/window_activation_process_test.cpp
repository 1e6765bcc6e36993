// A second start of the real client hands over to the running one, which comes forward; then
// the running one's close button asks the close question and "退出程序" ends it. Two real
// processes of the client (tests/pages/window_close/client_probe_app.cpp) in a private
// runtime and data folder.

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowActivationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }

  std::unique_ptr<QProcess> startClient() {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRISVALE_PIPE_DIR"), home_.filePath(QStringLiteral("pipes")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(CLIENT_PROBE_APP), {});
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  // Reads standard output until `line` came (or the process ended, or 20 s passed).
  static bool waitForLine(QProcess& process, const QByteArray& line, QByteArray* seen) {
    QDeadlineTimer deadline(20000);
    while (!seen->split('\n').contains(line)) {
      if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
        *seen += process.readAllStandardOutput();
        return seen->split('\n').contains(line);
      }
      process.waitForReadyRead(50);
      *seen += process.readAllStandardOutput();
    }
    return true;
  }

  QTemporaryDir home_{QDir::tempPath() + QStringLiteral("/ui-activation-XXXXXX")};
};

TEST_F(WindowActivationProcessTest, ASecondStartRaisesTheFirstWindowAndTheCloseAsksFirst) {
  auto first = startClient();
  QByteArray firstOut;
  ASSERT_TRUE(waitForLine(*first, "ready minimised=1", &firstOut))
      << firstOut.constData() << first->readAllStandardError().constData();

  auto second = startClient();
  ASSERT_TRUE(second->waitForFinished(20000));
  // A clean end: no crash on the way out (nor a leak, under the sanitizers).
  const QByteArray secondErr = second->readAllStandardError();
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit) << secondErr.constData();
  EXPECT_EQ(second->exitCode(), 0) << secondErr.constData();
  const QByteArray secondOut = second->readAllStandardOutput();
  EXPECT_FALSE(secondOut.contains("ready")) << "the second start never showed a root";
  EXPECT_TRUE(secondOut.split('\n').contains("left 0")) << secondOut.constData();

  ASSERT_TRUE(waitForLine(*first, "activated minimised=0 visible=1", &firstOut)) << firstOut.constData();
  ASSERT_TRUE(waitForLine(*first, "asked 关闭Orvanta？", &firstOut)) << firstOut.constData();
  ASSERT_TRUE(first->waitForFinished(20000));
  firstOut += first->readAllStandardOutput();
  const QByteArray firstErr = first->readAllStandardError();
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << firstErr.constData();
  EXPECT_EQ(first->exitCode(), 0) << firstErr.constData();
  EXPECT_TRUE(firstOut.split('\n').contains("exit 0")) << firstOut.constData();
  // Nothing it started is still running when it ends.
  EXPECT_TRUE(firstOut.split('\n').contains("left 0")) << firstOut.constData();
}

}  // namespace
