#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "models/app_lifecycle_state.h"
#include "platform/async/lifetime.h"
#include "platform/async/scheduler.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The lifecycle refresh's state; immutable.
struct AppLifecycleRefreshStatus final {
  std::optional<platform::UtcTime> lastBackgroundAt;
  std::optional<platform::UtcTime> lastRefreshAttemptAt;
  std::optional<QString> lastError;
  bool refreshInFlight = false;

  struct Changes {
    std::optional<platform::UtcTime> lastBackgroundAt;
    std::optional<platform::UtcTime> lastRefreshAttemptAt;
    std::optional<QString> lastError;
    std::optional<bool> refreshInFlight;
    bool clearLastError = false;
  };
  // A field not given keeps its value; clearLastError removes lastError whatever is given.
  AppLifecycleRefreshStatus copyWith(const Changes& changes) const;

  bool operator==(const AppLifecycleRefreshStatus&) const = default;
};

// What a return to the foreground reloads.
struct AppLifecycleRefreshPlan final {
  bool reconcileVpn = false;
  bool refreshNodes = false;
  bool refreshMembership = false;
  bool refreshCurrentUser = false;
  bool refreshAccountProfile = false;

  bool any() const {
    return reconcileVpn || refreshNodes || refreshMembership || refreshCurrentUser || refreshAccountProfile;
  }
  bool operator==(const AppLifecycleRefreshPlan&) const = default;
};

// The plan for a time away: under 30 s nothing; under 120 s the connection controller's
// reconcile; under 300 s also the node list and the membership; from 300 s everything.
AppLifecycleRefreshPlan resolveLifecycleRefreshPlan(std::chrono::microseconds timeAway);

// The operations a plan runs. An empty one counts as done at once. Each refresh revalidates
// only what is already loaded and completes when it has.
struct AppLifecycleRefreshSeams {
  std::function<QCoro::Task<void>()> reconcileVpn;
  std::function<QCoro::Task<void>()> refreshNodes;
  std::function<QCoro::Task<void>()> refreshMembership;
  std::function<QCoro::Task<void>()> refreshCurrentUser;
  std::function<QCoro::Task<void>()> refreshAccountProfile;
};

// Remembers when the application went to the background and, on its return, refreshes by the
// time away: one plan at a time and at most one attempt per 30 s. GUI thread only.
class AppLifecycleRefreshNotifier final {
 public:
  static constexpr std::chrono::microseconds kAttemptGuard{30'000'000};

  // clock: read for every time (the scheduler's now in tests). targets are copied.
  AppLifecycleRefreshNotifier(AppLifecycleRefreshSeams targets, std::function<platform::UtcTime()> clock);
  AppLifecycleRefreshNotifier(const AppLifecycleRefreshNotifier&) = delete;
  AppLifecycleRefreshNotifier& operator=(const AppLifecycleRefreshNotifier&) = delete;

  // Returns at once; a resume starts its handling without waiting for it.
  void onAppLifecycleStateChanged(AppLifecycleState state);

  const AppLifecycleRefreshStatus& status() const { return status_; }
  // Called after every published change.
  void setOnChanged(std::function<void(const AppLifecycleRefreshStatus&)> hook) { onChanged_ = std::move(hook); }

 private:
  // The resume handling; never fails (a failing plan leaves its text in lastError).
  QCoro::Task<void> _onResumed();
  void _markBackground();
  QCoro::Task<void> _executePlan(AppLifecycleRefreshPlan plan);
  void publish(AppLifecycleRefreshStatus status);
  platform::UtcTime _now() const { return clock_(); }

  AppLifecycleRefreshSeams targets_;
  std::function<platform::UtcTime()> clock_;
  AppLifecycleRefreshStatus status_;
  std::optional<platform::UtcTime> backgroundAt_;
  std::function<void(const AppLifecycleRefreshStatus&)> onChanged_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
