#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/dedicated_catalog.h"
#include "platform/state/provider.h"
#include "services/cache/cached_load_state.h"
#include "services/dedicated_catalog_api_service.h"

// The dedicated-line catalogue of the process: fetched without a credential, kept in the cache
// envelope "cache.dedicated_catalog.v1" and shown from there at once.
namespace brisvale {

// One DedicatedCatalogApiService on backendEndpointProvider, kept by the container; tests
// override it.
extern const platform::Provider<std::shared_ptr<DedicatedCatalogApi>> dedicatedCatalogApiServiceProvider;
// "zh": the catalogue is always asked for in Chinese, whatever the language of the screens.
extern const platform::Provider<QString> dedicatedCatalogLocaleProvider;

// Stale-while-revalidate, never failing. A readable stored copy is the value at once (from
// cache, its save time); unless it is fresh (0 <= age < 60 s by Scheduler::instance().now())
// one background refresh starts, which publishes whatever the fetch gives (also the
// unavailable catalogue: the stored copy then stays for the next start) or, when the refresh
// itself throws, the stored copy again with kRefreshFailedText. Without a stored copy the fetch
// is awaited; when it throws the value is the unavailable catalogue without a save time.
// A fetched catalogue is stored unless it is the unavailable one. Nothing else refreshes it.
class DedicatedCatalogNotifier final : public platform::AsyncNotifier<CachedLoadState<DedicatedCatalog>> {
 public:
  using State = CachedLoadState<DedicatedCatalog>;

  static constexpr char16_t kRefreshFailedText[] = u"网络异常，已显示上次独享地区目录";

 protected:
  QCoro::Task<State> build() override;

 private:
  // Fetches and stores; returns the catalogue with its save time.
  struct Fetched {
    DedicatedCatalog catalog;
    platform::UtcTime savedAt{};
  };
  QCoro::Task<Fetched> _fetchLatest(QString locale);
  QCoro::Task<void> _refreshInBackground(QString locale, State cached);
};

extern const platform::AsyncNotifierProvider<DedicatedCatalogNotifier, CachedLoadState<DedicatedCatalog>>
    dedicatedCatalogProvider;

}  // namespace brisvale
