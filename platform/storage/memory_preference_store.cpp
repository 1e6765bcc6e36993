#include "platform/storage/memory_preference_store.h"

namespace platform {

MemoryPreferenceStore::MemoryPreferenceStore(Json values, Scheduler& scheduler)
    : JsonBackedPreferenceStore(std::move(values)), scheduler_(scheduler), committed_(this->values()) {}

QCoro::Task<void> MemoryPreferenceStore::commit() {
  const bool fail = failWrites_;  // decided when the change is made, as a real write would be
  const auto alive = lifetime_.token();
  co_await scheduler_.delay(std::chrono::milliseconds{0});
  if (!alive) {
    co_return;
  }
  if (fail) {
    throw PreferenceWriteError(QStringLiteral("preference write failed (simulated)"));
  }
  ++commitCount_;
  committed_ = values();
}

}  // namespace platform
