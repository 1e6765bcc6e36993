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
  SpawnedWork() : before_(runningSpawnedTasks()) {}

  // The spawned tasks running beyond those that ran when this was made.
  std::size_t running() const {
    const std::size_t now = runningSpawnedTasks();
    return now > before_ ? now - before_ : 0;
  }

  // Runs the event loop until none of them runs, across a whole turn: a task that ends by
  // queueing more work (a rebuild, a resumed wait) is not the end of it.
  ::testing::AssertionResult waitUntilEnded(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    QCoreApplication::processEvents(QEventLoop::AllEvents);  // what is queued now starts first
    bool quietBefore = false;
    const bool ended = waitUntil(
        [&] {
          const bool quiet = running() == 0;
          const bool held = quiet && quietBefore;
          quietBefore = quiet;
          return held;
        },
        timeout);
    if (ended) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for the spawned work to end; "
                                         << running() << " task(s) still running";
  }

 private:
  std::size_t before_;
};

}  // namespace platform::testing
