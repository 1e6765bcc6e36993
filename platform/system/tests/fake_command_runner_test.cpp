/*
 * Checks how the scripted runner chooses an answer: a queued one for the exact program and
 * arguments, then the program's handler, then a not-started result. The tests script a runner,
 * drive the returned task to its end with waitForTask or a virtual scheduler, and read the result
 * and the recorded calls.
 */
#include "platform/system/fake_command_runner.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace,
// where QString lives.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace platform {
namespace {

const QString kSc = QStringLiteral("C:\\Windows\\System32\\sc.exe");
const QStringList kQuery{QStringLiteral("query"), QStringLiteral("TarnwickVpnTunnel")};

TEST(FakeCommandRunner, GivesQueuedAnswersInOrderAndRepeatsTheLast) {
  FakeCommandRunner runner;
  runner.script(kSc, kQuery, CommandResult::finished(0, "STATE : 2 START_PENDING"));
  runner.script(kSc, kQuery, CommandResult::finished(0, "STATE : 4 RUNNING"));
  QStringList seen;
  // Four runs meet two queued answers: the first takes START_PENDING, the second RUNNING, and the
  // last two get RUNNING again.
  for (int i = 0; i < 4; ++i) {
    seen << waitForTask(runner.run(kSc, kQuery, 5s)).stdoutText;
  }
  EXPECT_EQ(seen, (QStringList{QStringLiteral("STATE : 2 START_PENDING"), QStringLiteral("STATE : 4 RUNNING"),
                               QStringLiteral("STATE : 4 RUNNING"), QStringLiteral("STATE : 4 RUNNING")}));
  EXPECT_EQ(runner.callCount(kSc, kQuery), 4);
  EXPECT_TRUE(runner.unexpectedCalls().empty());
}

TEST(FakeCommandRunner, FallsBackToTheProgramsHandler) {
  FakeCommandRunner runner;
  runner.script(kSc, kQuery, CommandResult::finished(0, "scripted"));
  runner.handle(kSc, [](const FakeCommandRunner::Call& call) {
    return CommandResult::finished(1, call.args.join(QLatin1Char(',')).toUtf8());
  });
  const QStringList start{QStringLiteral("start"), QStringLiteral("TarnwickVpnTunnel")};
  EXPECT_EQ(waitForTask(runner.run(kSc, kQuery, 5s)).stdoutText, QStringLiteral("scripted"));
  // Nothing is queued for these arguments, so the handler answers; exit code 1 and the joined
  // arguments tell its answer from the scripted one.
  const CommandResult handled = waitForTask(runner.run(kSc, start, 7s));
  EXPECT_EQ(handled.exitCode, 1);
  EXPECT_EQ(handled.stdoutText, QStringLiteral("start,TarnwickVpnTunnel"));
  ASSERT_EQ(runner.calls().size(), 2u);
  EXPECT_EQ(runner.calls()[1].timeout, 7s);
}

TEST(FakeCommandRunner, RecordsUnexpectedAndRelativeCallsAsNotStarted) {
  FakeCommandRunner runner;
  // This exact call has a script, yet the relative path is turned down first, so the answer must
  // not come out.
  runner.script(QStringLiteral("sc"), kQuery, CommandResult::finished(0, "never given"));
  const CommandResult relative = waitForTask(runner.run(QStringLiteral("sc"), kQuery, 5s));
  const CommandResult unknown =
      waitForTask(runner.run(QStringLiteral("/usr/bin/whoami"), {QStringLiteral("/groups")}, 5s));
  EXPECT_FALSE(relative.started);
  EXPECT_FALSE(unknown.started);
  ASSERT_EQ(runner.unexpectedCalls().size(), 2u);
  EXPECT_EQ(runner.unexpectedCallsText(), QStringLiteral("sc query TarnwickVpnTunnel\n/usr/bin/whoami /groups"));
}

TEST(FakeCommandRunner, AnswersOnALaterEventLoopTurn) {
  FakeCommandRunner runner;
  runner.script(kSc, kQuery, CommandResult::finished(0, "x"));
  auto task = runner.run(kSc, kQuery, 5s);
  EXPECT_EQ(runner.calls().size(), 1u);  // recorded at once
  // The answer waits for a zero delay on the scheduler, so the task cannot be ready before the
  // event loop has turned.
  EXPECT_FALSE(task.isReady());
  EXPECT_TRUE(waitForTask(task).succeeded());
}

TEST(FakeCommandRunner, RunsUnderAVirtualScheduler) {
  VirtualScheduler scheduler;
  FakeCommandRunner runner(scheduler);
  runner.script(kSc, kQuery, CommandResult::finished(0, "STATE : 1 STOPPED"));
  EXPECT_EQ(scheduler.run(runner.run(kSc, kQuery, 5s)).stdoutText, QStringLiteral("STATE : 1 STOPPED"));
  // The zero delay takes no virtual time, and the 5 s limit is not waited out.
  EXPECT_EQ(scheduler.elapsed(), 0ms);
}

}  // namespace
}  // namespace platform
