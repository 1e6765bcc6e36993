/*
 * Serves the stored copy of a catalogue first and asks the backend second, publishing the outcome
 * as a CachedLoadState. build() picks the path: a stored envelope is returned directly, with a
 * spawned refresh when it is stale, and without one the fetch is awaited. Both paths fetch through
 * _fetchLatest(), which also writes the cache and lets failures through to its caller. The callers
 * catch them with platform::attempt, log them and publish a fallback. After an await, the
 * lifetime() token decides whether the notifier may still be touched.
 */
#include "providers/dedicated_catalog_provider.h"

#include <QLoggingCategory>

#include <exception>
#include <optional>
#include <utility>

#include "models/dedicated_catalog_cache.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "providers/account_providers.h"
#include "services/cache/local_cache_store.h"

Q_LOGGING_CATEGORY(lcDedicatedCatalog, "brisvale.providers.dedicated_catalog", QtWarningMsg)

namespace brisvale {

using platform::AsyncValue;
using platform::Ref;

namespace {

// The read in build() and the write in _fetchLatest() share this key; if they differed, a stored
// catalogue would not be found again.
const QString kCacheKey = QString::fromLatin1(CacheKeys::dedicatedCatalog);

}  // namespace

const platform::Provider<std::shared_ptr<DedicatedCatalogApi>> dedicatedCatalogApiServiceProvider{
    QStringLiteral("dedicatedCatalogApiServiceProvider"), [](Ref& ref) -> std::shared_ptr<DedicatedCatalogApi> {
      const BackendEndpoint endpoint = ref.read(backendEndpointProvider);
      return std::make_shared<DedicatedCatalogApiService>(
          DedicatedCatalogApiService::clientOptions(endpoint.baseUrl, endpoint.tls));
    }};

const platform::Provider<QString> dedicatedCatalogLocaleProvider{QStringLiteral("dedicatedCatalogLocaleProvider"),
                                                                 [](Ref&) { return QStringLiteral("zh"); }};

QCoro::Task<DedicatedCatalogNotifier::State> DedicatedCatalogNotifier::build() {
  // The locale is not part of the cache key, so a stored copy is read back whatever locale it was
  // fetched for.
  const QString locale = ref().watch(dedicatedCatalogLocaleProvider);
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  const auto alive = lifetime();

  platform::Attempt<std::optional<CacheEnvelope<DedicatedCatalog>>> read = co_await platform::attempt(
      [&] { return cache->readEnvelope<DedicatedCatalog>(kCacheKey, &decodeDedicatedCatalog); });
  if (read.error) {
    platform::handleError(read.error, [](const std::exception& error) {
      qCWarning(lcDedicatedCatalog) << "cache unreadable:" << error.what();
    });
  }
  // The optionals are nested: an outer empty value means the read threw, an inner one that no copy
  // is stored. Both become nullopt here and lead to the fetch.
  const std::optional<CacheEnvelope<DedicatedCatalog>> envelope = read.value ? std::move(*read.value) : std::nullopt;
  if (!alive) co_return State(DedicatedCatalog::fallbackEmpty(), false);  // the container is gone

  if (envelope) {
    State cached(envelope->data(), true, envelope->savedAt());
    // With the 60 s limit, a copy saved at 12:00:00 is fresh at 12:00:59 and stale at 12:01:00; a
    // save time in the future is stale as well.
    if (!isDedicatedCatalogCacheFresh(envelope->savedAt(), platform::Scheduler::instance().now())) {
      // The task starts at once and runs to its first suspension, so its first setState comes
      // before build() returns the same cached value.
      platform::spawn(_refreshInBackground(locale, cached), QStringLiteral("dedicated catalogue refresh"));
    }
    co_return cached;
  }

  platform::Attempt<Fetched> latest = co_await platform::attempt(_fetchLatest(locale));
  if (latest.error) {
    platform::handleError(latest.error, [](const std::exception& error) {
      qCWarning(lcDedicatedCatalog) << "catalogue not loaded:" << error.what();
    });
  }
  std::optional<Fetched> fetched = std::move(latest.value);
  // Empty only after a throw; an answer that merely says unavailable goes on below and keeps its
  // fetch time.
  if (!fetched) co_return State(DedicatedCatalog::fallbackUnavailable(), false);
  State fresh(std::move(fetched->catalog), false, fetched->savedAt);
  co_return fresh;
}

QCoro::Task<DedicatedCatalogNotifier::Fetched> DedicatedCatalogNotifier::_fetchLatest(QString locale) {
  // The shared pointer in the coroutine frame keeps the client alive for the whole request.
  const std::shared_ptr<DedicatedCatalogApi> api = ref().read(dedicatedCatalogApiServiceProvider);
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  const auto alive = lifetime();

  DedicatedCatalog catalog = co_await api->fetchCatalog(std::move(locale));
  // An unavailable catalogue (the unavailable answer, not a thrown failure) still counts as
  // fetched now; it is shown but never replaces the stored copy.
  const platform::UtcTime now = platform::Scheduler::instance().now();
  // The cache is a raw pointer taken before the await, so it is used only while the notifier
  // lives. A throw from the write would reach the caller's attempt and count as a failed fetch.
  if (alive && catalog.status != DedicatedCatalogAvailability::unavailable) {
    co_await cache->writeEnvelope<DedicatedCatalog>(kCacheKey, CacheEnvelope<DedicatedCatalog>(catalog, now),
                                                    &encodeDedicatedCatalog);
  }
  Fetched fetched{std::move(catalog), now};
  co_return fetched;
}

// The parameters are taken by value because this coroutine runs on after build() has finished and
// its locals are gone.
QCoro::Task<void> DedicatedCatalogNotifier::_refreshInBackground(QString locale, State cached) {
  const auto alive = lifetime();
  setState(AsyncValue<State>::data(
      cached.copyWith({.isFromCache = true, .lastError = std::nullopt, .clearLastError = true})));

  platform::Attempt<Fetched> latest = co_await platform::attempt(_fetchLatest(std::move(locale)));
  if (latest.error) {
    platform::handleError(latest.error, [](const std::exception& error) {
      qCWarning(lcDedicatedCatalog) << "catalogue refresh failed:" << error.what();
    });
  }
  const std::optional<Fetched> fetched = std::move(latest.value);

  // This check has to stay between the await and the setState calls below; the logging above does
  // not need the notifier.
  if (!alive) co_return;
  if (!fetched) {
    setState(AsyncValue<State>::data(
        cached.copyWith({.isFromCache = true, .lastError = QString::fromUtf16(kRefreshFailedText)})));
    co_return;
  }
  setState(AsyncValue<State>::data(State(std::move(fetched->catalog), false, fetched->savedAt)));
}

const platform::AsyncNotifierProvider<DedicatedCatalogNotifier, CachedLoadState<DedicatedCatalog>>
    dedicatedCatalogProvider{QStringLiteral("dedicatedCatalogProvider")};

}  // namespace brisvale
