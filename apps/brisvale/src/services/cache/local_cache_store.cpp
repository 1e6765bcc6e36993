/*
 * Passes texts, and the removal of keys, from callers to the preference store. The header's
 * envelope templates go through the UTF-8 pair here. Every operation awaits the store first, so a
 * failure to open it shows up in the operation and not at construction.
 */
#include "services/cache/local_cache_store.h"

namespace brisvale {

LocalCacheStore& LocalCacheStore::instance() {
  static LocalCacheStore store;
  return store;
}

QCoro::Task<std::optional<QString>> LocalCacheStore::readText(QString key) const {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_return store->getString(key);
}

// The arguments are taken by value because the coroutine may suspend in obtain: a reference to a
// caller's temporary could dangle by the time the store is ready.
QCoro::Task<void> LocalCacheStore::writeText(QString key, QString text) const {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->setString(std::move(key), std::move(text));
}

QCoro::Task<std::shared_ptr<const std::string>> LocalCacheStore::readTextUtf8(QString key) const {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  // Shared ownership lets readEnvelopeText carry the bytes into a worker thread without copying
  // them.
  co_return store->getStringUtf8(key);
}

QCoro::Task<void> LocalCacheStore::writeTextUtf8(QString key, std::string text) const {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->setStringUtf8(std::move(key), std::move(text));
}

QCoro::Task<void> LocalCacheStore::writePreparedText(QString key, platform::PreparedText text) const {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->setPreparedText(std::move(key), std::move(text));
}

QCoro::Task<void> LocalCacheStore::remove(QString key) const {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->remove(std::move(key));
}

const platform::Provider<LocalCacheStore*> localCacheStoreProvider{
    QStringLiteral("localCacheStoreProvider"), [](platform::Ref&) { return &LocalCacheStore::instance(); }};

}  // namespace brisvale
