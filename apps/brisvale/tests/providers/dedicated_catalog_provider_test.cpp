// The dedicated catalogue provider on virtual time: the stored copy at once and its background
// refresh by age, the first fetch without a copy, what a refresh publishes and stores, and one
// fetch per process; once end to end against the backend simulator.

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "../services/account_api_test_support.h"
#include "account_provider_fixture.h"
#include "models/dedicated_catalog_cache.h"
#include "platform/async/scheduler.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/core/utc_time.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "providers/account_providers.h"
#include "providers/dedicated_catalog_provider.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::UtcTime;
using State = DedicatedCatalogNotifier::State;
using Availability = DedicatedCatalogAvailability;
using namespace Qt::Literals::StringLiterals;

const QString kKey = QString::fromLatin1(CacheKeys::dedicatedCatalog);
constexpr auto kLatency = 2s;  // of every fetch of the fake

DedicatedCatalog catalogOfVersion(qint64 version) {
  DedicatedCatalog catalog = DedicatedCatalog::fallbackEmpty();
  catalog.status = Availability::ready;
  catalog.catalogVersion = version;
  catalog.internationalEnabled = true;
  return catalog;
}

// The catalogue fetch, answered after kLatency of virtual time.
class FakeCatalogApi final : public DedicatedCatalogApi {
 public:
  QCoro::Task<DedicatedCatalog> fetchCatalog(QString locale) override {
    locales.push_back(locale);
    const bool fail = throws;
    DedicatedCatalog answered = answer;  // a copy: co_return of a member would move from it
    co_await platform::Scheduler::instance().delay(kLatency);
    if (fail) throw platform::JsonTypeError("\"provider_summary\" is string, not an object");
    co_return answered;
  }

  DedicatedCatalog answer = catalogOfVersion(7);
  bool throws = false;
  std::vector<QString> locales;
};

// A container over the fake, an in-memory preference store and virtual time; one per table row.
struct CatalogWorld {
  CatalogWorld() {
    container.overrideWithValue(localCacheStoreProvider, &cache);
    container.overrideWithValue(dedicatedCatalogApiServiceProvider, std::shared_ptr<DedicatedCatalogApi>(api));
  }

  UtcTime start() const { return platform::VirtualScheduler::defaultStart(); }

