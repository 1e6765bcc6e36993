/*
 * Polls the service control command until its output says the per-connection service is gone or
 * the time limit is reached. Each round checks the limit, queries, reports to the callback and
 * then sleeps, so a service that is already absent is answered without any delay. Elapsed time
 * comes from the scheduler's monotonic clock, which changes of the system time do not affect.
 */
#include "services/windows/windows_active_service_wait.h"

#include "services/windows/windows_sc_output.h"

namespace brisvale {

namespace {

const QString kActiveName = QString::fromLatin1(kActiveTunnelServiceName);

}  // namespace

WindowsActiveServiceWait::WindowsActiveServiceWait(WindowsScRunner& sc, platform::Scheduler& scheduler)
    : sc_(sc), scheduler_(scheduler) {}

QCoro::Task<QString> WindowsActiveServiceWait::queryActiveServiceState() {
  const QString output = co_await sc_.query(kActiveName);
  co_return parseWindowsScQueryState(output);
}

// The callback is taken by value: the caller's may be a temporary.
QCoro::Task<ActiveServiceWaitResult> WindowsActiveServiceWait::waitUntilAbsent(PollCallback callback) {
  const auto started = scheduler_.monotonicNow();
  auto elapsedMs = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.monotonicNow() - started).count();
  };
  for (;;) {
    // Checked before each query, so a query that is already running is not cut short. If queries
    // took no time, they would run at 0, 250 and so on up to 19750 ms, 80 in all, and the final
    // one at 20000 ms.
    if (scheduler_.monotonicNow() - started >= kLimit) {
      const QString output = co_await sc_.query(kActiveName);
      ActiveServiceWaitResult result;
      // The service may have vanished during the last sleep, so even this branch can report absent
      // as true. The callback is not called for this query.
      result.absent = isWindowsScServiceAbsent(output);
      result.statusAfterStop = parseWindowsScQueryState(output);
      result.waitMs = elapsedMs();
      result.deletePending = isWindowsScServiceDeletePending(output);
      co_return result;
    }
    const QString output = co_await sc_.query(kActiveName);
    const QString state = parseWindowsScQueryState(output);
    const qint64 elapsed = elapsedMs();
    // Called before the absence check, so the callback also sees the query that ends the wait.
    if (callback) callback(state, isWindowsScServiceDeletePending(output), elapsed);
    if (isWindowsScServiceAbsent(output)) {
      ActiveServiceWaitResult result;
      result.absent = true;
      result.statusAfterStop = state;
      result.waitMs = elapsed;
      co_return result;
    }
    co_await scheduler_.delay(kPollStep);
  }
}

}  // namespace brisvale
