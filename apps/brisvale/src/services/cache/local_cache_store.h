#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "platform/core/json.h"
#include "platform/state/provider.h"
#include "services/cache/cache_envelope.h"
#include "services/cache/preference_store_source.h"

namespace brisvale {

// The keys of the cached values; the suffix is the format version (a new format takes a new
// key).
namespace CacheKeys {
inline constexpr char nodes[] = "cache.nodes.v1";
inline constexpr char selectedNode[] = "cache.selected_node.v1";
inline constexpr char user[] = "cache.user.v1";
inline constexpr char membership[] = "cache.membership.v1";
inline constexpr char profile[] = "cache.profile.v1";
inline constexpr char dedicatedCatalog[] = "cache.dedicated_catalog.v1";
}  // namespace CacheKeys

// Reads, writes and removes cache envelopes, one compact JSON text per key of the preference
// store. Holds no state: every operation obtains the shared store anew. Reading never fails on
// the stored content (anything unreadable is no envelope, and stays in place until it is
// overwritten or removed); failures of the store itself reach the caller.
class LocalCacheStore final {
 public:
  explicit LocalCacheStore(PreferenceStoreSource& preferences = PreferenceStoreSource::process())
      : preferences_(preferences) {}

  // The one instance of the process (over PreferenceStoreSource::process()).
  static LocalCacheStore& instance();

  template <typename T>
  QCoro::Task<std::optional<CacheEnvelope<T>>> readEnvelope(QString key,
                                                            typename CacheEnvelope<T>::Decode decode) const {
    const std::optional<QString> text = co_await readText(std::move(key));
    co_return CacheEnvelope<T>::fromJson(tryDecodeJsonMap(text), decode);
  }

  // Completes when the store has taken the text (durably); throws PreferenceWriteError when it
  // could not.
  template <typename T>
  QCoro::Task<void> writeEnvelope(QString key, CacheEnvelope<T> envelope,
                                  typename CacheEnvelope<T>::Encode encode) const {
    QString text = platform::jsonToQString(envelope.toJson(encode));
    co_await writeText(std::move(key), std::move(text));
  }

  QCoro::Task<void> remove(QString key) const;

  // The stored text under `key`; none when nothing (or no text) is stored.
  QCoro::Task<std::optional<QString>> readText(QString key) const;
  QCoro::Task<void> writeText(QString key, QString text) const;

 private:
  PreferenceStoreSource& preferences_;
};

// Gives the constant LocalCacheStore; tests override it.
extern const platform::Provider<LocalCacheStore*> localCacheStoreProvider;

}  // namespace brisvale
