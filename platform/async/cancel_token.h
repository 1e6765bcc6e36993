#pragma once

#include <QtGlobal>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace platform {

// Thrown by waits that were cancelled through a CancelToken.
class Cancelled final : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

namespace detail {
struct CancelState {
  bool cancelled = false;
  std::uint64_t nextId = 1;
  // Keyed by registration order, so callbacks run in the order they were added.
  std::map<std::uint64_t, std::function<void()>> callbacks;
};
}  // namespace detail

// Removes its callback from the token when destroyed or reset. Move-only.
class [[nodiscard]] CancelRegistration final {
 public:
  CancelRegistration() noexcept = default;
  CancelRegistration(CancelRegistration&& other) noexcept;
  CancelRegistration& operator=(CancelRegistration&& other) noexcept;
  CancelRegistration(const CancelRegistration&) = delete;
  CancelRegistration& operator=(const CancelRegistration&) = delete;
  ~CancelRegistration();

  void reset() noexcept;

 private:
  friend class CancelToken;
  CancelRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id) noexcept;

  std::weak_ptr<detail::CancelState> state_;
  std::uint64_t id_ = 0;
};

// The observing side of a cancellation. Copyable; a default-made token is never cancelled.
// Single-threaded: tokens, sources and callbacks belong to the thread that made the source.
class CancelToken final {
 public:
  CancelToken() noexcept = default;

  bool isCancelled() const noexcept;
  // False for a default-made token, which nothing can cancel.
  bool canBeCancelled() const noexcept;
  // Throws Cancelled when the token is cancelled.
  void throwIfCancelled() const;

  // Runs callback once when the source is cancelled: inside CancelSource::cancel(), or at once
  // when it already is. Keep the registration as long as the callback may run.
  CancelRegistration onCancel(std::function<void()> callback) const;

 private:
  friend class CancelSource;
  explicit CancelToken(std::shared_ptr<detail::CancelState> state) noexcept;

  std::shared_ptr<detail::CancelState> state_;
};

// The cancelling side. Copies share one state; cancel() is final and idempotent.
class CancelSource final {
 public:
  CancelSource();

  // Marks the state cancelled and runs the registered callbacks in registration order.
  // A callback that throws is logged and the others still run.
  void cancel();
  bool isCancelled() const noexcept;
  CancelToken token() const noexcept;

 private:
  std::shared_ptr<detail::CancelState> state_;
};

}  // namespace platform
