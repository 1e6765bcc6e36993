#pragma once

#include "platform/async/scheduler.h"
#include "platform/system/command_runner.h"

namespace platform {

// Runs commands with QProcess, asynchronously on the calling thread's event loop. Time-outs
// run on `scheduler` (a scaled RealScheduler in tests; commands are real I/O).
class ProcessCommandRunner final : public CommandRunner {
 public:
  explicit ProcessCommandRunner(Scheduler& scheduler = Scheduler::instance()) : scheduler_(scheduler) {}

  QCoro::Task<CommandResult> run(QString absoluteProgram, QStringList args, std::chrono::milliseconds timeout) override;

 private:
  Scheduler& scheduler_;
};

}  // namespace platform
