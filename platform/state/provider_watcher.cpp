/*
 * Files each subscription under an increasing id; erasing an entry destroys its subscription,
 * which ends that watch. An unknown id erases nothing.
 */
#include "platform/state/provider_watcher.h"

#include <algorithm>

namespace platform {

void ProviderWatcher::unwatch(WatchId id) {
  std::erase_if(subscriptions_, [id](const auto& entry) { return entry.first == id; });
}

ProviderWatcher::WatchId ProviderWatcher::keep(ProviderSubscription subscription) {
  const WatchId id = nextId_++;
  subscriptions_.emplace_back(id, std::move(subscription));
  return id;
}

}  // namespace platform
