#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/state/provider_container.h"

namespace platform {

// What a widget watches. Make it a member of the widget, declared last, so its subscriptions
// end before anything else of the widget is destroyed: no callback runs after that, and nothing
// stays registered in the container. Callbacks update the widget in place (pages are built once).
//
//   class HomePage final : public QWidget {
//     ...
//     platform::ProviderWatcher watcher_;  // last member
//   };
//   watcher_.watch(vpnConnectionControllerProvider, [this](const VpnUiState& s) { showState(s); });
class ProviderWatcher final {
 public:
  using WatchId = std::uint64_t;

  explicit ProviderWatcher(ProviderContainer& container) : container_(container) {}
  ~ProviderWatcher() = default;
  Q_DISABLE_COPY_MOVE(ProviderWatcher)

  ProviderContainer& container() const { return container_; }

  // Calls `onValue(state)` now and on every later change.
  template <typename P, typename F>
  WatchId watch(const P& provider, F onValue) {
    auto shared = std::make_shared<F>(std::move(onValue));
    const WatchId id =
        keep(container_.listen(provider, [shared](const auto& /*previous*/, const auto& next) { (*shared)(next); }));
    (*shared)(container_.read(provider));
    return id;
  }

  // Calls `onChange(previous, next)` on every later change.
  template <typename P, typename F>
  WatchId listen(const P& provider, F onChange) {
    return keep(container_.listen(provider, std::move(onChange)));
  }

  // Ends one watch, e.g. before watching another member of a family.
  void unwatch(WatchId id);
  void clear() { subscriptions_.clear(); }
  int size() const { return static_cast<int>(subscriptions_.size()); }

 private:
  WatchId keep(ProviderSubscription subscription);

  ProviderContainer& container_;
  std::vector<std::pair<WatchId, ProviderSubscription>> subscriptions_;
  WatchId nextId_ = 1;
};

}  // namespace platform
