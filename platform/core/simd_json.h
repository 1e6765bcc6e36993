#pragma once

#include <simdjson.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
  // Bytes simdjson may read past a text's end; their content does not matter.
  static constexpr std::size_t kPadding = simdjson::SIMDJSON_PADDING;

  // `readableAfter`: how many bytes past the text's end belong to its buffer (its spare
  // capacity). With kPadding of them the text is read where it is; otherwise it is copied first.
  static std::optional<SimdDocument> tryParse(std::string_view text, std::size_t readableAfter = 0);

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

// The bytes past the text's end that its buffer holds, for SimdDocument::tryParse.
inline std::size_t spareCapacity(const std::string& text) noexcept { return text.capacity() - text.size(); }
inline std::size_t spareCapacity(const QByteArray& text) noexcept {
  return static_cast<std::size_t>(text.capacity() - text.size());
}

// The elements and members of a value known to be an array or an object.
simdjson::dom::array arrayOf(SimdValue value);
simdjson::dom::object objectOf(SimdValue value);

// The value as parseJson gives it: members in order, a duplicate key's last value at the first
// key's place.
Json toJson(SimdValue value);

// tryParseJson(text)'s value, read by simdjson where it can and by tryParseJson otherwise, the
// text's spare capacity serving as simdjson's padding when it holds kPadding bytes. A large
// string value keeps kPadding bytes of spare capacity, so that a later read of it as JSON needs
// no copy; one of 64 KB or more that fills at least half of the text's buffer (at most one does:
// a file's large text) takes that buffer over, already in memory and large enough for it: `text`
// is left empty then, else as it was, and the caller frees what it holds. simdjson's document,
// once read, goes to `dispose` when given (to be freed elsewhere), else it is freed here.
std::optional<Json> tryReadJson(std::string& text, const std::function<void(SimdDocument)>& dispose = {});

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
