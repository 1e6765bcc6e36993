/*
 * Implements a map that keeps its pairs in insertion order and searches them one by one, plus a
 * few helpers of the value type it holds. set() keeps keys unique by replacing an equal one, while
 * append() adds without looking. Where a key occurs twice, find() and remove() act on the first.
 */
#include "platform/embedding/encodable_value.h"

#include <algorithm>

namespace platform {

EncodableMap::EncodableMap() = default;
EncodableMap::EncodableMap(const EncodableMap&) = default;
EncodableMap::EncodableMap(EncodableMap&&) noexcept = default;
EncodableMap& EncodableMap::operator=(const EncodableMap&) = default;
EncodableMap& EncodableMap::operator=(EncodableMap&&) noexcept = default;
EncodableMap::~EncodableMap() = default;

EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  // Goes through set(), so a repeated key keeps its first place and takes the last value: a=1,
  // b=2, a=3 becomes a=3, b=2.
  for (const Entry& entry : entries) {
    set(entry.first, entry.second);
  }
}

const EncodableValue* EncodableMap::find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    // string() gives null for keys of other types, which text lookup passes over.
    const std::string* text = entry.first.string();
    if (text != nullptr && *text == key) {
      return &entry.second;
    }
  }
  return nullptr;
}

EncodableValue* EncodableMap::find(std::string_view key) {
  // Casting const away is fine here because this overload runs on a non-const map.
  return const_cast<EncodableValue*>(std::as_const(*this).find(key));
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) {
      return &entry.second;
    }
  }
  return nullptr;
}

// Adding a pair may move the others in memory, so don't keep pointers from find() across this
// call.
void EncodableMap::set(EncodableValue key, EncodableValue value) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

// Saves the search that set() does; the caller answers for unique keys.
void EncodableMap::append(EncodableValue key, EncodableValue value) {
  entries_.emplace_back(std::move(key), std::move(value));
}

bool EncodableMap::remove(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& entry) {
    const std::string* text = entry.first.string();
    return text != nullptr && *text == key;
  });
  if (it == entries_.end()) {
    return false;
  }
  // The remaining pairs keep their order, which matters for equality.
  entries_.erase(it);
  return true;
}

std::size_t EncodableMap::size() const noexcept { return entries_.size(); }
bool EncodableMap::empty() const noexcept { return entries_.empty(); }
EncodableMap::const_iterator EncodableMap::begin() const noexcept { return entries_.begin(); }
EncodableMap::const_iterator EncodableMap::end() const noexcept { return entries_.end(); }
EncodableMap::iterator EncodableMap::begin() noexcept { return entries_.begin(); }
EncodableMap::iterator EncodableMap::end() noexcept { return entries_.end(); }

// Order is part of a map's value: the same pairs in another order differ.
bool operator==(const EncodableMap& a, const EncodableMap& b) { return a.entries_ == b.entries_; }

EncodableValue EncodableValue::int64(int64_t value) {
  EncodableValue result;
  // Stored as int64_t whatever its size, so a 5 made here is still reported as int64.
  result.value_ = value;
  return result;
}

// Accepts both integer widths and widens the smaller. For other types it returns false and leaves
// *out as it was; out must not be null.
bool EncodableValue::integer(int64_t* out) const noexcept {
  if (const int32_t* small = getIf<int32_t>()) {
    *out = *small;
    return true;
  }
  if (const int64_t* wide = getIf<int64_t>()) {
    *out = *wide;
    return true;
  }
  return false;
}

const char* EncodableValue::typeName() const noexcept {
  switch (type()) {
    case EncodableType::null:
      return "null";
    case EncodableType::boolean:
      return "bool";
    case EncodableType::int32:
      return "int32";
    case EncodableType::int64:
      return "int64";
    case EncodableType::float64:
      return "double";
    case EncodableType::string:
      return "string";
    case EncodableType::uint8List:
      return "uint8_list";
    case EncodableType::int32List:
      return "int32_list";
    case EncodableType::int64List:
      return "int64_list";
    case EncodableType::float64List:
      return "double_list";
    case EncodableType::list:
      return "list";
    case EncodableType::map:
      return "map";
  }
  // Reached only if type() gives a value outside the cases above.
  return "unknown";
}

}  // namespace platform
