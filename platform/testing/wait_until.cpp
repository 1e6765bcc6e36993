/*
 * Turns the event loop until a condition holds or a deadline passes, with a repeating timer to
 * wake the blocking wait.
 */
#include "platform/testing/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace platform::testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               const std::function<void()>& eachTurn) {
  const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  // A 3 ms time-out ticks every 3 ms, 30 s is capped at kWaitTick, and zero is raised to 1 ms,
  // since a zero interval would keep the loop spinning.
  wake.setInterval(std::clamp(timeout, std::chrono::milliseconds(1), kWaitTick));
  wake.start();
  while (true) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (eachTurn) {
      eachTurn();
    }
    if (condition()) {
      return true;
    }
    // Tested after the condition, so even a zero time-out gets one check.
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void runEventsFor(std::chrono::milliseconds duration) {
  // What is queued now runs even for a zero duration.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  waitUntil([] { return false; }, duration);
}

}  // namespace platform::testing
