#pragma once

#include <QString>

#include <chrono>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "platform/system/command_runner.h"

namespace brisvale {

// A command that could not be run to its end (not started, or past its time-out).
class WindowsCommandError final : public std::runtime_error {
 public:
  explicit WindowsCommandError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const noexcept { return text_; }

 private:
  QString text_;
};

// Runs the service control command `sc` by absolute path, without a shell, in the client's own
// environment. The readiness check, the wait for the per-connection service and the runtime
// self-check share one.
class WindowsScRunner final {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

  // program: absolute path of sc (systemCommandPath("sc") by default). runner and the program
  // must outlive this object.
  explicit WindowsScRunner(platform::CommandRunner& runner, QString program = defaultProgram(),
                           std::chrono::milliseconds timeout = kDefaultTimeout);
  WindowsScRunner(const WindowsScRunner&) = delete;
  WindowsScRunner& operator=(const WindowsScRunner&) = delete;

  // The process-wide runner: a ProcessCommandRunner on the process scheduler.
  static WindowsScRunner& instance();
  static QString defaultProgram();

  // `sc query <name>`: standard output, "\n", standard error; the exit code is not looked at.
  // Throws WindowsCommandError when sc cannot be run or does not end in time.
  QCoro::Task<QString> query(QString serviceName);
  // `sc start <name>`: whether it was accepted (isWindowsScStartAccepted). Throws as query.
  QCoro::Task<bool> start(QString serviceName);

  const QString& program() const noexcept { return program_; }

 private:
  QCoro::Task<platform::CommandResult> run(QString verb, QString serviceName);

  platform::CommandRunner& runner_;
  QString program_;
  std::chrono::milliseconds timeout_;
};

}  // namespace brisvale
