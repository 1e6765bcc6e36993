#pragma once

#include "platform/async/scheduler.h"
#include "platform/system/command_runner.h"

#include <functional>
#include <map>
#include <vector>

namespace platform {

// A scripted CommandRunner for tests. Calls are recorded when they are made and answered a
// turn later through `scheduler` (a zero delay), as a real command would be.
class FakeCommandRunner final : public CommandRunner {
 public:
  explicit FakeCommandRunner(Scheduler& scheduler = Scheduler::instance()) : scheduler_(scheduler) {}

  struct Call {
    QString program;
    QStringList args;
    std::chrono::milliseconds timeout;
  };
  using Handler = std::function<CommandResult(const Call&)>;

  // Queues an answer for `program` with exactly `args`. Answers are given in the order they
  // were queued; the last one repeats once the queue is used up.
  void script(const QString& program, const QStringList& args, CommandResult result);
  // Answers calls of `program` that have no queued answer for their exact arguments.
  void handle(const QString& program, Handler handler);

  QCoro::Task<CommandResult> run(QString absoluteProgram, QStringList args, std::chrono::milliseconds timeout) override;

  const std::vector<Call>& calls() const { return calls_; }
  int callCount(const QString& program, const QStringList& args) const;
  // Calls with a relative program path (Windows drive and UNC paths count as absolute on
  // every platform) or without any script; they were answered as not started.
  const std::vector<Call>& unexpectedCalls() const { return unexpected_; }
  // One line per unexpected call, for test failure messages.
  QString unexpectedCallsText() const;

 private:
  CommandResult answer(const Call& call);

  struct Script {
    std::vector<CommandResult> answers;
    std::size_t next = 0;
  };
  Scheduler& scheduler_;
  std::map<std::pair<QString, QStringList>, Script> scripts_;
  std::map<QString, Handler> handlers_;
  std::vector<Call> calls_;
  std::vector<Call> unexpected_;
};

}  // namespace platform
