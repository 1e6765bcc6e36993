/*
 * Turns application lifecycle events into refreshes whose extent grows with the time spent in the
 * background. Going inactive or paused stores a time; a resume compares it with the clock, picks a
 * plan and runs it unless a guard stops it. Progress and failure are published through one status
 * value, whose in-flight flag and last attempt time also serve as the guards.
 */
#include "providers/app_lifecycle_refresh_notifier.h"

#include <QLoggingCategory>

#include <exception>
#include <vector>

#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/async/when_all.h"
#include "platform/state/async_value.h"

namespace brisvale {

Q_LOGGING_CATEGORY(lcLifecycle, "brisvale.providers.lifecycle_refresh", QtWarningMsg)

AppLifecycleRefreshStatus AppLifecycleRefreshStatus::copyWith(const Changes& c) const {
  AppLifecycleRefreshStatus next = *this;
  if (c.lastBackgroundAt) next.lastBackgroundAt = c.lastBackgroundAt;
  if (c.lastRefreshAttemptAt) next.lastRefreshAttemptAt = c.lastRefreshAttemptAt;
  if (c.lastError) next.lastError = c.lastError;
  if (c.refreshInFlight) next.refreshInFlight = *c.refreshInFlight;
  // Applied last, so it wins over a lastError given in the same change; an absent field means
  // "keep" and could not express removal.
  if (c.clearLastError) next.lastError.reset();
  return next;
}

AppLifecycleRefreshPlan resolveLifecycleRefreshPlan(std::chrono::microseconds timeAway) {
  const auto us = timeAway.count();
  // The bounds are exclusive: 29.9 s gives an empty plan, exactly 30 s the reconcile alone, and
  // exactly 300 s all five operations.
  if (us < 30'000'000) return {};
  if (us < 120'000'000) return {true, false, false, false, false};
  if (us < 300'000'000) return {true, true, true, false, false};
  return {true, true, true, true, true};
}

AppLifecycleRefreshNotifier::AppLifecycleRefreshNotifier(AppLifecycleRefreshSeams targets,
                                                         std::function<platform::UtcTime()> clock)
    : targets_(std::move(targets)), clock_(std::move(clock)) {}

void AppLifecycleRefreshNotifier::publish(AppLifecycleRefreshStatus status) {
  // Stored before the hook runs, so a hook that calls status() sees the new value.
  status_ = std::move(status);
  if (onChanged_) onChanged_(status_);
}

void AppLifecycleRefreshNotifier::onAppLifecycleStateChanged(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
      _markBackground();
      break;
    case AppLifecycleState::resumed:
      platform::spawn(_onResumed(), QStringLiteral("lifecycle refresh"));
      break;
    case AppLifecycleState::detached:
    case AppLifecycleState::hidden:
      break;
  }
}

void AppLifecycleRefreshNotifier::_markBackground() {
  const platform::UtcTime now = _now();
  backgroundAt_ = now;
  AppLifecycleRefreshStatus::Changes changes;
  changes.lastBackgroundAt = now;
  publish(status_.copyWith(changes));
}

QCoro::Task<void> AppLifecycleRefreshNotifier::_onResumed() {
  // A resume during a running plan is dropped, not queued.
  if (status_.refreshInFlight) co_return;
  // Counted from the start of the last attempt: a resume 29 s after it is ignored, one at exactly
  // 30 s passes.
  if (status_.lastRefreshAttemptAt && _now() - *status_.lastRefreshAttemptAt < kAttemptGuard) co_return;
  const std::optional<platform::UtcTime> background = backgroundAt_ ? backgroundAt_ : status_.lastBackgroundAt;
  if (!background) co_return;
  const AppLifecycleRefreshPlan plan =
      resolveLifecycleRefreshPlan(std::chrono::duration_cast<std::chrono::microseconds>(_now() - *background));
  // Leaves before an attempt is recorded, so a short absence does not use up the 30 s guard.
  if (!plan.any()) co_return;

  AppLifecycleRefreshStatus::Changes start;
  start.refreshInFlight = true;
  start.lastRefreshAttemptAt = _now();
  start.clearLastError = true;
  // Published before the wait, so that a second resume arriving meanwhile finds refreshInFlight
  // set.
  publish(status_.copyWith(start));

  const auto alive = lifetime_.token();
  const std::exception_ptr failure = co_await platform::attempt(_executePlan(plan));
  // Without this check a notifier destroyed during the plan would have its members used below.
  if (!alive) co_return;

  if (failure) {
    AppLifecycleRefreshStatus::Changes failed;
    failed.lastError = platform::describeError(failure);
    qCInfo(lcLifecycle) << "refresh plan failed:" << *failed.lastError;
    publish(status_.copyWith(failed));
  }
  // Runs after success and failure alike, or later resumes would stay blocked; lastError is not
  // given here and so survives.
  AppLifecycleRefreshStatus::Changes done;
  done.refreshInFlight = false;
  publish(status_.copyWith(done));
}

QCoro::Task<void> AppLifecycleRefreshNotifier::_executePlan(AppLifecycleRefreshPlan plan) {
  const auto alive = lifetime_.token();
  // Finishes before the refreshes start; if it throws, none of them is started.
  if (plan.reconcileVpn && targets_.reconcileVpn) co_await targets_.reconcileVpn();
  if (!alive) co_return;
  std::vector<QCoro::Task<void>> refreshes;
  auto start = [&refreshes](bool on, const std::function<QCoro::Task<void>()>& refresh) {
    if (on && refresh) refreshes.push_back(refresh());
  };
  start(plan.refreshNodes, targets_.refreshNodes);
  start(plan.refreshMembership, targets_.refreshMembership);
  start(plan.refreshCurrentUser, targets_.refreshCurrentUser);
  start(plan.refreshAccountProfile, targets_.refreshAccountProfile);
  // The refreshes were all started above and overlap; at 30 s to under 120 s away the list is
  // empty and there is nothing to wait for.
  if (!refreshes.empty()) co_await platform::whenAll(std::move(refreshes));
}

}  // namespace brisvale
