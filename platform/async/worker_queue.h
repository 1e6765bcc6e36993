#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// One worker thread that runs jobs one at a time, in the order they were posted. The thread
// starts with the first job (or start()); the destructor runs the jobs still queued, then joins
// it. Thread-safe.
class WorkerQueue final {
 public:
  WorkerQueue();
  ~WorkerQueue();
  Q_DISABLE_COPY_MOVE(WorkerQueue)

  // The queue of the process's hand-overs (runOffThread). Never destroyed: its thread ends
  // with the process.
  static WorkerQueue& shared();
  // The queue that destroys large values the hand-overs are done with (releaseOffThread), so
  // that freeing them never delays the next hand-over. Never destroyed either.
  static WorkerQueue& releases();

  // Queues `job`. A job must not throw; what it holds is destroyed on the worker thread.
  void post(std::function<void()> job);
  // Starts the thread now when it is not running yet. Starting a thread maps its stack, which
  // waits while other threads map or unmap large blocks (tens of ms beside workers that build
  // large lists): a queue the GUI thread posts to while such work runs is started before it.
  void start();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

namespace detail {

// Hand-overs whose work has not finished yet (counted from the post to the moment their
// resume is queued on the GUI thread). VirtualScheduler waits for them before it moves time.
void beginHandOver() noexcept;
void endHandOver() noexcept;
int handOversInFlight() noexcept;
// Blocks until no hand-over is in flight, or `limit` has passed; true when none is left.
bool waitForHandOvers(std::chrono::milliseconds limit);

}  // namespace detail
}  // namespace platform
