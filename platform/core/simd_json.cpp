#include "platform/core/simd_json.h"

#include <atomic>

namespace platform {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::atomic<std::uint64_t> documentsParsed{0};

}  // namespace

std::uint64_t detail::simdDocumentsParsed() noexcept { return documentsParsed.load(std::memory_order_acquire); }

std::optional<SimdDocument> SimdDocument::tryParse(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  documentsParsed.fetch_add(1, std::memory_order_acq_rel);
  auto parser = std::make_unique<simdjson::dom::parser>();
  if (parser->allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS) return std::nullopt;
  SimdValue root;
  if (parser->parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;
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

Json toJson(SimdValue value) {
  using simdjson::dom::element_type;
  switch (value.type()) {
    case element_type::ARRAY: {
      Json array = Json::array();
      for (const SimdValue element : arrayOf(value)) array.push_back(toJson(element));
      return array;
    }
    case element_type::OBJECT: {
      Json object = Json::object();
      for (const simdjson::dom::key_value_pair member : objectOf(value)) {
        object[std::string(member.key)] = toJson(member.value);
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
    case element_type::STRING:
      return Json(std::string(value.get_string().value_unsafe()));
    case element_type::BOOL:
      return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      break;
  }
  return Json();
}

std::optional<Json> tryReadJson(std::string_view text) {
  if (const std::optional<SimdDocument> document = SimdDocument::tryParse(text)) return toJson(document->root());
  return tryParseJson(text);
}

}  // namespace platform
