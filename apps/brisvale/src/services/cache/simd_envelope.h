#pragma once

#include <optional>
#include <utility>

#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "services/cache/cache_envelope.h"

namespace brisvale {

// The "data" object and the time of an envelope read by simdjson; none where
// CacheEnvelope::fromJson gives none for the same text before it decodes the data.
inline std::optional<std::pair<platform::SimdValue, platform::UtcTime>> simdEnvelopeParts(platform::SimdValue json) {
  if (!json.is_object()) return std::nullopt;
  const platform::SimdField data = platform::field(json, "data");
  const platform::SimdField savedAt = platform::field(json, "saved_at");
  if (!data || !data->is_object() || !savedAt) return std::nullopt;
  const std::optional<platform::UtcTime> time = platform::parseIso(platform::textForm(*savedAt));
  if (!time) return std::nullopt;
  return std::pair(*data, *time);
}

// An envelope from a value read by simdjson; none where CacheEnvelope::fromJson gives none for
// the same text. `decode` takes the "data" object (a platform::SimdValue) and may throw.
template <typename T, typename SimdDecode>
std::optional<CacheEnvelope<T>> envelopeFromSimd(platform::SimdValue json, const SimdDecode& decode) {
  const auto parts = simdEnvelopeParts(json);
  if (!parts) return std::nullopt;
  try {
    return CacheEnvelope<T>(decode(parts->first), parts->second);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace brisvale
