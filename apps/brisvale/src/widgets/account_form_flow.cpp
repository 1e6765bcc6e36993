/*
 * Runs one submission at a time as a coroutine: validate, go busy, await the request, then either
 * publish the error text or await the success step and clear busy. State changes go through
 * setState, which stores the new state before showing it.
 */
#include "widgets/account_form_flow.h"

#include <QLoggingCategory>

#include <utility>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"

Q_LOGGING_CATEGORY(lcAccountForm, "brisvale.widgets.account_form", QtWarningMsg)

namespace brisvale {

AccountFormView accountFormView(const AccountFormState& state) {
  AccountFormView view;
  view.mainButtonShown = !state.busy;
  view.linksEnabled = !state.busy;
  view.errorBoxText = state.errorText;
  return view;
}

AccountFormFlow::AccountFormFlow(Seams seams) : seams_(std::move(seams)) {}

void AccountFormFlow::setState(AccountFormState state) {
  state_ = std::move(state);
  if (seams_.show) {
    seams_.show(state_);
  }
}

void AccountFormFlow::setErrorText(std::optional<QString> text) {
  // Starts from a copy of the current state, so a text set during a request leaves busy on.
  AccountFormState next = state_;
  next.errorText = std::move(text);
  setState(std::move(next));
}

QCoro::Task<void> AccountFormFlow::submit(AccountFormSubmission submission) {
  if (state_.busy) {
    co_return;
  }
  if (seams_.validate && !seams_.validate()) {
    co_return;
  }
  // Token and shown test are locals of the coroutine, so they can be consulted after a wait even
  // if the flow object is gone.
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> stillShown = seams_.watchShown ? seams_.watchShown() : std::function<bool()>();
  const auto shown = [&stillShown] { return !stillShown || stillShown(); };
  setState(AccountFormState{true, std::nullopt});

  std::exception_ptr failure;
  if (submission.request) {
    failure = co_await platform::attempt([&] { return submission.request(); });
  }
  // Must come before any use of members: state_ may no longer exist. A form merely hidden also
  // stops here, with busy still set.
  if (!alive || !shown()) {
    co_return;
  }

  // Read after the wait, not before, so an error text set meanwhile survives a successful request.
  AccountFormState done = state_;
  done.busy = false;
  if (failure) {
    done.errorText = submission.errorText ? submission.errorText(failure) : QString();
    setState(std::move(done));
    co_return;
  }
  if (submission.onSuccess) {
    const platform::StepError stepFailure = co_await platform::attempt([&] { return submission.onSuccess(); });
    if (stepFailure) {
      // A throwing success step is only logged; the flow goes on and clears busy without an error
      // text.
      platform::handleError(
          stepFailure,
          [](const std::exception& error) {
            qCWarning(lcAccountForm) << "the step after a successful request failed:" << error.what();
          },
          [] { qCWarning(lcAccountForm) << "the step after a successful request failed"; });
    }

    if (!alive || !shown()) {
      co_return;
    }
    // Copied afresh because the success step was another wait in which setErrorText may have run.
    done = state_;
    done.busy = false;
  }
  setState(std::move(done));
}

}  // namespace brisvale
