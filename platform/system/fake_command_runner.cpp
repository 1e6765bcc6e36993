/*
 * Answers commands from prepared results instead of starting programs. run() records the call,
 * then answer() tries a script for the exact program and arguments, and after that a handler for
 * the program. Calls that match neither, or whose path is not absolute, get a not-started result
 * and are kept for unexpectedCallsText().
 */
#include "platform/system/fake_command_runner.h"

#include <QDir>
#include <algorithm>

namespace platform {
namespace {

// Tests script Windows paths on every platform, so both forms count as absolute.
bool isAbsoluteOnAnyPlatform(const QString& path) {
  // The size check guards the at() calls. "C:\x" and "C:/x" pass, "C:x" does not.
  const bool windowsDrive = path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':') &&
                            (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
  return windowsDrive || path.startsWith(QLatin1String("\\\\")) || (!path.isEmpty() && QDir::isAbsolutePath(path));
}

}  // namespace

void FakeCommandRunner::script(const QString& program, const QStringList& args, CommandResult result) {
  scripts_[{program, args}].answers.push_back(std::move(result));
}

void FakeCommandRunner::handle(const QString& program, Handler handler) { handlers_[program] = std::move(handler); }

QCoro::Task<CommandResult> FakeCommandRunner::run(QString absoluteProgram, QStringList args,
                                                  std::chrono::milliseconds timeout) {
  const Call call{absoluteProgram, args, timeout};
  calls_.push_back(call);
  // Picked before the suspension, so scripted answers are used up in the order of the calls.
  CommandResult result = answer(call);
  co_await scheduler_.delay(std::chrono::milliseconds{0});
  co_return result;
}

CommandResult FakeCommandRunner::answer(const Call& call) {
  if (!isAbsoluteOnAnyPlatform(call.program)) {
    unexpected_.push_back(call);
    return CommandResult::notStarted(QStringLiteral("program path is not absolute: %1").arg(call.program));
  }
  if (auto it = scripts_.find({call.program, call.args}); it != scripts_.end()) {
    Script& script = it->second;
    // The last answer repeats: with two scripted, calls get 0, 1, 1. The list is never empty,
    // since script() adds an answer whenever it makes an entry.
    const std::size_t index = std::min(script.next, script.answers.size() - 1);
    if (script.next < script.answers.size()) {
      ++script.next;
    }
    return script.answers[index];
  }
  if (auto it = handlers_.find(call.program); it != handlers_.end()) {
    return it->second(call);
  }
  unexpected_.push_back(call);
  return CommandResult::notStarted(QStringLiteral("no script for %1").arg(call.program));
}

int FakeCommandRunner::callCount(const QString& program, const QStringList& args) const {
  return static_cast<int>(std::count_if(
      calls_.begin(), calls_.end(), [&](const Call& call) { return call.program == program && call.args == args; }));
}

QString FakeCommandRunner::unexpectedCallsText() const {
  QStringList lines;
  for (const Call& call : unexpected_) {
    lines << (QStringList{call.program} + call.args).join(QLatin1Char(' '));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace platform
