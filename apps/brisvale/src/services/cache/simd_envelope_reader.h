#pragma once

#include <optional>
#include <string>

#include "platform/async/off_thread.h"
#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "services/cache/cache_envelope.h"
#include "services/cache/local_cache_store.h"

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

// LocalCacheStore::readEnvelope with the stored text read by simdjson straight into the value
// (`simdDecode`); on any simdjson error the text goes through `decode` as readEnvelope reads it.
template <typename T, typename SimdDecode>
QCoro::Task<std::optional<CacheEnvelope<T>>> readEnvelopeWithSimdjson(const LocalCacheStore& store, QString key,
                                                                      typename CacheEnvelope<T>::Decode decode,
                                                                      SimdDecode simdDecode) {
  return store.readEnvelopeText<T>(
      std::move(key), [decode = std::move(decode), simdDecode = std::move(simdDecode)](const std::string* text,
                                                                                       bool large) {
        if (text) {
          if (std::optional<platform::SimdDocument> document = platform::SimdDocument::tryParse(*text)) {
            std::optional<CacheEnvelope<T>> envelope = envelopeFromSimd<T>(document->root(), simdDecode);
            if (large) platform::releaseOffThread(std::move(*document));  // freed after the hand-back
            return envelope;
          }
        }
        return LocalCacheStore::decodeEnvelope<T>(text, decode, large);
      });
}

}  // namespace brisvale
