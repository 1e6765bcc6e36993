#pragma once

#include <QString>

#include <memory>

namespace platform {

namespace detail {
class ContainerCore;
class NodeBase;
}  // namespace detail

// A provider is declared once, as a named global constant, and identified by its address; each
// container keeps its own state for it.
class ProviderBase {
 public:
  explicit ProviderBase(QString name) : name_(std::move(name)) {}
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  ProviderBase(ProviderBase&&) = delete;
  ProviderBase& operator=(ProviderBase&&) = delete;

  const QString& name() const { return name_; }

 protected:
  friend class detail::ContainerCore;
  // `override` is the container's replacement (a P::Override), or null.
  virtual std::unique_ptr<detail::NodeBase> createNode(detail::ContainerCore& core,
                                                       const std::shared_ptr<void>& override) const = 0;

 private:
  QString name_;
};

}  // namespace platform
