#include "platform/system/process_command_runner.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>

namespace platform {

Q_LOGGING_CATEGORY(lcCommand, "brisvale.platform.system.command", QtWarningMsg)

namespace {

// Signals once when the process has finished or could not start. QProcess's own state signal
// is private, which QCoro cannot await safely.
class ProcessEndWatch final : public QObject {
  Q_OBJECT

 public:
  explicit ProcessEndWatch(QProcess& process) {
    connect(&process, &QProcess::finished, this, &ProcessEndWatch::ended);
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) {
        emit ended();
      }
    });
  }

 signals:
  void ended();
};

}  // namespace

// The parameters are taken by value: the caller's arguments may be gone when the command ends.
QCoro::Task<CommandResult> ProcessCommandRunner::run(QString absoluteProgram, QStringList args,
                                                     std::chrono::milliseconds timeout) {
  if (absoluteProgram.isEmpty() || !QDir::isAbsolutePath(absoluteProgram)) {
    qCWarning(lcCommand) << "refused a program path that is not absolute:" << absoluteProgram;
    co_return CommandResult::notStarted(QStringLiteral("program path is not absolute: %1").arg(absoluteProgram));
  }

  // Lives in this frame; it is not running any more when the frame ends.
  QProcess process;
  process.setProgram(absoluteProgram);
  process.setArguments(args);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());

  bool timedOut = false;
  {
    ProcessEndWatch watch(process);
    auto ended = qCoro(&watch, &ProcessEndWatch::ended);  // listening before the start
    process.start();
    TimerHandle deadline =
        scheduler_.singleShot(std::max(timeout, std::chrono::milliseconds{0}), [&process, &timedOut] {
          timedOut = true;
          process.kill();
        });
    co_await ended;
    deadline.stop();
    // Resumed inside the end signal: let it return before the watch and the process go.
    co_await scheduler_.delay(std::chrono::milliseconds{0});
  }

  if (process.error() == QProcess::FailedToStart) {
    qCInfo(lcCommand) << "could not start" << absoluteProgram << process.errorString();
    co_return CommandResult::notStarted(
        QStringLiteral("could not start %1: %2").arg(absoluteProgram, process.errorString()));
  }

  CommandResult result =
      CommandResult::finished(process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError());
  result.timedOut = timedOut;
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  if (timedOut) {
    result.errorText = QStringLiteral("%1 did not finish within %2 ms").arg(absoluteProgram).arg(timeout.count());
    qCInfo(lcCommand) << result.errorText;
  } else if (result.crashed) {
    result.errorText = QStringLiteral("%1 ended abnormally").arg(absoluteProgram);
  }
  co_return result;
}

}  // namespace platform

#include "process_command_runner.moc"
