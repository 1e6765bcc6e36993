#pragma once

#include <QtGlobal>

#include <memory>

namespace platform {

// Tells a coroutine whether the object that started it still exists. Copyable; a
// default-made token is never alive.
class LifetimeToken final {
 public:
  LifetimeToken() noexcept = default;

  bool isAlive() const noexcept { return !anchor_.expired(); }
  explicit operator bool() const noexcept { return isAlive(); }

 private:
  friend class Lifetime;
  explicit LifetimeToken(std::weak_ptr<const int> anchor) noexcept : anchor_(std::move(anchor)) {}

  std::weak_ptr<const int> anchor_;
};

// A member of an object whose coroutines outlive it. Each member coroutine takes a token
// before its first co_await and returns without touching `this` once the token is dead:
//
//     QCoro::Task<void> Controller::refresh() {
//         const auto alive = lifetime_.token();
//         auto result = co_await api_.fetch();
//         if (!alive) co_return;        // `this` is gone: touch no member
//         apply(result);
//     }
//
// It is the one owner-alive check after a wait, QObjects included.
class Lifetime final {
 public:
  Lifetime() : anchor_(std::make_shared<const int>(0)) {}
  Q_DISABLE_COPY_MOVE(Lifetime)

  LifetimeToken token() const noexcept { return LifetimeToken(anchor_); }

 private:
  std::shared_ptr<const int> anchor_;
};

}  // namespace platform
