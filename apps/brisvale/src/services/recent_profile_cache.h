#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/vpn_profile.h"
#include "platform/async/scheduler.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "platform/storage/preference_store.h"
#include "services/cache/preference_store_source.h"

namespace brisvale {

// The last tunnel profile the client received, for the diagnostic report and the debug screen,
// stored without the client's private key and the pre-shared key.
class RecentProfileCache final {
 public:
  static constexpr const char* kStorageKey = "vpn_recent_profile_cache_v1";

  // Obtains the store from `preferences` for every operation. Both are borrowed and outlive
  // the cache.
  explicit RecentProfileCache(PreferenceStoreSource& preferences = PreferenceStoreSource::process(),
                              platform::Scheduler& clock = platform::Scheduler::instance());
  // On a store that exists already (tests, tools); borrowed.
  explicit RecentProfileCache(platform::PreferenceStore& store,
                              platform::Scheduler& clock = platform::Scheduler::instance());
  ~RecentProfileCache();
  RecentProfileCache(const RecentProfileCache&) = delete;
  RecentProfileCache& operator=(const RecentProfileCache&) = delete;

  // The process-wide cache, on the process's preference store.
  static RecentProfileCache& instance();

  // Replaces the stored entry. A failing write reaches the caller (PreferenceWriteError), and
  // so does a store that cannot be opened.
  // Parameters by value: the coroutine keeps its own copies.
  QCoro::Task<void> save(VpnProfile profile, platform::UtcTime fetchedAt);
  // As above, fetched now by the clock.
  QCoro::Task<void> save(VpnProfile profile);
  // The stored object, members in their stored order; absent when the entry is missing or
  // empty, is not JSON or is not a JSON object. Never throws for bad content.
  QCoro::Task<std::optional<platform::Json>> loadRaw();
  QCoro::Task<void> clear();

  // The stored object of a profile: the keys of VpnProfile::toJson without "client_private_key"
  // and "pre_shared_key", then "fetched_at". Built from the non-secret fields only.
  static platform::Json storedObject(const VpnProfile& profile, platform::UtcTime fetchedAt);

 private:
  std::unique_ptr<PreferenceStoreSource> ownSource_;  // for the store constructor
  PreferenceStoreSource& preferences_;
  platform::Scheduler& clock_;
};

}  // namespace brisvale
