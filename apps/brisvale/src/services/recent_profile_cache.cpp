/*
 * Keeps one profile as JSON text under a single key of a preference store. A save turns the
 * profile and its fetch time into text, then obtains the store and writes; a load obtains the
 * store, reads the text and parses it back. The store is requested anew for each operation, so no
 * store pointer is held between calls.
 */
#include "services/recent_profile_cache.h"

#include <QLoggingCategory>

#include "platform/core/text.h"

namespace brisvale {
namespace {

Q_LOGGING_CATEGORY(lcRecentProfile, "brisvale.services.recent_profile", QtWarningMsg)

QString storageKey() { return QString::fromLatin1(RecentProfileCache::kStorageKey); }

}  // namespace

RecentProfileCache::RecentProfileCache(PreferenceStoreSource& preferences, platform::Scheduler& clock)
    : preferences_(preferences), clock_(clock) {}

// Member order matters here: ownSource_ is declared before preferences_, so the source exists by
// the time the reference is bound to it.
RecentProfileCache::RecentProfileCache(platform::PreferenceStore& store, platform::Scheduler& clock)
    : ownSource_(std::make_unique<FixedPreferenceStoreSource>(store)), preferences_(*ownSource_), clock_(clock) {}

RecentProfileCache::~RecentProfileCache() = default;

RecentProfileCache& RecentProfileCache::instance() {
  static RecentProfileCache cache;
  return cache;
}

platform::Json RecentProfileCache::storedObject(const VpnProfile& profile, platform::UtcTime fetchedAt) {
  // The secret-free form is what keeps the keys out of the preference store; toJson would write
  // them there.
  platform::Json json = profile.toJsonWithoutSecrets();
  json["fetched_at"] = platform::toUtf8(platform::formatIso(fetchedAt));
  return json;
}

QCoro::Task<void> RecentProfileCache::save(VpnProfile profile, platform::UtcTime fetchedAt) {
  // The text is built before the first suspension, so the entry is settled before the store is
  // awaited.
  const QString text = platform::jsonToQString(storedObject(profile, fetchedAt));
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->setString(storageKey(), text);
}

QCoro::Task<void> RecentProfileCache::save(VpnProfile profile) {
  // Read before any waiting, so the time is that of the call, not of the finished write.
  const platform::UtcTime now = clock_.now();
  co_await save(std::move(profile), now);
}

QCoro::Task<std::optional<platform::Json>> RecentProfileCache::loadRaw() {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  const std::optional<QString> text = store->getString(storageKey());
  if (!text || text->isEmpty()) co_return std::nullopt;
  std::optional<platform::Json> json = platform::tryParseJson(text->toUtf8());
  // A valid array or number is rejected too. The bad entry stays stored until the next save or
  // clear.
  if (!json || !json->is_object()) {
    qCInfo(lcRecentProfile) << "stored recent profile is not a JSON object; ignored";
    co_return std::nullopt;
  }
  co_return json;
}

QCoro::Task<void> RecentProfileCache::clear() {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->remove(storageKey());
}

}  // namespace brisvale
