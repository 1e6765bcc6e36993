#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "models/app_lifecycle_state.h"
#include "platform/core/utc_time.h"
#include "platform/state/notifier.h"
#include "platform/state/provider.h"
#include "providers/app_lifecycle_refresh_notifier.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The clock of the lifecycle refresh: the process scheduler's now, read at each call.
using LifecycleClock = std::function<platform::UtcTime()>;
extern const platform::Provider<LifecycleClock> lifecycleClockProvider;

// Binds the refresh targets to a container, on first build of the provider.
using AppLifecycleRefreshSeamsFactory = std::function<AppLifecycleRefreshSeams(platform::Ref& ref)>;

namespace detail {

inline QCoro::Task<void> lifecycleRefreshSkipped() { co_return; }

// refreshSilently() of the provider's notifier, only when the provider was already created:
// a lifecycle change never loads anything for the first time.
template <typename P>
std::function<QCoro::Task<void>()> silentRefreshIfCreated(platform::Ref& ref, const P& provider) {
  return [&ref, &provider]() -> QCoro::Task<void> {
    auto* notifier = ref.existingNotifier(provider);
    if (notifier == nullptr) return lifecycleRefreshSkipped();
    return notifier->refreshSilently();
  };
}

}  // namespace detail

// The targets over the given providers: the controller's reconcileWithPlatform (the controller
// is made if needed), and refreshSilently of the four data notifiers when they exist.
template <typename ControllerP, typename NodesP, typename MembershipP, typename UserP, typename ProfileP>
AppLifecycleRefreshSeamsFactory lifecycleRefreshSeamsOver(const ControllerP& controller, const NodesP& nodes,
                                                          const MembershipP& membership, const UserP& user,
                                                          const ProfileP& profile) {
  return [&controller, &nodes, &membership, &user, &profile](platform::Ref& ref) {
    AppLifecycleRefreshSeams targets;
    targets.reconcileVpn = [&ref, &controller] { return ref.notifier(controller).reconcileWithPlatform(); };
    targets.refreshNodes = detail::silentRefreshIfCreated(ref, nodes);
    targets.refreshMembership = detail::silentRefreshIfCreated(ref, membership);
    targets.refreshCurrentUser = detail::silentRefreshIfCreated(ref, user);
    targets.refreshAccountProfile = detail::silentRefreshIfCreated(ref, profile);
    return targets;
  };
}

// vpnConnectionControllerProvider, nodesLoadProvider, membershipInfoProvider,
// currentUserProvider and accountProfileProvider.
AppLifecycleRefreshSeamsFactory containerLifecycleRefreshSeams();

// The container's holder of the lifecycle refresh: its state is the refresh's status. The
// refresh is made at the first build, with its clock read through lifecycleClockProvider.
class AppLifecycleRefreshStatusNotifier final : public platform::Notifier<AppLifecycleRefreshStatus> {
 public:
  explicit AppLifecycleRefreshStatusNotifier(
      AppLifecycleRefreshSeamsFactory targets = containerLifecycleRefreshSeams());
  ~AppLifecycleRefreshStatusNotifier() override;
  Q_DISABLE_COPY_MOVE(AppLifecycleRefreshStatusNotifier)

  // Returns at once (AppLifecycleRefreshNotifier::onAppLifecycleStateChanged).
  void onAppLifecycleStateChanged(AppLifecycleState state);
  AppLifecycleRefreshNotifier& refresh();

 protected:
  AppLifecycleRefreshStatus build() override;

 private:
  AppLifecycleRefreshSeamsFactory targetsFactory_;
  std::unique_ptr<AppLifecycleRefreshNotifier> refresh_;
};

// Read only by the root view, to reach the notifier.
extern const platform::NotifierProvider<AppLifecycleRefreshStatusNotifier, AppLifecycleRefreshStatus>
    appLifecycleRefreshProvider;

// The root view's lifecycle hook: hands the change to the container's lifecycle refresh.
void forwardAppLifecycleState(platform::ProviderContainer& container, AppLifecycleState state);

}  // namespace brisvale
