/*
 * A subscription holds the container core weakly and its node as a raw pointer, so the node is
 * touched only after the core is locked and found alive. The container's lookups here use find(),
 * which leaves an absent provider uncreated.
 */
#include "platform/state/provider_container.h"

namespace platform {

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
  if (this != &other) {
    close();
    core_ = std::move(other.core_);
    node_ = std::exchange(other.node_, nullptr);
    // With its node nulled, the moved-from object's own close() removes no listener.
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ProviderSubscription::close() {
  if (node_ != nullptr) {
    // During teardown() the container still owns the core, so lock() can succeed; alive() must
    // agree too.
    if (const auto core = core_.lock(); core && core->alive()) {
      node_->removeListener(id_);
    }
  }
  core_.reset();
  node_ = nullptr;
  id_ = 0;
}

bool ProviderSubscription::isActive() const {
  const auto core = core_.lock();
  return node_ != nullptr && core && core->alive();
}

ProviderContainer::ProviderContainer() : core_(std::make_shared<detail::ContainerCore>(*this)) {}

ProviderContainer::~ProviderContainer() { core_->teardown(); }

void ProviderContainer::invalidate(const ProviderBase& provider) {
  if (auto* node = core_->find(provider)) {
    node->markDirty();
  }
}

bool ProviderContainer::contains(const ProviderBase& provider) const { return core_->find(provider) != nullptr; }

int ProviderContainer::listenerCount(const ProviderBase& provider) const {
  const auto* node = core_->find(provider);
  return node == nullptr ? 0 : node->listenerCount();
}

}  // namespace platform
