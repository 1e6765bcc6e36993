/*
 * Converts the dedicated catalogue to and from its cached JSON and judges a stored copy's age.
 */
#include "models/dedicated_catalog_cache.h"

namespace brisvale {

platform::Json encodeDedicatedCatalog(const DedicatedCatalog& catalog) { return catalog.toJson(); }

DedicatedCatalog decodeDedicatedCatalog(const platform::Json& data) { return DedicatedCatalog::fromJson(data); }

bool isDedicatedCatalogCacheFresh(platform::UtcTime savedAt, platform::UtcTime now) {
  const auto age = now - savedAt;
  // An age of exactly 60 s is already stale.
  return age >= decltype(age)::zero() && age < kDedicatedCatalogFreshFor;
}

}  // namespace brisvale
