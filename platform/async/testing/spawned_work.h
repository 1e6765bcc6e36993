#pragma once

// For test code only (needs GoogleTest and a QCoreApplication).
//
// The work spawned after a SpawnedWork was made: the container's asynchronous builds, the
// background refreshes they start, the writes started without waiting. A test that asserts what
// such work may still change, or that it changed nothing, first waits for all of it to end.

#include "platform/async/spawn.h"
#include "platform/testing/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>

namespace platform::testing {

class SpawnedWork final {
 public:
  SpawnedWork() : mark_(spawnMark()) {}

  // The tasks spawned after this was made that still run (those that ran before it are not
  // counted, whether they end or not).
  std::size_t running() const { return runningSpawnedTasksSince(mark_); }

  // Runs the event loop until none of them runs, across a whole turn: a task that ends by
  // queueing more work (a rebuild, a resumed wait) is not the end of it.
  ::testing::AssertionResult waitUntilEnded(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    if (settlesAt(0, timeout)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for the spawned work to end; "
                                         << running() << " task(s) still running";
  }

  // The same until exactly `count` of them run (a load held open while the rest has ended):
  // what the work that ended queued has run, and started nothing that still runs.
  ::testing::AssertionResult waitUntilOnly(std::size_t count,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    if (settlesAt(count, timeout)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << count
                                         << " spawned task(s) alone to run; " << running() << " running";
  }

 private:
  // Whether `count` of them run on two looks with a batch of events between, after what was
  // queued when it began has run.
  bool settlesAt(std::size_t count, std::chrono::milliseconds timeout) const {
    QCoreApplication::processEvents(QEventLoop::AllEvents);  // what is queued now starts first
    bool heldBefore = false;
    return waitUntil(
        [&] {
          const bool holds = running() == count;
          const bool settled = holds && heldBefore;
          heldBefore = holds;
          return settled;
        },
        timeout);
  }

  SpawnMark mark_;
};

}  // namespace platform::testing
