#pragma once

#include <optional>
#include <string>

#include "platform/core/simd_json.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/simd_envelope.h"

namespace brisvale {

// LocalCacheStore::decodeEnvelope with the stored text read by simdjson straight into the value
// (`simdDecode`); on any simdjson error the text goes through `decode` as decodeEnvelope reads
// it. For a small text, on the calling thread.
template <typename T, typename SimdDecode>
std::optional<CacheEnvelope<T>> decodeEnvelopeWithSimdjson(const std::string* text,
                                                           const typename CacheEnvelope<T>::Decode& decode,
                                                           const SimdDecode& simdDecode) {
  if (text) {
    if (std::optional<platform::SimdDocument> document =
            platform::SimdDocument::tryParse(*text, platform::spareCapacity(*text))) {
      return envelopeFromSimd<T>(document->root(), simdDecode);
    }
  }
  return LocalCacheStore::decodeEnvelope<T>(text, decode, false);
}

}  // namespace brisvale
