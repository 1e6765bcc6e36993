/*
 * Looks up members of simdjson values and reads them leniently as text, numbers, booleans, times
 * or lists. A look-up gives an optional value, which the readers take directly: the overloads for
 * a field deal with absence and then pass on to those for a value. Look-ups go through a
 * per-thread list of the last object's members, so asking one object for many fields walks it
 * once. Several readers fall back on the text form, and doubles and containers get theirs from a
 * Json tree, so both kinds of value share one format. Results of type SimdValue still refer to the
 * document, which must outlive them.
 */
#include "platform/core/simd_lenient.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/lenient_rules.h"
#include "platform/core/text.h"

namespace platform {

namespace {

using simdjson::dom::element_type;

bool isNull(const SimdField& value) { return !value || value->is_null(); }

// A key's length and its first, middle and last bytes in one word: keys a reader asks for
// differ from a member's there, so a look-up compares one word per member and the bytes only on
// a match.
std::uint64_t keyTag(std::string_view key) noexcept {
  // For example "port" has length 4 and the bytes 0x70, 0x72 (at index 2) and 0x74, which gives
  // 0x04707274.
  const std::size_t n = key.size();
  // An empty key has no bytes to read. No other key gets 0, since its length sets a bit from 24
  // up.
  if (n == 0) return 0;
  // Through unsigned char, as a signed char from 0x80 on would extend its sign over the other
  // parts of the word.
  const auto byte = [&key](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])); };
  return (static_cast<std::uint64_t>(n) << 24) | (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
}

