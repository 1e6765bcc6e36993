/*
 * Runs posted jobs on one thread started on demand and, separately, counts hand-overs in flight.
 * post() appends under the mutex and signals; the worker takes one job at a time from the front
 * and runs it with the mutex released, so a job may itself post to the same queue. The destructor
 * sets a flag that ends the loop only once the deque is empty. The hand-over count has its own
 * mutex and condition variable.
 */
#include "platform/async/worker_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

struct WorkerQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread thread;

  // With `mutex` held.
  void startThread() {
    // joinable() stays true until the destructor's join, so repeated calls start one thread.
    if (!thread.joinable()) thread = std::thread([this] { run(); });
  }

  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so a job queued and signalled before the thread
        // got here is not missed.
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;  // stopping, and nothing left
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      job();
      job = nullptr;  // what the job held goes here, on the worker
    }
  }
};

WorkerQueue::WorkerQueue() : state_(std::make_shared<State>()) {}

WorkerQueue::~WorkerQueue() {
  {
    const std::lock_guard lock(state_->mutex);
    // Set under the mutex, so the worker cannot test the old value and then sleep through the
    // notification.
    state_->stopping = true;
  }
  state_->wake.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
}

WorkerQueue& WorkerQueue::shared() {
  static WorkerQueue* const queue = new WorkerQueue;  // never destroyed, see the header
  return *queue;
}

WorkerQueue& WorkerQueue::releases() {
  static WorkerQueue* const queue = new WorkerQueue;  // never destroyed, see the header
  return *queue;
}

void WorkerQueue::post(std::function<void()> job) {
  {
    const std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    state_->startThread();
  }
  state_->wake.notify_one();
}

void WorkerQueue::start() {
  const std::lock_guard lock(state_->mutex);
  state_->startThread();
}

namespace detail {
namespace {

struct HandOverCount {
  std::mutex mutex;
  std::condition_variable changed;
  int inFlight = 0;
};

HandOverCount& handOverCount() {
  static HandOverCount* const count = new HandOverCount;  // used by the shared queue's thread up to exit
  return *count;
}

}  // namespace

void beginHandOver() noexcept {
  HandOverCount& count = handOverCount();
  const std::lock_guard lock(count.mutex);
  ++count.inFlight;
}

void endHandOver() noexcept {
  HandOverCount& count = handOverCount();
  {
    const std::lock_guard lock(count.mutex);
    --count.inFlight;
  }
  count.changed.notify_all();
}

int handOversInFlight() noexcept {
  HandOverCount& count = handOverCount();
  const std::lock_guard lock(count.mutex);
  return count.inFlight;
}

bool waitForHandOvers(std::chrono::milliseconds limit) {
  HandOverCount& count = handOverCount();
  std::unique_lock lock(count.mutex);
  // Returns true at once when the count is already zero; on timeout the result is the predicate's
  // last value.
  return count.changed.wait_for(lock, limit, [&count] { return count.inFlight == 0; });
}

}  // namespace detail
}  // namespace platform
