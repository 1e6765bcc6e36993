#pragma once

// Internals of the state container: one node per provider and container. Include
// "platform/state/provider_container.h" instead.

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/async/lifetime.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/state/async_value.h"
#include "platform/state/provider_base.h"
#include "platform/state/provider_error.h"

namespace platform {

class ProviderContainer;
class Ref;

namespace detail {

// Dependents and listeners hear of a new state only when it differs; types without operator==
// always count as changed.
template <typename S>
bool sameState(const S& a, const S& b) {
  if constexpr (std::equality_comparable<S>) {
    return a == b;
  } else {
    return false;
  }
}

void logListenerFailure(const QString& provider, const std::exception_ptr& error);
void logBuildFailure(const QString& provider, const std::exception_ptr& error);
void logDroppedResult(const QString& provider, const char* why);

// The entry of one provider in one container: dependency edges, dirty marks, dispose hooks and
// waiters. Nodes live until their container is destroyed.
class NodeBase {
 public:
  NodeBase(ContainerCore& core, const ProviderBase& provider);
  virtual ~NodeBase();
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;

  const QString& name() const;
  ContainerCore& core() const { return core_; }
  Ref& ref() const { return *ref_; }

  // Brings the state up to date: checks dependencies that may have changed, then rebuilds once
  // when dirty.
  void flush();
  // Marks for one rebuild: on the next read, or on the next event-loop turn while anything
  // listens to this node or to a node that depends on it.
  void markDirty();
  // Records that the running build of this node depends on `dependency`: on its value (watch),
  // or on its pending result (watchFuture: only a new build or a direct set counts as a change).
  // Outside a build nothing is recorded.
  void addDependency(NodeBase& dependency, bool onFuture);
  bool isBuilding() const { return inSyncBuild_ || buildActive_; }
  std::uint64_t buildGeneration() const { return buildGen_; }

  // Runs before the next rebuild, or when the container is destroyed.
  void onDispose(std::function<void()> hook);
  void runDisposeHooks();

  virtual int listenerCount() const = 0;
  virtual void removeListener(std::uint64_t id) = 0;
  virtual void dropListeners() = 0;

  // A coroutine that waits until the state is no longer loading.
  void addWaiter(std::coroutine_handle<> waiter);
  bool hasWaiters() const { return !waiters_.empty(); }

  // Keeps the notifier object alive as long as the node.
  void setOwned(std::shared_ptr<void> owned) { owned_ = std::move(owned); }

 protected:
  void rebuild();
  virtual void performBuild() = 0;
  // Between the two, state changes are published once, at the end.
  virtual void beginBatch() = 0;
  virtual void endBatch() = 0;
  void valueChanged();
  void futureChanged();
  void resumeWaiters();

  std::uint64_t buildGen_ = 0;
  bool buildActive_ = false;  // an asynchronous build has not ended yet
  std::uint64_t directSets_ = 0;

 private:
  friend class ContainerCore;
  struct Edge {
    NodeBase* node;
    bool onValue;
    bool onFuture;
  };
  void markMaybeStale();
  void markDependentsMaybeStale();  // and queues this node
  void detachDependencies();

  ContainerCore& core_;
  const ProviderBase& provider_;
  std::unique_ptr<Ref> ref_;
  std::shared_ptr<void> owned_;  // destroyed before ref_
  std::vector<NodeBase*> dependencies_;
  std::vector<Edge> dependents_;
  std::vector<std::function<void()>> disposeHooks_;
  std::vector<std::coroutine_handle<>> waiters_;
  bool dirty_ = false;
  bool maybeStale_ = false;
  bool queued_ = false;
  bool inSyncBuild_ = false;
};

// Shared by a container, its subscriptions and its running builds; those hold it weakly and stop
// touching nodes once it is gone.
class ContainerCore final : public std::enable_shared_from_this<ContainerCore> {
 public:
  explicit ContainerCore(ProviderContainer& owner);
  ~ContainerCore();
  ContainerCore(const ContainerCore&) = delete;
  ContainerCore& operator=(const ContainerCore&) = delete;

  ProviderContainer& owner() const { return owner_; }
  bool alive() const { return alive_; }
  std::weak_ptr<ContainerCore> weak() { return weak_from_this(); }
  // Dies when teardown starts.
  LifetimeToken lifetime() const { return lifetime_ ? lifetime_->token() : LifetimeToken(); }

  NodeBase* find(const ProviderBase& provider) const;
  // The node of `provider`, created and built first when missing.
  NodeBase& obtain(const ProviderBase& provider);
  template <typename P>
  typename P::NodeType& node(const P& provider) {
    return static_cast<typename P::NodeType&>(obtain(provider));
  }
  // The node of `provider`, brought up to date.
  template <typename P>
  typename P::NodeType& current(const P& provider) {
    auto& target = node(provider);
    target.flush();
    return target;
  }
  template <typename P>
  typename P::NotifierType* existingNotifier(const P& provider) {
    NodeBase* base = find(provider);
    if (base == nullptr) {
      return nullptr;
    }
    auto& target = static_cast<typename P::NodeType&>(*base);
    target.flush();
    return &target.notifier();
  }
  template <typename P, typename F>
  std::pair<NodeBase*, std::uint64_t> addListener(const P& provider, F&& callback) {
    auto& target = current(provider);
    const auto id = target.addListener(std::forward<F>(callback));
    return {&target, id};
  }

