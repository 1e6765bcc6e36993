// Fuzz target: the standard codec's decoders. Any bytes decode or are refused without a crash,
// and whatever decodes as a value encodes to bytes that decode to the same encoding again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/embedding/standard_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::DecodedMessage decoded = platform::decodeMessage(data, size);
  if (decoded.value) {
    const std::vector<uint8_t> once = platform::encodeValue(*decoded.value);
    const platform::DecodedMessage again = platform::decodeMessage(once.data(), once.size());
    if (!again.value || platform::encodeValue(*again.value) != once) std::abort();
  }
  return 0;
}
