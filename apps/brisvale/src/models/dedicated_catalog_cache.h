#pragma once

#include <chrono>

#include "models/dedicated_catalog.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

// How the dedicated catalogue is kept in its cache envelope ("cache.dedicated_catalog.v1") and
// when a stored copy is still fresh enough to skip the background refresh.
namespace brisvale {

// The envelope's "data": DedicatedCatalog::toJson.
platform::Json encodeDedicatedCatalog(const DedicatedCatalog& catalog);
// DedicatedCatalog::fromJson; throws what it throws (an unreadable copy counts as no cache).
DedicatedCatalog decodeDedicatedCatalog(const platform::Json& data);

// A stored copy younger than this is shown without a refresh.
inline constexpr std::chrono::seconds kDedicatedCatalogFreshFor{60};

// True when 0 <= now - savedAt < 60 s. A save time in the future is stale: a clock set back
// would otherwise keep an old catalogue until it caught up.
bool isDedicatedCatalogCacheFresh(platform::UtcTime savedAt, platform::UtcTime now);

}  // namespace brisvale
