#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/lifetime.h"

namespace platform {

// Thrown into a run whose owner was destroyed while it waited (see live()). Not a
// std::exception, so handlers of ordinary errors let it pass; the run's entry point catches it
// and returns without touching the owner.
struct OwnerGone {};

bool isOwnerGone(const std::exception_ptr& error);
// Rethrows `error` when it holds an OwnerGone; does nothing otherwise.
void rethrowIfOwnerGone(const std::exception_ptr& error);

// Awaits `task`, then throws OwnerGone when `alive` died meanwhile; otherwise gives the task's
// value or error. Wrap every wait of a member coroutine whose object may go away:
//
//     const Status status = co_await platform::live(lifetime_.token(), backend_.query());
//
// A free coroutine: it touches nothing of the owner after the wait.
template <typename T>
QCoro::Task<T> live(LifetimeToken alive, QCoro::Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    co_await task;
    if (!alive) throw OwnerGone{};
  } else {
    T value = co_await task;
    if (!alive) throw OwnerGone{};
    co_return value;
  }
}

// What a wait whose error the caller handles itself ended with: its value, or what it threw.
template <typename T>
struct Attempt {
  std::optional<T> value;
  std::exception_ptr error;
};

// What a wait without a value threw, or null. (A QCoro::Task cannot carry a std::exception_ptr
// as its value: its promise keeps the value and the error in one variant.)
struct StepError {
  std::exception_ptr error;
  operator std::exception_ptr() const { return error; }  // NOLINT(google-explicit-constructor)
};

// Awaits `task` and captures its error instead of throwing it. The end of a run whose owner is
// gone still passes through: OwnerGone is thrown when `alive` died or the task threw it.
template <typename T>
QCoro::Task<Attempt<T>> attempt(LifetimeToken alive, QCoro::Task<T> task) {
  Attempt<T> outcome;
  try {
    outcome.value.emplace(co_await task);
  } catch (...) {
    outcome.error = std::current_exception();
  }
  if (!alive || isOwnerGone(outcome.error)) throw OwnerGone{};
  co_return outcome;
}

QCoro::Task<StepError> attempt(LifetimeToken alive, QCoro::Task<void> task);

}  // namespace platform
