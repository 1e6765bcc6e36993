/*
 * Keeps secrets in a map and imitates the timing and failures of real storage. An operation first
 * passes through begin(), which records it and fixes its outcome, then waits one zero delay before
 * it touches the map or throws. seed() and stored() bypass that path.
 */
#include "platform/storage/memory_secret_store.h"

#include <algorithm>

namespace platform {

std::optional<QString> MemorySecretStore::stored(const QString& name) const {
  if (auto it = secrets_.find(name); it != secrets_.end()) {
    return it->second;
  }
  return std::nullopt;
}

void MemorySecretStore::setFailure(Operation operation, std::optional<SecretStoreError::Code> code) {
  if (code) {
    failures_[operation] = *code;
  } else {
    failures_.erase(operation);
  }
}

int MemorySecretStore::callCount(Operation operation) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [operation](const Call& c) { return c.operation == operation; }));
}

// Runs before the operation suspends, so calls are recorded in the order made, and a later
// setFailure() does not alter one already waiting.
std::optional<SecretStoreError> MemorySecretStore::begin(Operation operation, const QString& name) {
  calls_.push_back({operation, name});
  ++inFlight_;
  if (auto it = failures_.find(operation); it != failures_.end()) {
    return SecretStoreError(it->second, QStringLiteral("protected storage of \"%1\" failed (simulated)").arg(name));
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString name) {
  const std::optional<SecretStoreError> failure = begin(Operation::read, name);
  const auto alive = lifetime_.token();
  co_await scheduler_.delay(std::chrono::milliseconds{0});
  // After the wait the store may be gone, so the token is tested before members are touched; a
  // chosen failure is then dropped too.
  if (!alive) {
    co_return std::nullopt;
  }
  --inFlight_;
  if (failure) {
    throw *failure;
  }
  co_return stored(name);
}

QCoro::Task<void> MemorySecretStore::write(QString name, QString value) {
  const std::optional<SecretStoreError> failure = begin(Operation::write, name);
  const auto alive = lifetime_.token();
  co_await scheduler_.delay(std::chrono::milliseconds{0});
  if (!alive) {
    co_return;
  }
  // Lowered before the throw, so failed writes also stop counting as in flight.
  --inFlight_;
  if (failure) {
    throw *failure;
  }
  secrets_[name] = value;
}

QCoro::Task<void> MemorySecretStore::remove(QString name) {
  const std::optional<SecretStoreError> failure = begin(Operation::remove, name);
  const auto alive = lifetime_.token();
  co_await scheduler_.delay(std::chrono::milliseconds{0});
  if (!alive) {
    co_return;
  }
  --inFlight_;
  if (failure) {
    throw *failure;
  }
  // Erasing an absent name does nothing, so the removal still succeeds.
  secrets_.erase(name);
}

}  // namespace platform
