#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

#include "pages/account/resend_cooldown.h"

namespace brisvale {

// The resend button of the two code screens (registration and password reset): the cool-down
// it starts with, and the resend flow:
//   1. nothing while resending or while the cool-down runs;
//   2. resending, and the form's error text cleared;
//   3. the code request for the screen's address;
//   4. while the screen is still shown: on success the cool-down again (the answer's
//      retry-after when 1 or more, else 60) and the screen's snack bar; on failure the error
//      text in the form's error box, and a refusal's retry-after above 0 restarts the
//      cool-down from it; resending cleared.
// The busy flag of the form does not disable it.
class CodeResendActions final {
 public:
  struct Seams {
    // The code request; its answer's retry-after seconds (none when it sent none).
    std::function<QCoro::Task<std::optional<qint64>>()> request;
    std::function<QString(std::exception_ptr)> errorText;
    QString sentText;  // the success snack bar
    std::function<void(QString)> showSnackBar;
    // The form's error box (none: cleared).
    std::function<void(std::optional<QString>)> setError;
    std::function<std::function<bool()>()> watchShown;
    // After every change of resending or the cool-down.
    std::function<void()> changed;
  };

  struct View {
    QString label;
    bool enabled = false;
    bool spinner = false;  // the small progress indicator in place of the label
    bool operator==(const View&) const = default;
  };

  CodeResendActions(Seams seams, int retryAfterSeconds,
                    platform::Scheduler& scheduler = platform::Scheduler::instance());

  bool isResending() const { return resending_; }
  int remaining() const { return cooldown_.remaining(); }
  View view() const;

  QCoro::Task<void> resend();

 private:
  void changed();

  Seams seams_;
  bool resending_ = false;
  ResendCooldown cooldown_;
};

}  // namespace brisvale
