/*
 * Ties application lifecycle changes to the silent refresh of VPN and account state held in a
 * container. A change enters through forwardAppLifecycleState, reaches the status notifier and is
 * handed to the refresh object that build() created. That object reports progress through its
 * callback, which publishes each status as the provider's state. build() has to run before a
 * change is forwarded.
 */
#include "controllers/app_lifecycle_refresh_provider.h"

#include <QLoggingCategory>

#include "controllers/vpn_connection_controller.h"
#include "platform/async/scheduler.h"
#include "platform/state/provider_container.h"
#include "platform/state/provider_error.h"
#include "providers/account_notifiers.h"
#include "providers/nodes_load_provider.h"

namespace brisvale {

// Warning is the default threshold, so the debug trace of each change stays silent until logging
// rules enable it.
Q_LOGGING_CATEGORY(lcLifecycleProvider, "brisvale.controllers.lifecycle_refresh", QtWarningMsg)

const platform::Provider<LifecycleClock> lifecycleClockProvider{
    "lifecycleClockProvider",
    [](platform::Ref&) -> LifecycleClock { return [] { return platform::Scheduler::instance().now(); }; }};

AppLifecycleRefreshSeamsFactory containerLifecycleRefreshSeams() {
  // The factory keeps references to these providers, which works because they are namespace-scope
  // objects rather than locals.
  return lifecycleRefreshSeamsOver(vpnConnectionControllerProvider, nodesLoadProvider, membershipInfoProvider,
                                   currentUserProvider, accountProfileProvider);
}

AppLifecycleRefreshStatusNotifier::AppLifecycleRefreshStatusNotifier(AppLifecycleRefreshSeamsFactory targets)
    : targetsFactory_(std::move(targets)) {}

AppLifecycleRefreshStatusNotifier::~AppLifecycleRefreshStatusNotifier() = default;

AppLifecycleRefreshStatus AppLifecycleRefreshStatusNotifier::build() {
  // A rebuild keeps the existing refresh object and returns its current status, so progress is not
  // reset. An empty factory yields default targets. The clock provider is read at each call, not
  // once here.
  if (!refresh_) {
    platform::Ref& r = ref();
    refresh_ =
        std::make_unique<AppLifecycleRefreshNotifier>(targetsFactory_ ? targetsFactory_(r) : AppLifecycleRefreshSeams{},
                                                      [&r] { return r.read(lifecycleClockProvider)(); });
    refresh_->setOnChanged([this](const AppLifecycleRefreshStatus& status) { setState(status); });
  }
  return refresh_->status();
}

AppLifecycleRefreshNotifier& AppLifecycleRefreshStatusNotifier::refresh() {
  if (!refresh_) throw platform::ProviderError("the lifecycle refresh was used before its container built it");
  return *refresh_;
}

void AppLifecycleRefreshStatusNotifier::onAppLifecycleStateChanged(AppLifecycleState state) {
  refresh().onAppLifecycleStateChanged(state);
}

const platform::NotifierProvider<AppLifecycleRefreshStatusNotifier, AppLifecycleRefreshStatus>
    appLifecycleRefreshProvider{"appLifecycleRefreshProvider"};

void forwardAppLifecycleState(platform::ProviderContainer& container, AppLifecycleState state) {
  qCDebug(lcLifecycleProvider).noquote() << "lifecycle:" << platform::nameOf(state);
  container.notifier(appLifecycleRefreshProvider).onAppLifecycleStateChanged(state);
}

}  // namespace brisvale
