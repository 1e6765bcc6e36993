#pragma once

#include <QCoroTask>

#include "platform/async/lifetime.h"

#include <functional>
#include <memory>
#include <utility>

#include "platform/state/detail/provider_node.h"

namespace platform {

// What a provider's builder or a notifier sees of its container. Each provider has one Ref per
// container, valid as long as the container.
//
// `watch` inside a build records a dependency: the provider rebuilds when the watched value
// changes. Make every watch before the build's first co_await; a watch outside a build acts as
// `read`.
class Ref final {
 public:
  Ref(detail::ContainerCore& core, detail::NodeBase& self) : core_(core), self_(self) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // The current state, recording a dependency on its value.
  template <typename P>
  typename P::State watch(const P& provider) {
    auto& target = core_.current(provider);
    self_.addDependency(target, false);
    return target.state();
  }

  // The current state, without a dependency.
  template <typename P>
  typename P::State read(const P& provider) {
    return core_.current(provider).state();
  }

  // The notifier of a notifier provider, created and built first when needed.
  template <typename P>
  typename P::NotifierType& notifier(const P& provider) {
    return core_.current(provider).notifier();
  }

  // The notifier when the provider has been created already; null otherwise (nothing is built).
  template <typename P>
  typename P::NotifierType* existingNotifier(const P& provider) {
    return core_.existingNotifier(provider);
  }

  // Awaits the value of an asynchronous provider's current build and keeps a dependency on it:
  // this provider rebuilds when that one starts a new build or has its state set, not when the
  // awaited build completes. Fails with the provider's error.
  template <typename P>
  QCoro::Task<typename P::ValueType> watchFuture(const P& provider) {
    auto& target = core_.current(provider);
    self_.addDependency(target, true);
    return detail::awaitValue<typename P::ValueType>(core_.weak(), &target);
  }

  // Awaits the value of an asynchronous provider's current build, without a dependency.
  template <typename P>
  QCoro::Task<typename P::ValueType> readFuture(const P& provider) {
    return detail::awaitValue<typename P::ValueType>(core_.weak(), &core_.current(provider));
  }

  // Calls `callback(previous, next)` on each later change of the provider's state (not for the
  // state it has now). Made during a build, the subscription ends when this provider rebuilds;
  // made elsewhere, it lasts as long as the container.
  template <typename P, typename F>
  void listen(const P& provider, F&& callback) {
    const auto [node, id] = core_.addListener(provider, std::forward<F>(callback));
    if (self_.isBuilding()) {
      self_.onDispose([node = node, id = id] { node->removeListener(id); });
    }
  }

  // Marks the provider for one rebuild (nothing when it was never created).
  void invalidate(const ProviderBase& provider) {
    if (auto* node = core_.find(provider)) {
      node->markDirty();
    }
  }
  void invalidateSelf() { self_.markDirty(); }

  // Invalidates the provider and reads it at once (a rebuilt, or rebuilding, state).
  template <typename P>
  typename P::State refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }

  // Runs before the next rebuild of this provider, or when the container is destroyed.
  void onDispose(std::function<void()> hook) { self_.onDispose(std::move(hook)); }

  ProviderContainer& container() const { return core_.owner(); }

  // Dies with the container. Coroutines take it before their first co_await and check it after
  // each one before they touch their notifier again.
  LifetimeToken lifetime() const { return core_.lifetime(); }

 private:
  detail::ContainerCore& core_;
  detail::NodeBase& self_;
};

}  // namespace platform
