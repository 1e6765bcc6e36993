/*
 * Turns a task's exception into a value the caller can test, while keeping OwnerGone apart so that
 * it still unwinds a run up to its entry point.
 */
#include "platform/async/live_task.h"

#include "platform/async/handle_error.h"

namespace platform {

bool isOwnerGone(const std::exception_ptr& error) {
  // The null test comes first because handleError() needs an actual exception to rethrow.
  return error && handleError(
                      error, [](const OwnerGone&) { return true; }, [] { return false; });
}

void rethrowIfOwnerGone(const std::exception_ptr& error) {
  if (isOwnerGone(error)) std::rethrow_exception(error);
}

QCoro::Task<StepError> attempt(LifetimeToken alive, QCoro::Task<void> task) {
  StepError outcome;
  try {
    co_await task;
  } catch (...) {
    outcome.error = std::current_exception();
  }
  // Checked after success too; a dead owner replaces whatever error was captured.
  if (!alive || isOwnerGone(outcome.error)) throw OwnerGone{};
  co_return outcome;
}

QCoro::Task<StepError> attempt(QCoro::Task<void> task) {
  StepError outcome;
  try {
    co_await task;
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

QCoro::Task<StepError> detail::failedStep(std::exception_ptr error) {
  StepError outcome;
  outcome.error = std::move(error);
  co_return outcome;
}

QCoro::Task<bool> unlessOwnerGone(QCoro::Task<void> run) {
  const StepError failed = co_await attempt(std::move(run));
  if (!failed) co_return true;
  // Swallows OwnerGone only: handleError() rethrows any other error, so false always means the
  // owner went away.
  handleError(failed, [](const OwnerGone&) {});
  co_return false;
}

}  // namespace platform