  // Stores an envelope as the provider writes it, saved `age` before the start.
  void seed(const DedicatedCatalog& catalog, std::chrono::microseconds age) {
    seedText(platform::jsonToQString(Json{{"saved_at", platform::toUtf8(platform::formatIso(start() - age))},
                                          {"data", encodeDedicatedCatalog(catalog)}}));
  }
  void seedText(const QString& text) { scheduler.run(preferences.setString(kKey, text)); }
  // The stored text as the last successful write left it.
  std::optional<QString> stored() const {
    const Json& values = preferences.committedValues();
    const auto found = values.find(platform::toUtf8(kKey));
    if (found == values.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
  }
  // The catalogue of the stored envelope.
  std::optional<DedicatedCatalog> storedCatalog() const {
    const std::optional<QString> text = stored();
    if (!text) return std::nullopt;
    return decodeDedicatedCatalog(platform::jsonFromQString(*text)["data"]);
  }

  State value() { return *container.read(dedicatedCatalogProvider).loadedValue(); }
  // Builds the provider and lets everything it started end.
  State settle() {
    scheduler.run(container.future(dedicatedCatalogProvider));
    scheduler.advanceBy(10s);
    return value();
  }

  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler scoped{scheduler};
  platform::MemoryPreferenceStore preferences;
  FixedPreferenceStoreSource source{preferences};
  LocalCacheStore cache{source};
  std::shared_ptr<FakeCatalogApi> api = std::make_shared<FakeCatalogApi>();
  platform::ProviderContainer container;
};

TEST(DedicatedCatalogProviderTest, StoredCopyIsShownAtOnceAndRefreshedByAge) {
  const struct {
    const char* name;
    std::chrono::microseconds age;
    bool refreshes;
  } cases[] = {
      {"saved in the future", -1s, true},  // a clock set back must not keep it for ever
      {"saved just now", 0s, false},      {"59 s old", 59s, false}, {"60 s old", 60s, true}, {"a day old", 24h, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogWorld f;
    f.seed(catalogOfVersion(3), c.age);
    const QString before = *f.stored();
    std::vector<State> published;
    auto subscription = f.container.listen(dedicatedCatalogProvider, [&](const auto&, const auto& next) {
      if (next.hasValue()) published.push_back(*next.valueOrNull());
    });

    // The stored copy, before any time passes and before any answer.
    const State shown = f.scheduler.run(f.container.future(dedicatedCatalogProvider));
    EXPECT_EQ(f.scheduler.elapsed(), 0ms);
    EXPECT_EQ(shown, State(catalogOfVersion(3), true, f.start() - c.age));
    EXPECT_EQ(f.api->locales.size(), c.refreshes ? 1u : 0u);

    f.scheduler.advanceBy(10s);
    if (c.refreshes) {
      EXPECT_EQ(f.value(), State(catalogOfVersion(7), false, f.start() + kLatency));
      EXPECT_EQ(f.storedCatalog(), catalogOfVersion(7));
      EXPECT_EQ(published.back(), f.value());
    } else {
      EXPECT_EQ(f.value(), shown);
      EXPECT_EQ(*f.stored(), before);
    }
    EXPECT_EQ(f.api->locales, std::vector<QString>(c.refreshes ? 1 : 0, u"zh"_s));
  }
}

TEST(DedicatedCatalogProviderTest, FirstFetchWithoutAStoredCopy) {
  const struct {
    const char* name;
    std::function<void(CatalogWorld&)> arrange;
    Availability status;
    bool savedNow;
    bool stored;
  } cases[] = {
      {"published", [](auto&) {}, Availability::ready, true, true},
      {"nothing on offer", [](auto& f) { f.api->answer = DedicatedCatalog::fallbackEmpty(); }, Availability::empty,
       true, true},
      {"unavailable", [](auto& f) { f.api->answer = DedicatedCatalog::fallbackUnavailable(); },
       Availability::unavailable, true, false},
      {"fetch throws", [](auto& f) { f.api->throws = true; }, Availability::unavailable, false, false},
      {"store refuses the write", [](auto& f) { f.preferences.setFailWrites(true); }, Availability::unavailable, false,
       false},
      {"stored copy unreadable",
       [](auto& f) {
         f.seedText(
             uR"({"saved_at": "2026-06-26T07:00:00Z", "data": {"personal_regions": [{"provider_summary": []}]}})"_s);
       },
       Availability::ready, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogWorld f;
    c.arrange(f);
    auto subscription = f.container.listen(dedicatedCatalogProvider, [](const auto&, const auto&) {});
    // While the fetch runs the screens have no value (and read the empty catalogue).
    f.container.read(dedicatedCatalogProvider);
    f.scheduler.runPending();
    EXPECT_FALSE(f.container.read(dedicatedCatalogProvider).hasValue());

    const State loaded = f.settle();
    EXPECT_EQ(loaded.data().status, c.status);
    EXPECT_FALSE(loaded.isFromCache());
    EXPECT_EQ(loaded.savedAt(), c.savedNow ? std::optional<UtcTime>(f.start() + kLatency) : std::nullopt);
    EXPECT_EQ(loaded.lastError(), std::nullopt);
    if (c.stored) {
      EXPECT_EQ(f.storedCatalog(), loaded.data());
    } else {
      EXPECT_EQ(f.stored(), std::nullopt);
    }
    EXPECT_EQ(f.api->locales.size(), 1u);
  }
}

TEST(DedicatedCatalogProviderTest, RefreshPublishesWhatItGets) {
  const struct {
    const char* name;
    std::function<void(CatalogWorld&)> arrange;
    std::function<State(const State& cached, UtcTime fetchedAt)> expected;
    bool storedChanges;
  } cases[] = {
      {"new catalogue", [](auto&) {}, [](const State&, UtcTime at) { return State(catalogOfVersion(7), false, at); },
       true},
      // No network: the unavailable catalogue is shown, the stored copy stays for the next start.
      {"unavailable", [](auto& f) { f.api->answer = DedicatedCatalog::fallbackUnavailable(); },
       [](const State&, UtcTime at) { return State(DedicatedCatalog::fallbackUnavailable(), false, at); }, false},
      {"fetch throws", [](auto& f) { f.api->throws = true; },
       [](const State& cached, UtcTime) {
         return cached.copyWith(
             {.isFromCache = true, .lastError = QString::fromUtf16(DedicatedCatalogNotifier::kRefreshFailedText)});
       },
       false},
      {"store refuses the write", [](auto& f) { f.preferences.setFailWrites(true); },
       [](const State& cached, UtcTime) {
         return cached.copyWith(
             {.isFromCache = true, .lastError = QString::fromUtf16(DedicatedCatalogNotifier::kRefreshFailedText)});
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogWorld f;
    f.seed(catalogOfVersion(3), 2min);
    c.arrange(f);
    const std::optional<QString> before = f.stored();
    const State cached(catalogOfVersion(3), true, f.start() - 2min);

    EXPECT_EQ(f.settle(), c.expected(cached, f.start() + kLatency));
    EXPECT_EQ(f.stored() != before, c.storedChanges);
  }
}

TEST(DedicatedCatalogProviderTest, FetchedOncePerProcess) {
  CatalogWorld f;
  f.seed(catalogOfVersion(3), 5min);
  {
    auto first = f.container.listen(dedicatedCatalogProvider, [](const auto&, const auto&) {});
    auto second = f.container.listen(dedicatedCatalogProvider, [](const auto&, const auto&) {});
    f.container.read(dedicatedCatalogProvider);
    f.scheduler.advanceBy(10s);
  }
  // Nobody listens any more; the value stays, and later screens get it without a new fetch.
  f.scheduler.advanceBy(10min);
  auto later = f.container.listen(dedicatedCatalogProvider, [](const auto&, const auto&) {});
  f.scheduler.advanceBy(10s);
  EXPECT_EQ(f.value(), State(catalogOfVersion(7), false, f.start() + kLatency));
  EXPECT_EQ(f.api->locales.size(), 1u);
}

// The provider with the real client against the backend simulator over HTTPS (real time).
class DedicatedCatalogProviderSimulatorTest : public ::testing::Test {
 protected:
  DedicatedCatalogProviderSimulatorTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    container.overrideWithValue(localCacheStoreProvider, &cache);
    container.overrideWithValue(backendEndpointProvider, BackendEndpoint{sim.origin(), sim.clientConfiguration()});
    credentials.signIn(u"stored-credential"_s);  // stored, and still not sent
  }

  devstack::BackendSimulator sim;
  devstack::DedicatedStoreArea& area = sim.addArea(std::make_unique<devstack::DedicatedStoreArea>());
  testing::MemoryCredentials credentials;
  LocalCacheStore cache{credentials.source};
  platform::ProviderContainer container;
};

TEST_F(DedicatedCatalogProviderSimulatorTest, FetchesStoresAndShowsTheStoredCopyNextTime) {
  const State first = platform::waitForTask(container.future(dedicatedCatalogProvider));
  EXPECT_EQ(first.data(), DedicatedCatalog::fromJson(devstack::DedicatedStoreArea::sampleCatalog()));
  EXPECT_FALSE(first.isFromCache());
  ASSERT_EQ(sim.hits(QString::fromLatin1(devstack::DedicatedStoreArea::kCatalog)), 1);
  EXPECT_EQ(sim.requests().back().target, "/api/dedicated-node/catalog?brand=tarnwick&locale=zh");
  EXPECT_EQ(sim.requests().back().header("Authorization"), std::nullopt);

  // A later start shows the fresh stored copy and asks nothing.
  const platform::testing::SpawnedWork started;
  platform::ProviderContainer next;
  next.overrideWithValue(localCacheStoreProvider, &cache);
  next.overrideWithValue(backendEndpointProvider, BackendEndpoint{sim.origin(), sim.clientConfiguration()});
  const State second = platform::waitForTask(next.future(dedicatedCatalogProvider));
  EXPECT_EQ(second.data(), first.data());
  EXPECT_TRUE(second.isFromCache());
  ASSERT_TRUE(started.waitUntilEnded());  // a background refresh, had one started, has ended
  EXPECT_EQ(sim.hits(QString::fromLatin1(devstack::DedicatedStoreArea::kCatalog)), 1);
}

}  // namespace
}  // namespace brisvale
