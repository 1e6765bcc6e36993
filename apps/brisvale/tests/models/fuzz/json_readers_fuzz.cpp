// Fuzz target: the simdjson reader against the nlohmann reference. Whatever simdjson reads, the
// reference reads too, to the same tree, the same line list, the same stored line-list envelope
// (or none) and the same lenient readings of the root's members.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/node_line_v2.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"
#include "providers/nodes_load_codec.h"
#include "services/cache/simd_envelope.h"

namespace {

// Aborts the process rather than returning an error, because a libFuzzer run reports an input as a
// finding when the process dies on it. Unlike assert, this also holds in builds with NDEBUG.
void check(bool same) {
  if (!same) std::abort();
}

// Finds the key separately on each side, so the two lookups must also agree on which member they
// return before the readings can match.
void checkMember(const platform::Json& json, platform::SimdValue simd, std::string_view key) {
  const platform::Json* a = platform::field(json, key);
  const platform::SimdField b = platform::field(simd, key);
  check(platform::readText(a) == platform::readText(b));
  check(platform::readInt(a) == platform::readInt(b));
  check(platform::readIntTruncatingFraction(a) == platform::readIntTruncatingFraction(b));
  const auto da = platform::readDouble(a);
  const auto db = platform::readDouble(b);
  // Two NaN readings count as equal although NaN differs from itself. Presence is compared first,
  // so *db is read only when both sides hold a number.
  check(da.has_value() == db.has_value() && (!da || *da == *db || (*da != *da && *db != *db)));
  check(platform::readBool(a) == platform::readBool(b));
  check(platform::readBool(a, platform::BoolText::exact) == platform::readBool(b, platform::BoolText::exact));
  check(platform::readFlag(a) == platform::readFlag(b));
  check(platform::readTags(a) == platform::readTags(b));
  check(platform::readTextList(a, {.skipNulls = true, .scalarAsSingle = true}) ==
        platform::readTextList(b, {.skipNulls = true, .scalarAsSingle = true}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<platform::SimdDocument> simd = platform::SimdDocument::tryParse(text);
  // The check runs one way: a text that simdjson refuses ends here, even where the reference would
  // accept it.
  if (!simd) return 0;
  const std::optional<platform::Json> reference = platform::tryParseJson(text);
  check(reference.has_value());
  const platform::SimdValue root = simd->root();
  check(platform::dumpJson(platform::toJson(root)) == platform::dumpJson(*reference));
  check(platform::textForm(root) == platform::textForm(*reference));
  check(brisvale::NodeLinesResponse::fromSimd(root) == brisvale::NodeLinesResponse::fromJson(*reference));
  using Envelope = brisvale::CacheEnvelope<brisvale::NodesLoadResult>;
  const std::optional<Envelope> envelope =
      brisvale::envelopeFromSimd<brisvale::NodesLoadResult>(root, brisvale::decodeNodesLoadResultSimd);
  // An array or scalar root goes to the reference as an absent object, while the simdjson side
  // gets the root itself and must reach the same result.
  const std::optional<platform::Json> object = reference->is_object() ? reference : std::optional<platform::Json>();
  check(envelope == Envelope::fromJson(object, brisvale::decodeNodesLoadResult));
  // items() on an array would yield its indexes as keys, so only objects go through the member
  // checks.
  if (reference->is_object()) {
    for (const auto& [key, value] : reference->items()) checkMember(*reference, root, key);
  }
  return 0;
}
