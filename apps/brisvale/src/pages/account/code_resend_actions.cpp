/*
 * Holds back repeated code requests with a countdown and runs a new request once it has ended.
 * view() derives the button from cooldown_ and resending_, and changed() tells the screen to read
 * it again. The object may be gone after the wait in resend(), so shown() is asked there before
 * any member is touched.
 */
#include "pages/account/code_resend_actions.h"

#include "pages/account/email_code_rules.h"
#include "platform/async/live_task.h"

namespace brisvale {

CodeResendActions::CodeResendActions(Seams seams, int retryAfterSeconds, platform::Scheduler& scheduler)
    : seams_(std::move(seams)), cooldown_([this](int) { changed(); }, scheduler) {
  cooldown_.start(resendCooldownSeconds(retryAfterSeconds));
}

void CodeResendActions::changed() {
  if (seams_.changed) seams_.changed();
}

CodeResendActions::View CodeResendActions::view() const {
  return View{resendLabel(cooldown_.remaining()), !resending_ && cooldown_.remaining() == 0, resending_};
}

QCoro::Task<void> CodeResendActions::resend() {
  if (resending_ || cooldown_.remaining() >= 1) co_return;
  const Seams seams = seams_;  // a copy: the screen may go during the wait
  const std::function<bool()> shown = seams.watchShown();
  // Set before the wait, so a second tap during the request ends at the check above.
  resending_ = true;
  seams.setError(std::nullopt);
  changed();
  platform::Attempt<std::optional<qint64>> requested = co_await platform::attempt([&] { return seams.request(); });
  const std::optional<qint64> retryAfter = requested.value ? *requested.value : std::nullopt;
  const std::exception_ptr failure = requested.error;

  if (!shown()) co_return;
  if (!failure) {
    cooldown_.start(resendCooldownSeconds(retryAfter));
    seams.showSnackBar(seams.sentText);
  } else {
    seams.setError(seams.errorText(failure));
    // Without such seconds the cool-down stays at 0, and the button is free again at once.
    if (const std::optional<int> seconds = refusedResendCooldown(failure)) cooldown_.start(*seconds);
  }
  resending_ = false;
  changed();
}

}  // namespace brisvale