// One bit of 64 per tag: a key whose bit no member has is absent without a scan.
std::uint64_t tagBit(std::uint64_t tag) noexcept { return std::uint64_t{1} << ((tag * 0x9E37'79B9'7F4A'7C15u) >> 58); }

// Key and value only refer to the document, so an entry must not be used once the document is
// freed.
struct Member {
  std::uint64_t tag;
  std::string_view key;
  SimdValue value;
};

// The members of the object looked into last on this thread, in order: a reader asks one object
// for many fields, and each look-up then scans this compact list instead of the document. An
// object is known by its first key's place in its document, which holds while no document has
// been parsed since (a new one may reuse a freed one's memory).
struct MemberList {
  std::uint64_t documentsParsed = 0;
  const char* firstKey = nullptr;
  std::uint64_t tagBits = 0;
  std::vector<Member> members;
};

// Gives this thread's list, refilled only when the object or the count of parsed documents
// differs. The next call on the thread may overwrite it, so a caller finishes with one object
// before it asks for another.
const MemberList& membersOf(simdjson::dom::object object) {
  thread_local MemberList list;
  const auto first = object.begin();
  // An empty object has no first key to be known by, so the list is emptied and the next object
  // with members fills it afresh.
  if (first == object.end()) {
    list.firstKey = nullptr;
    list.tagBits = 0;
    list.members.clear();
    return list;
  }
  const char* firstKey = (*first).key.data();
  const std::uint64_t parsed = detail::simdDocumentsParsed();
  // The place alone is not enough: after another parse, on whichever thread, the same address may
  // belong to a different object.
  if (list.firstKey != firstKey || list.documentsParsed != parsed) {
    // Clearing keeps the vector's memory, so later objects seldom allocate.
    list.members.clear();
    list.tagBits = 0;
    for (const simdjson::dom::key_value_pair member : object) {
      const std::uint64_t tag = keyTag(member.key);
      list.members.push_back(Member{tag, member.key, member.value});
      list.tagBits |= tagBit(tag);
    }
    list.firstKey = firstKey;
    list.documentsParsed = parsed;
  }
  return list;
}

// The last value of `key` among the members; parseJson keeps that one of a duplicate key.
SimdField lastValue(const MemberList& list, std::string_view key) {
  const std::uint64_t tag = keyTag(key);
  // A clear bit proves the key absent. A set bit may come from another key's tag, so the scan
  // still decides.
  if ((list.tagBits & tagBit(tag)) == 0) return std::nullopt;
  // Backwards, so that {"a":1,"a":2} gives 2.
  for (auto member = list.members.rbegin(); member != list.members.rend(); ++member) {
    // Equal tags do not mean equal keys: "port" and "part" share length, first, middle and last
    // byte, so the bytes have the last word.
    if (member->tag == tag && member->key == key) return member->value;
  }
  return std::nullopt;
}

}  // namespace

const char* jsonTypeName(SimdValue value) noexcept {
  switch (value.type()) {
    case element_type::ARRAY:
      return "array";
    case element_type::OBJECT:
      return "object";
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      return "number";
    case element_type::STRING:
      return "string";
    case element_type::BOOL:
      return "boolean";
    case element_type::NULL_VALUE:
      break;
  }
  return "null";
}

// The order of `keys` sets the priority, not the order in the document. With keys a, b the object
// {"b":1,"a":null} gives 1, as a null moves on to the next key.
SimdField field(SimdValue obj, std::initializer_list<std::string_view> keys) {
  if (!obj.is_object()) return std::nullopt;
  const MemberList& members = membersOf(objectOf(obj));
  for (const std::string_view key : keys) {
    const SimdField value = lastValue(members, key);
    if (!isNull(value)) return value;
  }
  return std::nullopt;
}

SimdField field(SimdValue obj, std::string_view key) { return field(obj, {key}); }

// Strings come without quotes. The types that leave the switch are converted to Json first, so the
// last call picks the overload for Json and does not recurse.
QString textForm(SimdValue value) {
  switch (value.type()) {
    case element_type::STRING:
      return fromUtf8(value.get_string().value_unsafe());
    case element_type::INT64:
      return QString::number(static_cast<qint64>(value.get_int64().value_unsafe()));
    case element_type::UINT64:
      return QString::number(static_cast<quint64>(value.get_uint64().value_unsafe()));
    case element_type::BOOL:
      return value.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::NULL_VALUE:
      return QStringLiteral("null");
    case element_type::DOUBLE:
    case element_type::ARRAY:
    case element_type::OBJECT:
      break;
  }
  // Doubles, lists and objects in the reference's own format.
  return textForm(toJson(value));
}

std::optional<QString> readText(SimdValue value) {
  // Tested first, as textForm would give the word "null" as if it were text.
  if (value.is_null()) return std::nullopt;
  return textForm(value);
}

std::optional<QString> readText(const SimdField& value) {
  if (!value) return std::nullopt;
  return readText(*value);
}

namespace {

// The text form, a string's taken from `pool` when there is one.
QString pooledTextForm(SimdValue value, TextPool* pool) {
  // Only strings go through the pool; other values have their text built anew.
  if (pool != nullptr && value.is_string()) return pool->text(value.get_string().value_unsafe());
  return textForm(value);
}

}  // namespace

std::optional<QString> readText(const SimdField& value, TextPool& pool) {
  if (isNull(value)) return std::nullopt;
  return pooledTextForm(*value, &pool);
}

// A double is absent even when it is whole, so 5.0 gives nothing while 5 gives 5.
std::optional<qint64> readInt(SimdValue value) {
  switch (value.type()) {
    case element_type::INT64:
      return static_cast<qint64>(value.get_int64().value_unsafe());
    case element_type::UINT64: {
      const std::uint64_t u = value.get_uint64().value_unsafe();
      // From 9223372036854775808 on, the cast would turn the number negative, so such a value is
      // absent.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
      return static_cast<qint64>(u);
    }
    case element_type::STRING:
      return parseDecimalInt(textForm(value));
    default:
      return std::nullopt;
  }
}

std::optional<qint64> readInt(const SimdField& value) {
  if (!value) return std::nullopt;
  return readInt(*value);
}

// readInt already gives absent for a double, so no further check is needed.
std::optional<qint64> readIntRejectingFraction(const SimdField& value) { return readInt(value); }

std::optional<qint64> readIntTruncatingFraction(SimdValue value) {
  // Only a JSON double is truncated here; a string follows readInt's rule for strings.
  if (value.type() != element_type::DOUBLE) return readInt(value);
  return lenient_rules::truncateToInt(value.get_double().value_unsafe());
}

std::optional<qint64> readIntTruncatingFraction(const SimdField& value) {
  if (!value) return std::nullopt;
  return readIntTruncatingFraction(*value);
}

std::optional<double> readDouble(SimdValue value) {
  switch (value.type()) {
    case element_type::INT64:
      // Integers beyond 2^53 may lose their lowest digits here.
      return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return value.get_double().value_unsafe();
    case element_type::STRING:
      return parseDecimalDouble(textForm(value));
    default:
      return std::nullopt;
  }
}

std::optional<double> readDouble(const SimdField& value) {
  if (!value) return std::nullopt;
  return readDouble(*value);
}

std::optional<bool> readBool(SimdValue value, BoolText blanks) {
  if (value.is_bool()) return value.get_bool().value_unsafe();
  // Without this the text "null" would be judged as a boolean word.
  if (value.is_null()) return std::nullopt;
  // Numbers are judged by their text too: 1 arrives as "1".
  return lenient_rules::boolFromText(textForm(value), blanks);
}

std::optional<bool> readBool(const SimdField& value, BoolText blanks) {
  if (!value) return std::nullopt;
  return readBool(*value, blanks);
}

// Unlike readBool, takes no text for a boolean: the string "true" throws, while a missing or null
// value is absent.
std::optional<bool> readStrictBool(const SimdField& value, std::string_view what) {
  if (isNull(value)) return std::nullopt;
  if (!value->is_bool()) {
    throw JsonTypeError(lenient_rules::typeMessage("boolean or null", what, jsonTypeName(*value)));
  }
  return value->get_bool().value_unsafe();
}

// Only a JSON true counts; the string "true" and the number 1 give false.
bool readFlag(SimdValue value) noexcept { return value.is_bool() && value.get_bool().value_unsafe(); }

bool readFlag(const SimdField& value) noexcept { return value && readFlag(*value); }

std::optional<UtcTime> readTime(const SimdField& value) {
  const std::optional<QString> text = readText(value);
  if (!text) return std::nullopt;
  const QStringView trimmed = trimWs(QStringView(*text));
  // Blank text counts as no time and does not reach the parser.
  if (trimmed.isEmpty()) return std::nullopt;
  return parseIso(trimmed);
}

std::vector<SimdValue> readObjectList(const SimdField& value) {
  std::vector<SimdValue> out;
  if (!value || !value->is_array()) return out;
  for (const SimdValue element : arrayOf(*value)) {
    if (element.is_object()) out.push_back(element);
  }
  return out;
}

// Strict about elements only: a value that is no array still gives an empty list. [{}, 3] throws
// at the 3, naming "number", and a null element throws as well.
std::vector<SimdValue> readObjectListStrict(const SimdField& value, std::string_view what) {
  std::vector<SimdValue> out;
  if (!value || !value->is_array()) return out;
  for (const SimdValue element : arrayOf(*value)) {
    if (!element.is_object()) {
      throw JsonTypeError(lenient_rules::typeMessage("object elements", what, jsonTypeName(element)));
    }
    out.push_back(element);
  }
  return out;
}

namespace {

// Shared by the list readers; `pool` may be null, and then each text is built anew.
QStringList textList(const SimdField& value, TextListRule rule, TextPool* pool) {
  QStringList out;
  if (isNull(value)) return out;
  if (!value->is_array()) {
    if (rule.scalarAsSingle) {
      // A single value is trimmed whatever trimElements says. An object counts as one too, in its
      // JSON text form.
      const QString text = trimWs(textForm(*value));
      if (!text.isEmpty()) out.append(text);
    }
    return out;
  }
  const simdjson::dom::array elements = arrayOf(*value);
  out.reserve(static_cast<qsizetype>(elements.size()));
  for (const SimdValue element : elements) {
    // Without skipNulls a null element enters the list as the text "null".
    if (rule.skipNulls && element.is_null()) continue;
    QString text = pooledTextForm(element, pool);
    if (rule.trimElements) text = trimWs(text);
    // Tested after trimming, so an element of blanks alone is dropped only under trimElements.
    if (!text.isEmpty()) out.append(std::move(text));
  }
  return out;
}

}  // namespace

QStringList readTextList(const SimdField& value, TextListRule rule) { return textList(value, rule, nullptr); }

QStringList readTags(const SimdField& value) {
  // Keeps a lone scalar from becoming a tag, whatever the rule's default for scalars is.
  if (!value || !value->is_array()) return {};
  return readTextList(value, TextListRule{.trimElements = true});
}

QStringList readTags(const SimdField& value, TextPool& pool) {
  if (!value || !value->is_array()) return {};
  return textList(value, TextListRule{.trimElements = true}, &pool);
}

}  // namespace platform
