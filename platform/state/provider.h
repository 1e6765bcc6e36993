#pragma once

// Provider kinds. Each is declared once as a named global constant, for example
//   inline const platform::Provider<LocalCacheStore*> localCacheStoreProvider{
//       "localCacheStoreProvider", [](platform::Ref&) { return &LocalCacheStore::instance(); }};
// Builders run with the container's Ref; a coroutine builder takes `Ref&` and captures nothing
// by reference (its frame outlives the call).

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/state/async_value.h"
#include "platform/state/detail/provider_node.h"
#include "platform/state/notifier.h"
#include "platform/state/provider_base.h"
#include "platform/state/ref.h"

namespace platform {

namespace detail {

// A provider whose node of type `Concrete` is made from `Make`: a builder, or a notifier
// factory. A container's override is a replacement `Make`.
template <typename Node, typename Concrete, typename Make>
class ProviderOf : public ProviderBase {
 public:
  using NodeType = Node;
  using Override = Make;

  ProviderOf(QString name, Make make) : ProviderBase(std::move(name)), make_(std::move(make)) {}

 protected:
  std::unique_ptr<NodeBase> createNode(ContainerCore& core, const std::shared_ptr<void>& override) const override {
    const Make& make = override ? *std::static_pointer_cast<Make>(override) : make_;
    return std::make_unique<Concrete>(core, *this, make);
  }

 private:
  Make make_;
};

}  // namespace detail

// A plain computed value: built on first read, kept, built again when something it watched
// changed or it was invalidated. A builder that throws makes the provider's error: reading it
// rethrows.
template <typename T>
class Provider final
    : public detail::ProviderOf<detail::ValueNode<T>, detail::ProviderNode<T>, std::function<T(Ref&)>> {
 public:
  using State = T;
  using ValueType = T;
  using Builder = std::function<T(Ref&)>;

  Provider(QString name, Builder builder)
      : detail::ProviderOf<detail::ValueNode<T>, detail::ProviderNode<T>, Builder>(std::move(name),
                                                                                   std::move(builder)) {}
};

// An asynchronous value computed by a coroutine; its state is an AsyncValue<T>.
template <typename T>
class FutureProvider final
    : public detail::ProviderOf<detail::AsyncNode<T>, detail::FutureNode<T>, std::function<QCoro::Task<T>(Ref&)>> {
 public:
  using State = AsyncValue<T>;
  using ValueType = T;
  using Builder = std::function<QCoro::Task<T>(Ref&)>;

  FutureProvider(QString name, Builder builder)
      : detail::ProviderOf<detail::AsyncNode<T>, detail::FutureNode<T>, Builder>(std::move(name), std::move(builder)) {}
};

// A synchronous notifier N (derived from Notifier<T>), made once per container by the factory.
template <typename N, typename T>
class NotifierProvider : public detail::ProviderOf<detail::NotifierNode<N, T>, detail::NotifierNode<N, T>,
                                                   std::function<std::unique_ptr<N>()>> {
  static_assert(std::is_base_of_v<Notifier<T>, N>, "N must derive from Notifier<T>");

 public:
  using State = T;
  using ValueType = T;
  using NotifierType = N;
  using Factory = std::function<std::unique_ptr<N>()>;

  explicit NotifierProvider(
      QString name, Factory factory = [] { return std::make_unique<N>(); })
      : detail::ProviderOf<detail::NotifierNode<N, T>, detail::NotifierNode<N, T>, Factory>(std::move(name),
                                                                                            std::move(factory)) {}
};

// An asynchronous notifier N (derived from AsyncNotifier<T>), made once per container.
template <typename N, typename T>
class AsyncNotifierProvider final
    : public detail::ProviderOf<detail::AsyncNotifierNode<N, T>, detail::AsyncNotifierNode<N, T>,
                                std::function<std::unique_ptr<N>()>> {
  static_assert(std::is_base_of_v<AsyncNotifier<T>, N>, "N must derive from AsyncNotifier<T>");

 public:
  using State = AsyncValue<T>;
  using ValueType = T;
  using NotifierType = N;
  using Factory = std::function<std::unique_ptr<N>()>;

  explicit AsyncNotifierProvider(
      QString name, Factory factory = [] { return std::make_unique<N>(); })
      : detail::ProviderOf<detail::AsyncNotifierNode<N, T>, detail::AsyncNotifierNode<N, T>, Factory>(
            std::move(name), std::move(factory)) {}
};

// A value set from outside: container.notifier(p).setState(v) or .update(fn); invalidating it
// goes back to the initial value.
template <typename T>
class StateProvider final : public NotifierProvider<StateController<T>, T> {
 public:
  StateProvider(QString name, std::function<T(Ref&)> initial)
      : NotifierProvider<StateController<T>, T>(
            std::move(name), [initial = std::move(initial)] { return std::make_unique<StateController<T>>(initial); }) {
  }
};

// Future providers keyed by a value: equal keys (operator==) give the same provider, so the
// same entry in every container. Members are made on first use and kept for the process.
template <typename T, typename Key>
requires std::equality_comparable<Key>
class FutureProviderFamily final {
 public:
  using Builder = std::function<QCoro::Task<T>(Ref&, Key)>;

  FutureProviderFamily(QString name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}
  FutureProviderFamily(const FutureProviderFamily&) = delete;
  FutureProviderFamily& operator=(const FutureProviderFamily&) = delete;

  const QString& name() const { return name_; }

  const FutureProvider<T>& operator()(const Key& key) const {
    // A linear search: a family holds the few keys a session shows.
    for (const auto& member : members_) {
      if (member.first == key) {
        return *member.second;
      }
    }
    auto provider =
        std::make_unique<FutureProvider<T>>(name_ + QLatin1Char('#') + QString::number(members_.size()),
                                            [builder = builder_, key](Ref& ref) { return builder(ref, key); });
    members_.emplace_back(key, std::move(provider));
    return *members_.back().second;
  }

 private:
  QString name_;
  Builder builder_;
  mutable std::vector<std::pair<Key, std::unique_ptr<FutureProvider<T>>>> members_;
};

}  // namespace platform
