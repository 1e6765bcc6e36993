#pragma once

// The state container: owns every notifier and value it creates, for as long as it lives (one
// container for the process in production; tests make their own). Single-threaded: use it on
// the thread that made it.

#include <QCoroTask>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/state/async_value.h"
#include "platform/state/detail/provider_node.h"
#include "platform/state/notifier.h"
#include "platform/state/provider.h"
#include "platform/state/provider_error.h"
#include "platform/state/ref.h"

namespace platform {

// Ends a listen when closed or destroyed; safe to outlive its container.
class [[nodiscard]] ProviderSubscription final {
 public:
  ProviderSubscription() = default;
  ~ProviderSubscription() { close(); }
  ProviderSubscription(ProviderSubscription&& other) noexcept { *this = std::move(other); }
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;

  void close();
  bool isActive() const;

 private:
  friend class ProviderContainer;
  ProviderSubscription(std::weak_ptr<detail::ContainerCore> core, detail::NodeBase* node, std::uint64_t id)
      : core_(std::move(core)), node_(node), id_(id) {}

  std::weak_ptr<detail::ContainerCore> core_;
  detail::NodeBase* node_ = nullptr;
  std::uint64_t id_ = 0;
};

class ProviderContainer final {
 public:
  ProviderContainer();
  // Runs every dispose hook, then destroys the notifiers and values. Builds still pending then
  // never publish; a waiting `future()` never resumes.
  ~ProviderContainer();
  Q_DISABLE_COPY_MOVE(ProviderContainer)

  // The current state (T, or AsyncValue<T> for asynchronous kinds), creating the provider on
  // first use and running a pending rebuild first. A synchronous provider whose build threw
  // rethrows that error.
  template <typename P>
  typename P::State read(const P& provider) {
    return core_->current(provider).state();
  }

  template <typename P>
  typename P::NotifierType& notifier(const P& provider) {
    return core_->current(provider).notifier();
  }

  // The notifier when the provider exists already, else null; creates and builds nothing.
  template <typename P>
  typename P::NotifierType* existingNotifier(const P& provider) {
    return core_->existingNotifier(provider);
  }

  // Awaits the value of an asynchronous provider's current build (the newest one when a
  // rebuild supersedes it); fails with its error.
  template <typename P>
  QCoro::Task<typename P::ValueType> future(const P& provider) {
    return detail::awaitValue<typename P::ValueType>(core_->weak(), &core_->current(provider));
  }

  // `callback(const std::optional<State>& previous, const State& next)` on every later change
  // of the state (equal states are not delivered; previous is empty only after a synchronous
  // build error). Errors of synchronous providers are not delivered.
  template <typename P, typename F>
  ProviderSubscription listen(const P& provider, F&& callback) {
    const auto [node, id] = core_->addListener(provider, std::forward<F>(callback));
    return ProviderSubscription(core_->weak(), node, id);
  }

  // Marks for one rebuild: done on the next read, or on the next event-loop turn while anything
  // listens. Several invalidations and dependency changes before then give one rebuild.
  void invalidate(const ProviderBase& provider);

  // Invalidates and reads at once.
  template <typename P>
  typename P::State refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }

  // Before first use of the provider: its builder (plain and future providers) or notifier
  // factory is replaced in this container. Throws ProviderError once the provider exists.
  template <typename P>
  void overrideWith(const P& provider, typename P::Override replacement) {
    core_->setOverride(provider, std::make_shared<typename P::Override>(std::move(replacement)));
  }
  template <typename T>
  void overrideWithValue(const Provider<T>& provider, T value) {
    overrideWith(provider, [value = std::move(value)](Ref&) { return value; });
  }

  bool contains(const ProviderBase& provider) const;
  int listenerCount(const ProviderBase& provider) const;

  // Dies when the container is destroyed.
  LifetimeToken lifetime() const { return core_->lifetime(); }

 private:
  std::shared_ptr<detail::ContainerCore> core_;
};

}  // namespace platform
