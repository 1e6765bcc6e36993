/*
 * Looks up a member by key and passes it to the platform's lenient readers, which receive a null
 * pointer when the lookup finds nothing. The object readers return references or pointers into the
 * caller's JSON instead of copies, so that JSON must outlive the result.
 */
#include "models/account_json.h"

#include "platform/core/lenient.h"

namespace brisvale::account_json {

using platform::Json;

const Json& asMap(const Json& value) {
  static const Json empty = Json::object();
  return value.is_object() ? value : empty;
}

// Json() is a null value, so asMap answers with its static empty object and no reference to the
// temporary escapes.
const Json& objectAt(const Json& map, std::string_view key) {
  const Json* value = platform::field(map, key);
  return value != nullptr ? asMap(*value) : asMap(Json());
}

bool hasObject(const Json& map, std::string_view key) {
  const Json* value = platform::field(map, key);
  return value != nullptr && value->is_object();
}

std::optional<QString> text(const Json& map, std::string_view key) {
  return platform::readText(platform::field(map, key));
}

QString textOr(const Json& map, std::string_view key, const QString& fallback) {
  return text(map, key).value_or(fallback);
}

// Only a text of length zero is dropped; one made of spaces is returned as it is.
std::optional<QString> nonEmptyText(const Json& map, std::string_view key) {
  auto value = text(map, key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

std::optional<qint64> lenientInt(const Json& map, std::string_view key) {
  return platform::readInt(platform::field(map, key));
}

qint64 wholeNumberOrZero(const Json& map, std::string_view key) { return lenientInt(map, key).value_or(0); }

std::optional<platform::UtcTime> time(const Json& map, std::string_view key) {
  return platform::readTime(platform::field(map, key));
}

bool flag(const Json& map, std::string_view key) { return platform::readFlag(platform::field(map, key)); }

bool readBool(const Json& map, std::string_view key, bool fallback) {
  return platform::readBool(platform::field(map, key), platform::BoolText::trimmed).value_or(fallback);
}

// The pointers lead into map, or to the shared empty object for an element of another kind, so the
// result has one entry per list element and positions still match.
std::vector<const Json*> objectItems(const Json& map, std::string_view key) {
  const Json* list = platform::field(map, key);
  std::vector<const Json*> items;
  if (list == nullptr) return items;
  if (!list->is_array()) {
    throw platform::JsonTypeError("\"" + std::string(key) + "\" is " + platform::jsonTypeName(*list) + ", not a list");
  }
  items.reserve(list->size());
  for (const Json& element : *list) items.push_back(&asMap(element));
  return items;
}

}  // namespace brisvale::account_json