  void setOverride(const ProviderBase& provider, std::shared_ptr<void> replacement);
  void enqueue(NodeBase& node);
  // Runs `fn` on a later event-loop turn, unless the container is gone by then.
  void post(std::function<void()> fn);
  void teardown();

 private:
  void scheduleFlush();
  void runFlush();
  bool isActive(const NodeBase& node, std::vector<const NodeBase*>& seen) const;

  ProviderContainer& owner_;
  QObject context_;  // queued calls die with it
  std::optional<Lifetime> lifetime_{std::in_place};
  bool alive_ = true;
  bool flushScheduled_ = false;
  std::unordered_map<const ProviderBase*, std::unique_ptr<NodeBase>> nodes_;
  std::vector<NodeBase*> order_;  // creation order
  std::unordered_map<const ProviderBase*, std::shared_ptr<void>> overrides_;
  std::vector<NodeBase*> pending_;
};

// A node with a state of type S and listeners of it. Synchronous kinds may hold an error
// instead of a state (a build that threw).
template <typename S>
class StateNode : public NodeBase {
 public:
  using Listener = std::function<void(const std::optional<S>& previous, const S& next)>;
  using NodeBase::NodeBase;

  bool hasState() const { return state_.has_value(); }
  // The state; rethrows the build's error, or throws ProviderError when there is none yet.
  const S& state() const {
    if (state_) {
      return *state_;
    }
    if (error_) {
      std::rethrow_exception(error_);
    }
    throw ProviderError(name().toStdString() + " has no state yet");
  }

  std::uint64_t addListener(Listener listener) {
    const auto id = nextListenerId_++;
    listeners_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
    return id;
  }
  void removeListener(std::uint64_t id) override {
    std::erase_if(listeners_, [id](const std::shared_ptr<Entry>& e) {
      if (e->id != id) {
        return false;
      }
      e->active = false;
      return true;
    });
  }
  int listenerCount() const override { return static_cast<int>(listeners_.size()); }
  void dropListeners() override {
    for (auto& e : listeners_) {
      e->active = false;
    }
    listeners_.clear();
  }

 protected:
  // Replaces the state (or error); publishes unless batching. Returns whether it changed.
  bool assign(std::optional<S> next, std::exception_ptr error) {
    if (!differs(state_, error_, next, error)) {
      return false;
    }
    std::optional<S> previous = std::exchange(state_, std::move(next));
    error_ = std::move(error);
    if (batchDepth_ == 0) {
      publish(previous);
    }
    return true;
  }
  void beginBatch() override {
    if (batchDepth_++ == 0) {
      batchPrevious_ = state_;
      batchPreviousError_ = error_;
    }
  }
  void endBatch() override {
    if (--batchDepth_ != 0) {
      return;
    }
    auto previous = std::exchange(batchPrevious_, std::nullopt);
    auto previousError = std::exchange(batchPreviousError_, nullptr);
    if (differs(previous, previousError, state_, error_)) {
      publish(previous);
    }
  }
  // Waiters resume once this holds.
  virtual bool settled() const { return true; }

 private:
  struct Entry {
    std::uint64_t id;
    Listener fn;
    bool active;
  };

  static bool differs(const std::optional<S>& a, const std::exception_ptr& aError, const std::optional<S>& b,
                      const std::exception_ptr& bError) {
    if (a.has_value() != b.has_value()) {
      return true;
    }
    if (a && !sameState(*a, *b)) {
      return true;
    }
    return aError != bError;
  }

  void publish(const std::optional<S>& previous) {
    valueChanged();
    const auto serial = ++publishSerial_;
    if (state_) {
      const S next = *state_;  // listeners may replace the state while this runs
      const auto entries = listeners_;
      for (const auto& entry : entries) {
        if (publishSerial_ != serial) {
          break;  // a listener published a newer state, delivered to everyone already
        }
        if (!entry->active) {
          continue;
        }
        try {
          entry->fn(previous, next);
        } catch (...) {
          logListenerFailure(name(), std::current_exception());
        }
      }
    }
    if (settled()) {
      resumeWaiters();
    }
  }

  std::optional<S> state_;
  std::exception_ptr error_;
  std::vector<std::shared_ptr<Entry>> listeners_;
  std::uint64_t nextListenerId_ = 1;
  int batchDepth_ = 0;
  std::optional<S> batchPrevious_;
  std::exception_ptr batchPreviousError_;
  std::uint64_t publishSerial_ = 0;
};

// A synchronous value: a plain provider or a notifier.
template <typename T>
class ValueNode : public StateNode<T> {
 public:
  using StateNode<T>::StateNode;

