#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/state/async_value.h"
#include "platform/state/detail/provider_node.h"
#include "platform/state/ref.h"

namespace platform {

namespace detail {
template <typename N, typename T>
class NotifierNode;
template <typename N, typename T>
class AsyncNotifierNode;

// What both notifier kinds hold: the node their container attached them to.
template <typename Node>
class NotifierBase {
 public:
  NotifierBase(const NotifierBase&) = delete;
  NotifierBase& operator=(const NotifierBase&) = delete;

 protected:
  NotifierBase() = default;
  ~NotifierBase() = default;

  Node* attached() const { return node_; }
  Node& node() const {
    if (node_ == nullptr) {
      throw ProviderError("a notifier was used before its container built it");
    }
    return *node_;
  }

 private:
  template <typename, typename>
  friend class NotifierNode;
  template <typename, typename>
  friend class AsyncNotifierNode;

  // Attaches a notifier made by a provider's factory to its node, which then owns it.
  template <typename N>
  static N* attach(Node& node, std::unique_ptr<N> notifier) {
    if (!notifier) {
      throw ProviderError(node.name().toStdString() + ": the factory made no notifier");
    }
    static_cast<NotifierBase&>(*notifier).node_ = &node;
    N* raw = notifier.get();
    node.setOwned(std::shared_ptr<N>(std::move(notifier)));
    return raw;
  }

  Node* node_ = nullptr;
};

}  // namespace detail

// A long-lived object with a synchronous state of type T. The container creates it once, calls
// build() for the first state and again on the same object after an invalidation or a change
// of what build() watched; fields survive rebuilds. ref() is available from the first build on,
// not in the constructor.
template <typename T>
class Notifier : public detail::NotifierBase<detail::ValueNode<T>> {
 public:
  virtual ~Notifier() = default;

  // Throws the build's error, or ProviderError before the first build has returned.
  T state() const { return this->node().state(); }

 protected:
  virtual T build() = 0;

  // Applies at once and notifies when the state changed. Set during build(), it wins over the
  // value build() returns.
  void setState(T next) { this->node().setDirect(std::move(next)); }

  Ref& ref() const { return this->node().ref(); }
  LifetimeToken lifetime() const { return ref().lifetime(); }

 private:
  template <typename, typename>
  friend class detail::NotifierNode;
};

// A long-lived object whose state is an AsyncValue<T>. build() is a coroutine; while it runs the
// state is loading with the previous value kept. A build superseded by a newer one has its
// result dropped; setState always applies, and a state set while a build runs drops that
// build's result (a background refresh started by build() may publish before build() returns).
template <typename T>
class AsyncNotifier : public detail::NotifierBase<detail::AsyncNode<T>> {
 public:
  virtual ~AsyncNotifier() = default;

  AsyncValue<T> state() const { return this->attached() == nullptr ? AsyncValue<T>{} : this->attached()->state(); }

 protected:
  virtual QCoro::Task<T> build() = 0;

  void setState(AsyncValue<T> next) { this->node().setDirect(std::move(next)); }

  Ref& ref() const { return this->node().ref(); }
  LifetimeToken lifetime() const { return ref().lifetime(); }
  // Raised by every build; a background task that captured it can tell whether a rebuild came.
  std::uint64_t buildGeneration() const { return this->node().buildGeneration(); }

 private:
  template <typename, typename>
  friend class detail::AsyncNotifierNode;
};

// The notifier of a StateProvider: a value that callers set from outside.
template <typename T>
class StateController final : public Notifier<T> {
 public:
  explicit StateController(std::function<T(Ref&)> initial) : initial_(std::move(initial)) {}

  using Notifier<T>::setState;

  template <typename F>
  void update(F&& change) {
    setState(std::forward<F>(change)(this->state()));
  }

 protected:
  T build() override { return initial_(this->ref()); }

 private:
  std::function<T(Ref&)> initial_;
};

namespace detail {

template <typename N, typename T>
class NotifierNode final : public ValueNode<T> {
 public:
  NotifierNode(ContainerCore& core, const ProviderBase& provider, const std::function<std::unique_ptr<N>()>& factory)
      : ValueNode<T>(core, provider),
        notifier_(NotifierBase<ValueNode<T>>::attach(static_cast<ValueNode<T>&>(*this), factory())) {}

  N& notifier() const { return *notifier_; }

 protected:
  T invokeBuild() override { return static_cast<Notifier<T>&>(*notifier_).build(); }

 private:
  N* notifier_;
};

template <typename N, typename T>
class AsyncNotifierNode final : public AsyncNode<T> {
 public:
  AsyncNotifierNode(ContainerCore& core, const ProviderBase& provider,
                    const std::function<std::unique_ptr<N>()>& factory)
      : AsyncNode<T>(core, provider),
        notifier_(NotifierBase<AsyncNode<T>>::attach(static_cast<AsyncNode<T>&>(*this), factory())) {}

  N& notifier() const { return *notifier_; }

 protected:
  QCoro::Task<T> invokeBuild() override { return static_cast<AsyncNotifier<T>&>(*notifier_).build(); }

 private:
  N* notifier_;
};

}  // namespace detail
}  // namespace platform
