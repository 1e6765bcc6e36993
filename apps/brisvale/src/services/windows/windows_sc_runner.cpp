/*
 * Runs one sc process for each query or start and returns what it printed or whether it was
 * accepted. Both go through run, which throws if the command did not finish, so the callers below
 * handle finished commands only.
 */
#include "services/windows/windows_sc_runner.h"

#include "platform/system/process_command_runner.h"
#include "services/windows/system_command_path.h"
#include "services/windows/windows_sc_output.h"

namespace brisvale {

WindowsScRunner::WindowsScRunner(platform::CommandRunner& runner, QString program, std::chrono::milliseconds timeout)
    : runner_(runner), program_(std::move(program)), timeout_(timeout) {}

WindowsScRunner& WindowsScRunner::instance() {
  // Declared before the runner that holds a reference to it: function statics are destroyed in
  // reverse order, so the reference stays valid for the runner's whole life.
  static platform::ProcessCommandRunner processRunner;
  static WindowsScRunner runner(processRunner);
  return runner;
}

QString WindowsScRunner::defaultProgram() { return systemCommandPath(QStringLiteral("sc")); }

// Parameters by value: the command outlives the caller's temporaries.
QCoro::Task<platform::CommandResult> WindowsScRunner::run(QString verb, QString serviceName) {
  QStringList args{verb, serviceName};  // not braced inside the co_await (g++ 12)
  platform::CommandResult result = co_await runner_.run(program_, std::move(args), timeout_);
  // A nonzero exit code is no exception here: sc exits with 1060 for an absent service, and its
  // output must still reach the state parser.
  if (!result.started || result.timedOut) {
    const QString why = result.errorText.isEmpty() ? QString::fromLatin1("did not run") : result.errorText;
    // The three-argument arg fills all places in one pass, so a "%1" inside the error text is left
    // as it is.
    throw WindowsCommandError(QString::fromLatin1("sc %1 %2 failed: %3").arg(verb, serviceName, why));
  }
  co_return result;
}

QCoro::Task<QString> WindowsScRunner::query(QString serviceName) {
  const platform::CommandResult result = co_await run(QString::fromLatin1("query"), serviceName);
  co_return result.combinedOutput();
}

QCoro::Task<bool> WindowsScRunner::start(QString serviceName) {
  const platform::CommandResult result = co_await run(QString::fromLatin1("start"), serviceName);
  co_return isWindowsScStartAccepted(result.exitCode, result.combinedOutput());
}

}  // namespace brisvale
