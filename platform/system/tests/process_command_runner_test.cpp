/*
 * Runs a real helper program through ProcessCommandRunner and checks the arguments it receives,
 * its exit code, raw and decoded output, time-outs and failures to start. Simple cases go through
 * runProbe, where the first argument picks the helper's mode, and waitForTask turns the event loop
 * until the coroutine ends. Cases that need a scaled clock, another program or two commands at
 * once make their own runner.
 */
#include "platform/system/process_command_runner.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/wait_for.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace std::chrono_literals;

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace platform {
namespace {

const QString kProbe = QStringLiteral(COMMAND_PROBE_PATH);

// The runner must outlive the task, whose coroutine uses the runner's scheduler after it resumes;
// waiting here before returning keeps that order.
CommandResult runProbe(QStringList args, std::chrono::milliseconds timeout = 10s) {
  ProcessCommandRunner runner;
  return waitForTask(runner.run(kProbe, std::move(args), timeout));
}

TEST(ProcessCommandRunner, PassesEveryArgumentVerbatimWithoutAShell) {
  // Holds text that a shell would expand, split or unquote, plus non-ASCII characters. The probe
  // prints one argument per line, so a changed or split argument shows up in the joined text.
  const QStringList tricky{
      QStringLiteral("$HOME"),    QStringLiteral("a b"),
      QStringLiteral("*"),        QStringLiteral("x;echo y"),
      QStringLiteral("'single'"), QStringLiteral("\"double\""),
      QStringLiteral("`date`"),   QStringLiteral("TarnwickVpnTunnel$Active"),
      QStringLiteral("中文"),     QStringLiteral("Get-X | ForEach-Object { $_.A + '=' + ($_.B -join ',') }")};
  const CommandResult result = runProbe(QStringList{QStringLiteral("echo")} + tricky);
  ASSERT_TRUE(result.succeeded()) << result.errorText.toStdString();
  EXPECT_EQ(result.stdoutText, tricky.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST(ProcessCommandRunner, KeepsExitCodeAndBothStreamsApart) {
  const CommandResult result =
      runProbe({QStringLiteral("exit"), QStringLiteral("3"), QStringLiteral("to out"), QStringLiteral("to err")});
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_FALSE(result.crashed);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(result.succeeded());
  EXPECT_EQ(result.stdoutBytes, QByteArray("to out"));
  EXPECT_EQ(result.stderrBytes, QByteArray("to err"));
  // The probe prints no line break itself; the one between the two streams comes from
  // combinedOutput.
  EXPECT_EQ(result.combinedOutput(), QStringLiteral("to out\nto err"));
}

TEST(ProcessCommandRunner, KillsACommandThatRunsPastItsTimeout) {
  // The time-out runs on the scheduler: 20 s at a hundredth of real time.
  RealScheduler fast(0.01);
  ProcessCommandRunner runner(fast);
  // The 20 s limit shrinks to about 200 ms while the probe sleeps a real 60 s, so the kill comes
  // first.
  const CommandResult result = waitForTask(runner.run(kProbe, {QStringLiteral("sleep"), QStringLiteral("60000")}, 20s));
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  // A killed process counts as a crash exit in QProcess, so a time-out sets both flags.
  EXPECT_TRUE(result.crashed);
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(result.stdoutText.isEmpty());
  EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(ProcessCommandRunner, RefusesARelativeProgramEvenWhenItExists) {
  const QString probeDir = QFileInfo(kProbe).absolutePath();
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(probeDir));
  // From the probe's folder the first two names lead to a real program, so only the path check can
  // refuse them. The empty path fails the same check and gives the same error text.
  for (const QString& program : {QFileInfo(kProbe).fileName(), QStringLiteral("./") + QFileInfo(kProbe).fileName(),
                                 QString(), QStringLiteral("sh")}) {
    ProcessCommandRunner runner;
    const CommandResult result = waitForTask(runner.run(program, {QStringLiteral("echo"), QStringLiteral("ran")}, 5s));
    EXPECT_FALSE(result.started) << program.toStdString();
    EXPECT_TRUE(result.stdoutText.isEmpty());
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("not absolute")));
  }
  // The current folder belongs to the whole process, so later tests depend on this. The loop uses
  // only EXPECT checks, which do not return early and skip it.
  QDir::setCurrent(previous);
}

TEST(ProcessCommandRunner, ReportsAProgramThatCannotStart) {
  ProcessCommandRunner runner;
  // The path is absolute and passes the path check, so this failure comes from QProcess as
  // FailedToStart.
  const CommandResult result =
      waitForTask(runner.run(QDir::tempPath() + QStringLiteral("/no-such-program-7f3a"), {}, 5s));
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(ProcessCommandRunner, ClosesStandardInput) {
  // Standard input is the null device, so the probe reaches the end at once and counts 0 bytes. An
  // input left open would hold it until the 5 s limit.
  const CommandResult result = runProbe({QStringLiteral("stdin")}, 5s);
  EXPECT_TRUE(result.succeeded());
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.stdoutText, QStringLiteral("0"));
}

TEST(ProcessCommandRunner, KeepsRawBytesAndDecodesWithReplacement) {
  const CommandResult result = runProbe({QStringLiteral("bytes")});
  EXPECT_EQ(result.stdoutBytes, QByteArray("ok \xff\xfe \xe4\xb8\xad\xe6\x96\x87"));
  // The bytes FF and FE never occur in UTF-8, so each becomes one U+FFFD; the six bytes after the
  // space decode to two characters.
  EXPECT_EQ(result.stdoutText, QStringLiteral("ok \uFFFD\uFFFD 中文"));
}

TEST(ProcessCommandRunner, RunsInTheClientsEnvironment) {
  // The child takes its environment when it starts, so the variable has to be set before the run
  // and may go afterwards.
  qputenv("BRISVALE_PROBE_VALUE", "seen");
  const CommandResult result = runProbe({QStringLiteral("env"), QStringLiteral("BRISVALE_PROBE_VALUE")});
  qunsetenv("BRISVALE_PROBE_VALUE");
  EXPECT_EQ(result.stdoutText, QStringLiteral("seen"));
}

TEST(ProcessCommandRunner, LeavesTheEventLoopRunningWhileACommandRuns) {
  QTimer ticker;
  int ticks = 0;
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
  ticker.start(10);
  const CommandResult result = runProbe({QStringLiteral("sleep"), QStringLiteral("300")});
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.stdoutText, QStringLiteral("woke"));
  // Up to about 30 ticks of 10 ms fit into the 300 ms sleep; the low bound leaves room for a
  // loaded machine.
  EXPECT_GT(ticks, 1);
}

TEST(ProcessCommandRunner, RunsSeveralCommandsAtOnce) {
  ProcessCommandRunner runner;
  auto first = runner.run(kProbe, {QStringLiteral("sleep"), QStringLiteral("100")}, 10s);
  auto second = runner.run(kProbe, {QStringLiteral("echo"), QStringLiteral("quick")}, 10s);
  // QCoro tasks start eagerly, so both processes are launched before this wait. The quick one is
  // awaited first, while the sleeper is still under way.
  EXPECT_EQ(waitForTask(second).stdoutText, QStringLiteral("quick\n"));
  EXPECT_EQ(waitForTask(first).stdoutText, QStringLiteral("woke"));
}

}  // namespace
}  // namespace platform
