#pragma once

#include <qcoro/qcorotask.h>

#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/handle_error.h"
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
  explicit operator bool() const { return static_cast<bool>(error); }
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

// Awaits `task` and captures whatever it threw, for code with no owner token to check.
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
  Attempt<T> outcome;
  try {
    outcome.value.emplace(co_await task);
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

QCoro::Task<StepError> attempt(QCoro::Task<void> task);

namespace detail {

template <typename T>
QCoro::Task<Attempt<T>> failedAttempt(std::exception_ptr error) {
  Attempt<T> outcome;
  outcome.error = std::move(error);
  co_return outcome;
}

QCoro::Task<StepError> failedStep(std::exception_ptr error);

}  // namespace detail

// Calls `start` for the task and awaits it; what `start` itself throws (an empty function, a
// failure before the task exists) is captured like the task's error.
//
//     const auto order = co_await platform::attempt([&] { return calls.getOrder(orderId); });
template <typename Start>
requires std::invocable<Start&>
auto attempt(Start start) -> decltype(attempt(start())) {
  using Value = typename std::invoke_result_t<Start&>::value_type;
  try {
    return attempt(start());
  } catch (...) {
    if constexpr (std::is_void_v<Value>) {
      return detail::failedStep(std::current_exception());
    } else {
      return detail::failedAttempt<Value>(std::current_exception());
    }
  }
}

// An entry point's run: awaits it and gives its value, or nothing when the run ended because its
// owner went away (OwnerGone); every other error passes.
//
//     co_await platform::unlessOwnerGone(_connectLocked(std::move(node)));
template <typename T>
QCoro::Task<std::optional<T>> unlessOwnerGone(QCoro::Task<T> run) {
  Attempt<T> outcome = co_await attempt(std::move(run));
  if (outcome.error) handleError(outcome.error, [](const OwnerGone&) {});
  std::optional<T> value = std::move(outcome.value);
  co_return value;
}

// Whether the run ended normally (false: its owner went away during it).
QCoro::Task<bool> unlessOwnerGone(QCoro::Task<void> run);

}  // namespace platform
