#pragma once

#include <optional>

#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "services/cache/cache_envelope.h"

namespace brisvale {

// An envelope from a value read by simdjson; none where CacheEnvelope::fromJson gives none for
// the same text. `decode` takes the "data" object (a platform::SimdValue) and may throw.
template <typename T, typename SimdDecode>
std::optional<CacheEnvelope<T>> envelopeFromSimd(platform::SimdValue json, const SimdDecode& decode) {
  if (!json.is_object()) return std::nullopt;
  const platform::SimdField data = platform::field(json, "data");
  const platform::SimdField savedAt = platform::field(json, "saved_at");
  if (!data || !data->is_object() || !savedAt) return std::nullopt;
  const std::optional<platform::UtcTime> time = platform::parseIso(platform::textForm(*savedAt));
  if (!time) return std::nullopt;
  try {
    return CacheEnvelope<T>(decode(*data), *time);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace brisvale
