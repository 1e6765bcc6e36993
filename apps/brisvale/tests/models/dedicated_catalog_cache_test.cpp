// The catalogue's cache codec and the freshness rule of a stored copy.

#include <gtest/gtest.h>

#include <chrono>

#include "models/dedicated_catalog_cache.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::parseJson;

TEST(DedicatedCatalogCacheTest, FreshOnlyFromZeroToUnderSixtySeconds) {
  using namespace std::chrono_literals;
  const platform::UtcTime now = platform::fromMillis(1'782'460'800'000);
  const std::pair<std::chrono::microseconds, bool> ages[] = {
      {-1s, false},  // saved in the future: the clock was set back
      {-1us, false}, {0s, true}, {59s, true}, {59'999'999us, true}, {60s, false}, {3600s, false},
  };
  for (const auto& [age, fresh] : ages) {
    EXPECT_EQ(isDedicatedCatalogCacheFresh(now - age, now), fresh) << age.count() << " us";
  }
}

TEST(DedicatedCatalogCacheTest, CodecIsTheJsonForm) {
  DedicatedCatalog catalog = DedicatedCatalog::fallbackUnavailable();
  catalog.catalogVersion = 3;
  EXPECT_EQ(encodeDedicatedCatalog(catalog), catalog.toJson());
  EXPECT_EQ(decodeDedicatedCatalog(encodeDedicatedCatalog(catalog)), catalog);
  // An unreadable stored copy throws, which the cache store reads as no copy.
  EXPECT_THROW(decodeDedicatedCatalog(parseJson(R"({"domestic_intent_regions": [{"provider_summary": 5}]})")),
               platform::JsonTypeError);
}

}  // namespace
}  // namespace brisvale
