#include "platform/core/simd_json.h"

#include <atomic>
#include <string>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::atomic<std::uint64_t> documentsParsed{0};

// The number of elements or members, or 0 where simdjson only knows it is large.
template <typename Scope>
std::size_t countOf(const Scope& scope) {
  const std::size_t count = scope.size();
  return count < 0xFFFFFF ? count : 0;
}

// Strings from this size on keep room for the padding of a later read as JSON.
constexpr std::size_t kPaddedStringBytes = 64 * 1024;

}  // namespace

std::uint64_t detail::simdDocumentsParsed() noexcept { return documentsParsed.load(std::memory_order_acquire); }

std::optional<SimdDocument> SimdDocument::tryParse(std::string_view text, std::size_t readableAfter) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  documentsParsed.fetch_add(1, std::memory_order_acq_rel);
  auto parser = std::make_unique<simdjson::dom::parser>();
  if (parser->allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS) return std::nullopt;
  SimdValue root;
  // Read in place where the buffer allows: a large copy costs more in fresh pages than in copying.
  const bool copy = readableAfter < kPadding;
  if (parser->parse(text.data(), text.size(), copy).get(root) != simdjson::SUCCESS) return std::nullopt;
  return SimdDocument(std::move(parser), root);
}

simdjson::dom::array arrayOf(SimdValue value) {
  simdjson::dom::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) return {};
  return array;
}

simdjson::dom::object objectOf(SimdValue value) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return {};
  return object;
}

namespace {

// toJson, where a large string may take over `spare`'s buffer (then left empty).
Json treeOf(SimdValue value, std::string* spare) {
  using simdjson::dom::element_type;
  switch (value.type()) {
    case element_type::ARRAY: {
      const simdjson::dom::array elements = arrayOf(value);
      Json array = Json::array();
      array.get_ref<Json::array_t&>().reserve(countOf(elements));
      for (const SimdValue element : elements) array.push_back(treeOf(element, spare));
      return array;
    }
    case element_type::OBJECT: {
      // Reserved: the members' keys are const, so a growing list would copy them.
      const simdjson::dom::object members = objectOf(value);
      Json object = Json::object();
      object.get_ref<Json::object_t&>().reserve(countOf(members));
      for (const simdjson::dom::key_value_pair member : members) {
        object[std::string(member.key)] = treeOf(member.value, spare);
      }
      return object;
    }
    case element_type::INT64: {
      // parseJson keeps a non-negative integer as unsigned ("-0" as signed: the same value).
      const std::int64_t number = value.get_int64().value_unsafe();
      if (number >= 0) return Json(static_cast<std::uint64_t>(number));
      return Json(number);
    }
    case element_type::UINT64:
      return Json(static_cast<std::uint64_t>(value.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
      return Json(value.get_double().value_unsafe());
    case element_type::STRING: {
      const std::string_view text = value.get_string().value_unsafe();
      std::string copy;
      if (text.size() >= kPaddedStringBytes) {
        // Only a string that fills most of the buffer takes it: little of it stays unused.
        if (spare != nullptr && spare->capacity() >= text.size() + SimdDocument::kPadding &&
            text.size() >= spare->capacity() / 2) {
          copy = std::move(*spare);  // the buffer moves with its capacity
          spare->clear();
        }
        copy.reserve(text.size() + SimdDocument::kPadding);
      }
      copy.assign(text);  // within the capacity: no new buffer
      return Json(std::move(copy));
    }
    case element_type::BOOL:
      return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      break;
  }
  return Json();
}

}  // namespace

Json toJson(SimdValue value) { return treeOf(value, nullptr); }

std::optional<Json> tryReadJson(std::string& text, const std::function<void(SimdDocument)>& dispose) {
  if (std::optional<SimdDocument> document = SimdDocument::tryParse(text, spareCapacity(text))) {
    // simdjson's values live in its document, not in the text: the text's buffer is free now.
    Json json = treeOf(document->root(), &text);
    if (dispose) dispose(std::move(*document));
    return json;
  }
  return tryParseJson(text);
}

}  // namespace platform
