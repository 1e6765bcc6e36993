#pragma once

#include <QString>

#include <chrono>
#include <functional>

#include <QCoro/QCoroTask>

#include "platform/async/scheduler.h"
#include "services/windows/windows_sc_runner.h"

namespace brisvale {

struct ActiveServiceWaitResult {
  bool absent = false;      // the per-connection service was seen gone
  QString statusAfterStop;  // the last parsed state
  qint64 waitMs = 0;
  bool deletePending = false;  // after a time-out: the final output said DELETE_PENDING
};

// Waits for the per-connection service "TarnwickVpnTunnel$Active" to disappear after a stop.
class WindowsActiveServiceWait final {
 public:
  // Called after every query of the loop: the parsed state, whether the output said
  // DELETE_PENDING, and the milliseconds elapsed.
  using PollCallback = std::function<void(const QString& state, bool deletePending, qint64 elapsedMs)>;

  static constexpr std::chrono::milliseconds kPollStep{250};
  static constexpr std::chrono::milliseconds kLimit{20000};

  explicit WindowsActiveServiceWait(WindowsScRunner& sc = WindowsScRunner::instance(),
                                    platform::Scheduler& scheduler = platform::Scheduler::instance());

  // The parsed state of `sc query` for the per-connection service. Throws WindowsCommandError.
  QCoro::Task<QString> queryActiveServiceState();
  // Queries every 250 ms until the service is gone, for at most 20 s on a stopwatch, then one
  // final query. A time-out is an answer (absent false); errors of sc propagate.
  QCoro::Task<ActiveServiceWaitResult> waitUntilAbsent(PollCallback callback = {});

 private:
  WindowsScRunner& sc_;
  platform::Scheduler& scheduler_;
};

}  // namespace brisvale
