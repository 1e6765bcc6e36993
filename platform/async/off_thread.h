#pragma once

#include <QTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/async/worker_queue.h"

namespace platform {

// Hands pure work to a worker thread and resumes the awaiting coroutine on the GUI thread:
//
//     auto parse = [bytes] { return parseAnswer(bytes); };  // owns what it reads
//     const Answer answer = co_await platform::runOffThread(std::move(parse));
//
// The work runs on `queue` (by default WorkerQueue::shared(): one thread, jobs in posting
// order, so hand-overs resume in the order they were started). Its value comes back moved; what
// it throws is rethrown on the GUI thread as the same exception (same type, same object). The
// work and everything it captured are destroyed on the worker, before the coroutine resumes. The work must own what it
// reads (capture by value, or shared immutable data) and touch neither the caller's object nor
// anything of the GUI thread: the caller may be gone by the time it ends, and the coroutine then
// resumes as after any other wait (check the lifetime token). The awaiting coroutine runs on
// the GUI thread (the thread of the QCoreApplication); without an application object, and
// inside a ScopedInlineHandOver, the work runs at once on the calling thread.
//
// Build the work in its own statement (g++ 12 and temporaries inside co_await).
template <typename F>
QCoro::Task<std::invoke_result_t<F&>> runOffThread(F work, WorkerQueue& queue = WorkerQueue::shared());

// The same when `offThread` holds; otherwise the work runs at once, on the calling thread, and
// the task is finished when it is returned (no event-loop turn): small inputs keep their timing.
template <typename F>
QCoro::Task<std::invoke_result_t<F&>> runOffThreadIf(bool offThread, F work,
                                                     WorkerQueue& queue = WorkerQueue::shared());

// Destroys `value` on the worker once `isSoleHolder(value)` holds, checked now and once per
// event-loop turn after, for at most `turns` turns; after that it is simply dropped here, and
// whoever still shares its data releases it. For a large value just replaced by a new one that
// providers and screens let go of within a turn or two. Inside a ScopedInlineHandOver it is
// dropped at once.
template <typename T, typename Pred>
void releaseOffThreadWhenUnshared(T value, Pred isSoleHolder, int turns = 16,
                                  WorkerQueue& queue = WorkerQueue::releases());

// Destroys `value` on the release queue, from any thread: a large tree or list that the work
// of a hand-over is done with is freed after its result has been handed back, not before.
// Inside a ScopedInlineHandOver (or without an application) it is dropped at once.
template <typename T>
void releaseOffThread(T value, WorkerQueue& queue = WorkerQueue::releases());

// Runs every hand-over started on this thread while it lives at once, on the calling thread,
// as the code did before it handed work over: the benchmarks' baseline, measured in the same
// run. Scopes nest.
class ScopedInlineHandOver final {
 public:
  ScopedInlineHandOver();
  ~ScopedInlineHandOver();
  Q_DISABLE_COPY_MOVE(ScopedInlineHandOver)
};

namespace detail {

// Whether hand-overs started now run inline (a ScopedInlineHandOver, or no application).
bool handOverRunsInline() noexcept;
// Queues the resumption of `handle` on the application's thread; dropped when the application
// is gone (the process is ending).
void resumeOnApplicationThread(std::coroutine_handle<> handle) noexcept;
// Whether the calling thread is the application's.
bool onApplicationThread() noexcept;

template <typename T>
struct HandOverState {
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;

  T take() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
  }
};

// What the queue runs: the work, its release, then the resumption. Held only by the queue's
// job, so the work's captures die on the worker, before the coroutine resumes.
template <typename T, typename F>
struct HandOverJob {
  HandOverJob(std::shared_ptr<HandOverState<T>> s, F w) : state(std::move(s)), work(std::move(w)) {}

  void run() noexcept {
    try {
      if constexpr (std::is_void_v<T>) {
        (*work)();
        state->value.emplace();
      } else {
        state->value.emplace((*work)());
      }
    } catch (...) {
      state->error = std::current_exception();
    }
    work.reset();
    resumeOnApplicationThread(state->waiter);
    endHandOver();
  }

  std::shared_ptr<HandOverState<T>> state;
  std::optional<F> work;
};

// Plain pointers only: g++ 12 mishandles awaiters with owning members.
template <typename T, typename F>
struct HandOverAwaiter {
  HandOverState<T>* state;
  std::shared_ptr<HandOverJob<T, F>>* job;  // moved into the queue on suspension
  WorkerQueue* queue;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    Q_ASSERT_X(onApplicationThread(), "runOffThread", "awaited outside the GUI thread");
    state->waiter = handle;
    beginHandOver();
    try {
      queue->post([owned = std::move(*job)] { owned->run(); });
    } catch (...) {
      endHandOver();
      throw;
    }
  }
  T await_resume() { return state->take(); }
};

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> handOver(bool offThread, F work, WorkerQueue& queue) {
  using T = std::invoke_result_t<F&>;
  if (!offThread || handOverRunsInline()) {
    if constexpr (std::is_void_v<T>) {
      work();
      co_return;
    } else {
      co_return work();
    }
  }
  auto state = std::make_shared<HandOverState<T>>();
  auto job = std::make_shared<HandOverJob<T, F>>(state, std::move(work));
  HandOverAwaiter<T, F> awaiter{state.get(), &job, &queue};
  if constexpr (std::is_void_v<T>) {
    co_await awaiter;
  } else {
    co_return co_await awaiter;
  }
}

template <typename T, typename Pred>
void releaseStep(std::shared_ptr<T> value, Pred isSoleHolder, int turnsLeft, WorkerQueue* queue) {
  if (isSoleHolder(std::as_const(*value))) {
    queue->post([value = std::move(value)] {});  // the last reference dies with the job, on the worker
    return;
  }
  if (turnsLeft <= 0) return;
  QTimer::singleShot(0, [value = std::move(value), isSoleHolder = std::move(isSoleHolder), turnsLeft, queue]() mutable {
    releaseStep(std::move(value), std::move(isSoleHolder), turnsLeft - 1, queue);
  });
}

}  // namespace detail

template <typename T, typename Pred>
void releaseOffThreadWhenUnshared(T value, Pred isSoleHolder, int turns, WorkerQueue& queue) {
  if (detail::handOverRunsInline()) return;
  detail::releaseStep(std::make_shared<T>(std::move(value)), std::move(isSoleHolder), turns, &queue);
}

template <typename T>
void releaseOffThread(T value, WorkerQueue& queue) {
  if (detail::handOverRunsInline()) return;
  auto held = std::make_shared<T>(std::move(value));
  queue.post([held = std::move(held)] {});  // the last reference dies with the job, on the worker
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> runOffThread(F work, WorkerQueue& queue) {
  return detail::handOver(true, std::move(work), queue);
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> runOffThreadIf(bool offThread, F work, WorkerQueue& queue) {
  return detail::handOver(offThread, std::move(work), queue);
}

}  // namespace platform
