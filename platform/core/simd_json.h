#pragma once

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/json.h"
#include "platform/core/simd_value.h"

namespace platform {

// One JSON text read by simdjson. Accepts a subset of what parseJson accepts (an optional BOM,
// nesting up to kMaxJsonDepth) and gives the same values; anything simdjson refuses (integers
// beyond 64 bits included) gives absent, and the caller reads the text with parseJson instead,
// so that errors and their messages stay parseJson's.
class SimdDocument final {
 public:
  static std::optional<SimdDocument> tryParse(std::string_view text);

  SimdValue root() const { return root_; }

 private:
  SimdDocument(std::unique_ptr<simdjson::dom::parser> parser, SimdValue root)
      : parser_(std::move(parser)), root_(root) {}

  std::unique_ptr<simdjson::dom::parser> parser_;
  SimdValue root_;
};

namespace detail {
// Counts the documents parsed so far in the process: a document parsed later may reuse the
// memory of one freed before, so whatever is known by a place in a document holds only while
// this stays the same.
std::uint64_t simdDocumentsParsed() noexcept;
}  // namespace detail

// The elements and members of a value known to be an array or an object.
simdjson::dom::array arrayOf(SimdValue value);
simdjson::dom::object objectOf(SimdValue value);

// The value as parseJson gives it: members in order, a duplicate key's last value at the first
// key's place.
Json toJson(SimdValue value);

// tryParseJson(text)'s value, read by simdjson where it can and by tryParseJson otherwise.
std::optional<Json> tryReadJson(std::string_view text);

// Reads `text` with simdjson and calls `read` on its root; on any simdjson error parses it with
// parseJson (which throws JsonParseError as usual) and calls `read` on that value.
template <typename Read>
auto readJsonText(std::string_view text, Read&& read) {
  if (const std::optional<SimdDocument> document = SimdDocument::tryParse(text)) {
    return read(document->root());
  }
  const Json json = parseJson(text);
  return read(json);
}

}  // namespace platform