  // A state set by the notifier: always applies, also while its build runs (the build's own
  // result is then dropped).
  void setDirect(T value) {
    ++this->directSets_;
    this->assign(std::move(value), nullptr);
  }

 protected:
  virtual T invokeBuild() = 0;

  void performBuild() final {
    const auto setsBefore = this->directSets_;
    ++this->buildGen_;
    std::optional<T> value;
    std::exception_ptr error;
    try {
      value.emplace(invokeBuild());
    } catch (...) {
      error = std::current_exception();
      logBuildFailure(this->name(), error);
    }
    if (this->directSets_ != setsBefore) {
      logDroppedResult(this->name(), "state was set while it built");
      return;
    }
    this->assign(std::move(value), std::move(error));
  }
};

// An asynchronous value: a future provider or an asynchronous notifier.
template <typename T>
class AsyncNode : public StateNode<AsyncValue<T>> {
 public:
  using State = AsyncValue<T>;
  using StateNode<State>::StateNode;

  // A state set by the notifier: always applies; a build running meanwhile has its result
  // dropped, so a publish that lands before the build returns is not overwritten.
  void setDirect(State value) {
    ++this->directSets_;
    if (this->assign(std::move(value), nullptr)) {
      this->futureChanged();
    }
  }

 protected:
  virtual QCoro::Task<T> invokeBuild() = 0;

  bool settled() const override { return this->hasState() && !this->state().isLoading(); }

  void performBuild() final {
    const std::uint64_t generation = ++this->buildGen_;
    setsAtBuildStart_ = this->directSets_;
    this->buildActive_ = true;
    const State previous = this->hasState() ? this->state() : State{};
    this->assign(State::loading().keepingValueOf(previous), nullptr);
    this->futureChanged();
    std::optional<QCoro::Task<T>> task;
    try {
      task.emplace(invokeBuild());
    } catch (...) {
      finish(generation, std::nullopt, std::current_exception());
      return;
    }
    spawn(drive(this->core().weak(), generation, std::move(*task)), this->name());
  }

 private:
  // Awaits one build; `life` keeps a late result away from a destroyed container.
  QCoro::Task<void> drive(std::weak_ptr<ContainerCore> life, std::uint64_t generation, QCoro::Task<T> task) {
    Attempt<T> built = co_await attempt(std::move(task));
    {
      const auto core = life.lock();
      if (!core || !core->alive()) {
        co_return;
      }
    }
    finish(generation, std::move(built.value), std::move(built.error));
  }

  void finish(std::uint64_t generation, std::optional<T> value, std::exception_ptr error) {
    if (generation != this->buildGen_) {
      logDroppedResult(this->name(), "a newer build superseded it");
      return;
    }
    this->buildActive_ = false;
    if (this->directSets_ != setsAtBuildStart_) {
      logDroppedResult(this->name(), "state was set while it built");
      return;
    }
    if (value) {
      this->assign(State::data(std::move(*value)), nullptr);
    } else {
      logBuildFailure(this->name(), error);
      this->assign(State::failure(std::move(error)).keepingValueOf(this->state()), nullptr);
    }
  }

  std::uint64_t setsAtBuildStart_ = 0;
};

template <typename T>
class ProviderNode final : public ValueNode<T> {
 public:
  ProviderNode(ContainerCore& core, const ProviderBase& provider, std::function<T(Ref&)> builder)
      : ValueNode<T>(core, provider), builder_(std::move(builder)) {}

 protected:
  T invokeBuild() override { return builder_(this->ref()); }

 private:
  std::function<T(Ref&)> builder_;
};

template <typename T>
class FutureNode final : public AsyncNode<T> {
 public:
  FutureNode(ContainerCore& core, const ProviderBase& provider, std::function<QCoro::Task<T>(Ref&)> builder)
      : AsyncNode<T>(core, provider), builder_(std::move(builder)) {}

 protected:
  QCoro::Task<T> invokeBuild() override { return builder_(this->ref()); }

 private:
  std::function<QCoro::Task<T>(Ref&)> builder_;
};

class SettleAwaiter final {
 public:
  explicit SettleAwaiter(NodeBase& node) : node_(node) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) { node_.addWaiter(waiter); }
  void await_resume() const noexcept {}

 private:
  NodeBase& node_;
};

// The value of the build that runs now (or of the next one, when a rebuild supersedes it);
// fails with the provider's error.
template <typename T>
QCoro::Task<T> awaitValue(std::weak_ptr<ContainerCore> life, AsyncNode<T>* node) {
  for (;;) {
    {
      const auto core = life.lock();
      if (!core || !core->alive()) {
        throw ProviderError("the container was destroyed while a value was awaited");
      }
    }
    node->flush();
    const AsyncValue<T>& state = node->state();
    if (!state.isLoading()) {
      if (state.hasError()) {
        std::rethrow_exception(state.error());
      }
      co_return state.value();
    }
    co_await SettleAwaiter(*node);
  }
}

}  // namespace detail
}  // namespace platform
