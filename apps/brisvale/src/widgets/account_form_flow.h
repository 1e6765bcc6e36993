#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

#include "platform/async/lifetime.h"

namespace brisvale {

// The state every account form shares (sign-in, registration and its verification, password
// reset and its confirmation): busy while its request runs, and the error text of the last
// failure (none at start).
struct AccountFormState {
  bool busy = false;
  std::optional<QString> errorText;
  bool operator==(const AccountFormState&) const = default;
};

// What an account form's widgets show in a state (Enter while busy is ignored by the flow).
struct AccountFormView {
  bool mainButtonShown = true;          // else an indeterminate progress bar stands in its place
  bool linksEnabled = true;             // links and secondary buttons
  std::optional<QString> errorBoxText;  // none: no error box
  bool operator==(const AccountFormView&) const = default;
};
AccountFormView accountFormView(const AccountFormState& state);

// One submission of an account form, as its screen builds it from the fields' current texts.
struct AccountFormSubmission {
  // The request; what it throws becomes the error text.
  std::function<QCoro::Task<void>()> request;
  // After a successful request, while the form is still shown and still busy: close the screen,
  // or push the next step and wait until it is gone. May be empty; what it throws is logged.
  std::function<QCoro::Task<void>()> onSuccess;
  // The text of what the request threw, in the screen's words.
  std::function<QString(std::exception_ptr)> errorText;
};

// The submit flow of every account form, without widgets (the screens' actions layer):
//   1. ignored while busy (Enter, a second click, a queued retry start nothing);
//   2. the validators run (Seams::validate); when one fails nothing else happens;
//   3. in one state change: busy, and the error text cleared;
//   4. the request;
//   5. after it, nothing more when the form is gone or no longer shown; on success the
//      success step (still busy), on failure the error text;
//   6. busy cleared, if the form is still shown.
// Nothing is retried by itself; the error box's retry submits again with the current texts.
class AccountFormFlow final {
 public:
  struct Seams {
    std::function<bool()> validate;  // none: always passes
    // Called as a submission starts, before its first wait: the test of whether the form is
    // still shown after a wait (a ShownGuard taken then). None: always shown.
    std::function<std::function<bool()>()> watchShown;
    std::function<void(const AccountFormState&)> show;  // after every state change
  };

  explicit AccountFormFlow(Seams seams);
  AccountFormFlow(const AccountFormFlow&) = delete;
  AccountFormFlow& operator=(const AccountFormFlow&) = delete;

  const AccountFormState& state() const { return state_; }
  bool isBusy() const { return state_.busy; }

  // The flow above. May outlive the flow object: it then stops at the next step.
  QCoro::Task<void> submit(AccountFormSubmission submission);
  // The error text of another activity of the screen (a resent code), in the same box; none
  // clears it. The busy flag stays as it is.
  void setErrorText(std::optional<QString> text);

 private:
  void setState(AccountFormState state);

  Seams seams_;
  AccountFormState state_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
