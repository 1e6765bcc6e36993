/*
 * Implements cancellation over one shared state: a source sets the flag and drains the callbacks,
 * tokens read the flag and add callbacks, and registrations remove theirs by id. Sources and
 * tokens own the state; a registration only watches it, so keeping one does not keep the state
 * alive.
 */
#include "platform/async/cancel_token.h"

#include <QLoggingCategory>

#include <utility>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcCancel, "brisvale.platform.async.cancel", QtWarningMsg)
}  // namespace

CancelRegistration::CancelRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id) noexcept
    : state_(std::move(state)), id_(id) {}

CancelRegistration::CancelRegistration(CancelRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

CancelRegistration::~CancelRegistration() { reset(); }

// Harmless once the callback has run or the state is gone. Ids start at 1, so the 0 of an emptied
// registration matches no entry.
void CancelRegistration::reset() noexcept {
  if (auto state = state_.lock()) {
    state->callbacks.erase(id_);
  }
  state_.reset();
  id_ = 0;
}

CancelToken::CancelToken(std::shared_ptr<detail::CancelState> state) noexcept : state_(std::move(state)) {}

bool CancelToken::isCancelled() const noexcept { return state_ && state_->cancelled; }

bool CancelToken::canBeCancelled() const noexcept { return state_ != nullptr; }

void CancelToken::throwIfCancelled() const {
  if (isCancelled()) {
    throw Cancelled();
  }
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const {
  if (!state_ || !callback) {
    return {};
  }
  // Too late to queue: the callback runs inside this call, and what it throws reaches the caller
  // instead of the log.
  if (state_->cancelled) {
    callback();
    return {};
  }
  const auto id = state_->nextId++;
  state_->callbacks.emplace(id, std::move(callback));
  return CancelRegistration(state_, id);
}

CancelSource::CancelSource() : state_(std::make_shared<detail::CancelState>()) {}

void CancelSource::cancel() {
  // A callback may drop the last source or token; keep the state alive until the loop ends.
  const auto state = state_;
  if (state->cancelled) {
    return;
  }
  // Set before the loop, so a nested cancel() returns at once and a callback registered meanwhile
  // runs immediately.
  state->cancelled = true;
  // Callbacks may remove others (their registrations die) while this runs, so take one at a time.
  while (!state->callbacks.empty()) {
    auto first = state->callbacks.begin();
    auto callback = std::move(first->second);
    // Erased before the call, so a callback may reset its own registration. With entries 1, 2 and
    // 3, if 1 resets 3, only 2 still runs.
    state->callbacks.erase(first);
    try {
      callback();
    } catch (const std::exception& e) {
      qCWarning(lcCancel) << "cancel callback threw:" << e.what();
    } catch (...) {
      qCWarning(lcCancel) << "cancel callback threw a non-standard exception";
    }
  }
}

bool CancelSource::isCancelled() const noexcept { return state_->cancelled; }

CancelToken CancelSource::token() const noexcept { return CancelToken(state_); }

}  // namespace platform
