/*
 * Spreads invalidation through a graph of provider nodes and rebuilds what it reaches. Marks come
 * in two strengths: direct dependents of a changed value become dirty, while nodes further along
 * become maybe stale and rebuild only if a dependency turns out to have changed. Marked nodes join
 * a pending list that a queued event-loop call works through; a read can flush its node earlier. A
 * rebuild drops the old edges, and the build records new ones as it watches. Teardown switches the
 * container off before it runs hooks, drops listeners and destroys nodes.
 */
#include "platform/state/detail/provider_node.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

#include "platform/state/ref.h"

// The warning threshold hides the debug messages for failed builds and dropped results by default,
// while throwing listeners and hooks still show.
Q_LOGGING_CATEGORY(lcState, "brisvale.platform.state", QtWarningMsg)

namespace platform::detail {

namespace {

// Bounds one event-loop turn of scheduled rebuilds; the rest runs on the next turn.
constexpr int kMaxFlushPasses = 64;

}  // namespace

void logListenerFailure(const QString& provider, const std::exception_ptr& error) {
  qCWarning(lcState).noquote() << "listener of" << provider << "threw:" << describeError(error);
}

void logBuildFailure(const QString& provider, const std::exception_ptr& error) {
  qCDebug(lcState).noquote() << provider << "build failed:" << describeError(error);
}

void logDroppedResult(const QString& provider, const char* why) {
  qCDebug(lcState).noquote() << provider << "build result dropped:" << why;
}

NodeBase::NodeBase(ContainerCore& core, const ProviderBase& provider)
    : core_(core), provider_(provider), ref_(std::make_unique<Ref>(core, *this)) {}

// Defined here because destroying `ref_` needs the complete Ref type, which the header only
// forward-declares.
NodeBase::~NodeBase() = default;

const QString& NodeBase::name() const { return provider_.name(); }

void NodeBase::flush() {
  // Covers only the synchronous part of a build: once an asynchronous build has suspended, its
  // node can be read again.
  if (inSyncBuild_) {
    throw ProviderError(name().toStdString() + " is read while it builds (dependency cycle)");
  }
  if (maybeStale_ && !dirty_) {
    // Cleared before the walk, so a chain of dependencies that leads back here finds no mark and
    // stops.
    maybeStale_ = false;
    // A copy, because a dependency's listener may read this node and so rebuild it, which rewrites
    // `dependencies_`.
    const auto dependencies = dependencies_;
    for (NodeBase* dependency : dependencies) {
      dependency->flush();
      // A dependency that published a new value has called markDirty() on this node. The rebuild
      // is now certain, and the remaining dependencies may not even be watched by the next build.
      if (dirty_) {
        break;
      }
    }
  }
  maybeStale_ = false;
  if (dirty_) {
    rebuild();
  }
}

void NodeBase::markDirty() {
  if (!core_.alive() || dirty_) {
    return;
  }
  dirty_ = true;
  markDependentsMaybeStale();
}

void NodeBase::markMaybeStale() {
  // Also ends the recursion where paths meet or form a loop, since a marked node has already
  // passed the mark on.
  if (dirty_ || maybeStale_) {
    return;
  }
  maybeStale_ = true;
  markDependentsMaybeStale();
}

void NodeBase::markDependentsMaybeStale() {
  core_.enqueue(*this);
  const auto dependents = dependents_;
  for (const Edge& edge : dependents) {
    edge.node->markMaybeStale();
  }
}

void NodeBase::addDependency(NodeBase& dependency, bool onFuture) {
  if (!isBuilding()) {
    qCDebug(lcState).noquote() << name() << "watched" << dependency.name()
                               << "outside its build; read without a dependency";
    return;
  }
  if (&dependency == this) {
    return;
  }
  // One edge per pair of nodes: a value watch followed by a future watch leaves a single edge with
  // both flags set.
  for (Edge& edge : dependency.dependents_) {
    if (edge.node == this) {
      (onFuture ? edge.onFuture : edge.onValue) = true;
      return;
    }
  }
  dependency.dependents_.push_back(Edge{this, !onFuture, onFuture});
  dependencies_.push_back(&dependency);
}

void NodeBase::detachDependencies() {
  for (NodeBase* dependency : dependencies_) {
    std::erase_if(dependency->dependents_, [this](const Edge& edge) { return edge.node == this; });
  }
  dependencies_.clear();
}

void NodeBase::onDispose(std::function<void()> hook) { disposeHooks_.push_back(std::move(hook)); }

void NodeBase::runDisposeHooks() {
  // Emptying the list first means a hook registered by a running hook waits for the next run.
  auto hooks = std::exchange(disposeHooks_, {});
  for (auto& hook : hooks) {
    try {
      hook();
    } catch (...) {
      qCWarning(lcState).noquote() << "dispose hook of" << name()
                                   << "threw:" << describeError(std::current_exception());
    }
  }
}

void NodeBase::addWaiter(std::coroutine_handle<> waiter) { waiters_.push_back(waiter); }

void NodeBase::rebuild() {
  // Cleared before the build, so an invalidation that arrives during it marks the node again
  // instead of being lost.
  dirty_ = false;
  maybeStale_ = false;
  runDisposeHooks();
  detachDependencies();
  // Batching folds the build's state changes into one publish: an asynchronous build that finishes
  // without suspending never shows its loading state to listeners.
  beginBatch();
  inSyncBuild_ = true;
  try {
    performBuild();
  } catch (...) {
    inSyncBuild_ = false;
    endBatch();
    throw;
  }
  // Must precede endBatch(), whose publish calls listeners; one that reads this node would
  // otherwise get the cycle error.
  inSyncBuild_ = false;
  endBatch();
}

void NodeBase::valueChanged() {
  const auto dependents = dependents_;
  for (const Edge& edge : dependents) {
    if (edge.onValue) {
      edge.node->markDirty();
    }
  }
}

void NodeBase::futureChanged() {
  const auto dependents = dependents_;
  for (const Edge& edge : dependents) {
    if (edge.onFuture) {
      edge.node->markDirty();
    }
  }
}

void NodeBase::resumeWaiters() {
  // A resumed waiter that finds the state loading again adds itself to the fresh list.
  auto waiters = std::exchange(waiters_, {});
  for (auto waiter : waiters) {
    // On a later turn: the waiting coroutine then sees a state that is fully published.
    core_.post([waiter] { waiter.resume(); });
  }
}

ContainerCore::ContainerCore(ProviderContainer& owner) : owner_(owner) {}

ContainerCore::~ContainerCore() = default;

NodeBase* ContainerCore::find(const ProviderBase& provider) const {
  const auto it = nodes_.find(&provider);
  return it == nodes_.end() ? nullptr : it->second.get();
}

NodeBase& ContainerCore::obtain(const ProviderBase& provider) {
  Q_ASSERT_X(QThread::currentThread() == context_.thread(), "ProviderContainer", "used from another thread");
  if (!alive_) {
    throw ProviderError(provider.name().toStdString() + " read while its container is destroyed");
  }
  if (NodeBase* existing = find(provider)) {
    return *existing;
  }
  const auto replacement = overrides_.find(&provider);
  auto created = provider.createNode(*this, replacement == overrides_.end() ? nullptr : replacement->second);
  NodeBase& node = *created;
  // Registered before its first build, so a build that reads its own provider finds this node and
  // gets the cycle error instead of creating nodes without end.
  nodes_.emplace(&provider, std::move(created));
  order_.push_back(&node);
  node.rebuild();
  return node;
}

void ContainerCore::setOverride(const ProviderBase& provider, std::shared_ptr<void> replacement) {
  if (find(provider) != nullptr) {
    throw ProviderError(provider.name().toStdString() + " is overridden after its first use");
  }
  overrides_[&provider] = std::move(replacement);
}

void ContainerCore::enqueue(NodeBase& node) {
  if (!node.queued_) {
    node.queued_ = true;
    pending_.push_back(&node);
  }
  scheduleFlush();
}

void ContainerCore::post(std::function<void()> fn) {
  if (!alive_) {
    return;
  }
  QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
}

void ContainerCore::scheduleFlush() {
  if (flushScheduled_ || !alive_) {
    return;
  }
  flushScheduled_ = true;
  QMetaObject::invokeMethod(
      &context_, [this] { runFlush(); }, Qt::QueuedConnection);
}

void ContainerCore::runFlush() {
  flushScheduled_ = false;
  for (int pass = 0; pass < kMaxFlushPasses && alive_ && !pending_.empty(); ++pass) {
    // Nodes marked while this batch runs collect in the emptied list and form the next pass.
    const auto batch = std::exchange(pending_, {});
    for (NodeBase* node : batch) {
      // Reset before the flush so that the node can be queued again by its own rebuild.
      node->queued_ = false;
      if (!node->dirty_ && !node->maybeStale_) {
        continue;
      }
      // Nobody listens: the node stays marked and rebuilds when it is next read.
      std::vector<const NodeBase*> seen;
      if (!isActive(*node, seen)) {
        continue;
      }
      try {
        node->flush();
      } catch (...) {
        qCWarning(lcState).noquote() << "rebuild of" << node->name()
                                     << "failed:" << describeError(std::current_exception());
      }
    }
  }
  if (!pending_.empty()) {
    scheduleFlush();
  }
}

// A node counts as active when it, or any node reachable through its dependents, has a listener or
// a waiter. `seen` keeps loops from recursing forever.
bool ContainerCore::isActive(const NodeBase& node, std::vector<const NodeBase*>& seen) const {
  if (node.listenerCount() > 0 || node.hasWaiters()) {
    return true;
  }
  if (std::find(seen.begin(), seen.end(), &node) != seen.end()) {
    return false;
  }
  seen.push_back(&node);
  for (const auto& edge : node.dependents_) {
    if (isActive(*edge.node, seen)) {
      return true;
    }
  }
  return false;
}

void ContainerCore::teardown() {
  // Comes first: from here on hooks can neither create nodes, mark them dirty nor post calls.
  alive_ = false;
  lifetime_.reset();
  pending_.clear();
  // Hooks run while every node still exists; destruction starts only after the last one.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    (*it)->runDisposeHooks();
  }
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    (*it)->dropListeners();
  }
  // Dependents before what they depend on, so a notifier never outlives a value it was built
  // from; the edges are read before any node goes.
  std::vector<NodeBase*> sequence;
  std::vector<const NodeBase*> visited;
  const std::function<void(NodeBase*)> visit = [&](NodeBase* node) {
    if (std::find(visited.begin(), visited.end(), node) != visited.end()) {
      return;
    }
    visited.push_back(node);
    for (const auto& edge : node->dependents_) {
      visit(edge.node);
    }
    // Added after its dependents. If A first reads B while building, `order_` is A, B; the reverse
    // walk starts at B, visits A first, and yields A, B, so A is destroyed before B.
    sequence.push_back(node);
  };
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    visit(*it);
  }
  order_.clear();
  for (NodeBase* node : sequence) {
    nodes_.erase(&node->provider_);
  }
  overrides_.clear();
}

}  // namespace platform::detail
