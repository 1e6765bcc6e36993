#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace platform {

// Decodes the raw output of a command. Linux: UTF-8, invalid bytes become U+FFFD. Windows: the
// OEM code page, which console programs such as sc, whoami, route and powershell use when
// their output goes to a pipe.
QString decodeCommandOutput(const QByteArray& bytes);

// What running one command gave. The raw bytes are kept beside the decoded texts.
struct CommandResult {
  bool started = false;   // false: the program could not be run (see errorText)
  bool timedOut = false;  // killed because it ran past its time-out
  bool crashed = false;   // ended by a signal or an abnormal exit (also when killed at time-out)
  int exitCode = -1;
  QByteArray stdoutBytes;
  QByteArray stderrBytes;
  QString stdoutText;
  QString stderrText;
  QString errorText;  // why it did not start or did not finish; empty otherwise

  // Standard output, a line feed and standard error: the form the command parsers read.
  QString combinedOutput() const;
  // Started, ended by itself in time and exited with 0.
  bool succeeded() const;

  // A command that ran to its end; the texts are decoded from the bytes.
  static CommandResult finished(int exitCode, const QByteArray& stdoutBytes, const QByteArray& stderrBytes = {});
  static CommandResult notStarted(const QString& reason);
};

// Runs a program by absolute path with an argument list, never through a shell and never
// looked up on PATH, in the client's own environment, with standard input closed.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Never throws for the command's own failures: a program that cannot be started gives
  // started == false, one that runs past `timeout` is killed and gives timedOut == true.
  // A relative `absoluteProgram` is refused without starting anything.
  virtual QCoro::Task<CommandResult> run(QString absoluteProgram, QStringList args,
                                         std::chrono::milliseconds timeout) = 0;
};

}  // namespace platform
