#pragma once

#include <optional>
#include <string>

#include "platform/async/off_thread.h"
#include "platform/core/simd_json.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/simd_envelope.h"

namespace brisvale {

// LocalCacheStore::readEnvelope with the stored text read by simdjson straight into the value
// (`simdDecode`); on any simdjson error the text goes through `decode` as readEnvelope reads it.
template <typename T, typename SimdDecode>
QCoro::Task<std::optional<CacheEnvelope<T>>> readEnvelopeWithSimdjson(const LocalCacheStore& store, QString key,
                                                                      typename CacheEnvelope<T>::Decode decode,
                                                                      SimdDecode simdDecode) {
  return store.readEnvelopeText<T>(std::move(key), [decode = std::move(decode), simdDecode = std::move(simdDecode)](
                                                       const std::string* text, bool large) {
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
