/*
 * Turns loosely typed JSON into optional integers, reals, booleans, texts, times and lists, with
 * bad input read as absent or empty except where a strict reader or readObjectItems throws
 * JsonTypeError. Readers that take a pointer mostly swap nullptr for a shared null and forward to
 * the value form, while those that take a key look the member up with field first. Numeric strings
 * pass through the text form into parseDecimalInt or parseDecimalDouble, which check the whole
 * text before giving a number. Two function-local constants, a null and an empty object, back the
 * references returned when there is nothing to point at.
 */
#include "platform/core/lenient.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/lenient_rules.h"
#include "platform/core/text.h"

namespace platform {

namespace {

// One null for the whole program, so the returned reference never dangles; a function-local static
// is also initialised safely when threads race to the first call.
const Json& nullJson() {
  static const Json kNull;
  return kNull;
}

const Json& deref(const Json* value) { return value ? *value : nullJson(); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string typeMessage(std::string_view expected, std::string_view what, const Json& got) {
  return lenient_rules::typeMessage(expected, what, jsonTypeName(got));
}

}  // namespace

namespace lenient_rules {

// Truncation comes before the range check, so the bounds apply to the whole number that is
// converted: -2.7 becomes -2.0 and then -2. NaN and the infinities survive trunc and are refused
// by isfinite.
std::optional<qint64> truncateToInt(double value) {
  const double truncated = std::trunc(value);
  // 2^63 is exact as a double; every double in [-2^63, 2^63) converts without loss of range.
  constexpr double kLimit = 9223372036854775808.0;
  // The upper bound is excluded and the lower one allowed, because -2^63 fits qint64 and 2^63 does
  // not. Casting a double outside the range would be undefined behaviour.
  if (!std::isfinite(truncated) || truncated >= kLimit || truncated < -kLimit) return std::nullopt;
  return static_cast<qint64>(truncated);
}

// Matching is on the whole text after lowering the case, so "TRUE" gives true, while "yes", "01"
// and an empty text give absent. With BoolText::exact, " true" matches nothing.
std::optional<bool> boolFromText(QString text, BoolText blanks) {
  if (blanks == BoolText::trimmed) {
    text = trimWs(text);
  }
  text = text.toLower();
  if (text == u"true" || text == u"1") {
    return true;
  }
  if (text == u"false" || text == u"0") {
    return false;
  }
  return std::nullopt;
}

// An empty `what` leaves out the quoted part, as in: expected boolean or null, got string.
std::string typeMessage(std::string_view expected, std::string_view what, std::string_view got) {
  std::string message = "expected ";
  message += expected;
  if (!what.empty()) {
    message += " for \"";
    message += what;
    message += '"';
  }
  message += ", got ";
  message += got;
  return message;
}

}  // namespace lenient_rules

const char* jsonTypeName(const Json& value) noexcept { return value.type_name(); }

// The order of `keys` is their priority, and a null under an earlier key falls through to the
// next: {"a": null, "b": 5} with keys a, b gives the 5. Values such as false, 0 and "" count as
// present.
const Json* field(const Json& obj, std::initializer_list<std::string_view> keys) {
  if (!obj.is_object()) {
    return nullptr;
  }
  for (const std::string_view key : keys) {
    const auto it = obj.find(key);
    if (it != obj.end() && !it->is_null()) {
      return &*it;
    }
  }
  return nullptr;
}

const Json* field(const Json& obj, std::string_view key) { return field(obj, {key}); }

std::optional<qint64> parseDecimalInt(QStringView text) {
  text = trimWs(text);
  qsizetype i = 0;
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    i = 1;
  }
  // Refuses an empty text, a blank one and a lone sign; without this the loop would not run and
  // they would read as 0.
  if (i >= text.size()) {
    return std::nullopt;
  }
  // Accumulate as a negative number so that the most negative value fits.
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!isDigit(c)) {
      return std::nullopt;
    }
    const int digit = c - u'0';
    // Tests before multiplying, since signed overflow is undefined. Division rounds toward zero,
    // which gives the smallest value that can still take this digit: at -922337203685477580 the
    // digit 8 passes and reaches kMin exactly, while for 9 the bound is -922337203685477579 and
    // the text is refused.
    if (value < (kMin + digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 - digit;
  }
  if (!negative) {
    // "9223372036854775808" without a minus gets this far as kMin, whose negation does not fit.
    if (value == kMin) {
      return std::nullopt;
    }
    value = -value;
  }
  return value;
}

// Checks the grammar while copying the accepted characters to `ascii`, then lets from_chars
// convert them independently of the locale. A leading "+" is skipped rather than copied because
// from_chars does not accept one; a sign in the exponent is kept.
std::optional<double> parseDecimalDouble(QStringView text) {
  text = trimWs(text);
  std::string ascii;
  ascii.reserve(static_cast<std::size_t>(text.size()));
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') {
      ascii.push_back('-');
    }
    ++i;
  }
  int mantissaDigits = 0;
  auto takeDigits = [&]() {
    int count = 0;
    while (i < text.size() && isDigit(text[i].unicode())) {
      ascii.push_back(static_cast<char>(text[i].unicode()));
      ++i;
      ++count;
    }
    return count;
  };
  mantissaDigits += takeDigits();
  if (i < text.size() && text[i] == u'.') {
    ascii.push_back('.');
    ++i;
    mantissaDigits += takeDigits();
  }
  // One digit on either side of the point is enough, so "5." and ".5" pass, while ".", "-" and
  // "e5" stop here.
  if (mantissaDigits == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ascii.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
      ascii.push_back(static_cast<char>(text[i].unicode()));
      ++i;
    }
    if (takeDigits() == 0) {
      return std::nullopt;
    }
  }
  // Anything left over refuses the whole text, so "1.5kg" is absent rather than 1.5.
  if (i != text.size()) {
    return std::nullopt;
  }
  double value = 0;
  const char* begin = ascii.data();
  const char* end = begin + ascii.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  // The grammar is already checked, but the magnitude is not: "1e999" fails here as out of range.
  if (ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<QString> readText(const Json& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  return textForm(value);
}

std::optional<QString> readText(const Json* value) { return readText(deref(value)); }

namespace {

// The text form, a string's taken from `pool` when there is one.
QString pooledTextForm(const Json& value, TextPool* pool) {
  // Only strings go to the pool, read by reference without copying the std::string; other types
  // get their text form built afresh.
  if (pool != nullptr && value.is_string()) return pool->text(value.get_ref<const std::string&>());
  return textForm(value);
}

}  // namespace

std::optional<QString> readText(const Json* value, TextPool& pool) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  return pooledTextForm(*value, &pool);
}

std::optional<qint64> readInt(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return value.get<qint64>();
    case Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // Without this check a value such as 9223372036854775808 would turn negative in the cast
      // below.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
      }
      return static_cast<qint64>(u);
    }
    case Json::value_t::string:
      return parseDecimalInt(textForm(value));
    default:
      // The text form of null, a boolean, a double, an array or an object is never an integer.
      return std::nullopt;
  }
}

std::optional<qint64> readInt(const Json* value) { return readInt(deref(value)); }

std::optional<qint64> readIntRejectingFraction(const Json& value) { return readInt(value); }

std::optional<qint64> readIntRejectingFraction(const Json* value) { return readInt(deref(value)); }

std::optional<qint64> readIntTruncatingFraction(const Json& value) {
  // Integers keep out of the double path, which is exact only up to 2^53: 9007199254740993 would
  // come back as 9007199254740992.
  if (!value.is_number_float()) return readInt(value);
  return lenient_rules::truncateToInt(value.get<double>());
}

std::optional<qint64> readIntTruncatingFraction(const Json* value) { return readIntTruncatingFraction(deref(value)); }

std::optional<double> readDouble(const Json& value) {
  if (value.is_number()) {
    return value.get<double>();
  }
  if (value.is_string()) {
    return parseDecimalDouble(textForm(value));
  }
  return std::nullopt;
}

std::optional<double> readDouble(const Json* value) { return readDouble(deref(value)); }

// Numbers are judged by their text too, so 1 gives true, 0 gives false and 2 is absent.
std::optional<bool> readBool(const Json& value, BoolText blanks) {
  if (value.is_boolean()) {
    return value.get<bool>();
  }
  if (value.is_null()) {
    return std::nullopt;
  }
  return lenient_rules::boolFromText(textForm(value), blanks);
}

std::optional<bool> readBool(const Json* value, BoolText blanks) { return readBool(deref(value), blanks); }

std::optional<bool> readStrictBool(const Json& value, std::string_view what) {
  if (value.is_null()) {
    return std::nullopt;
  }
  if (!value.is_boolean()) {
    throw JsonTypeError(typeMessage("boolean or null", what, value));
  }
  return value.get<bool>();
}

std::optional<bool> readStrictBool(const Json* value, std::string_view what) {
  return readStrictBool(deref(value), what);
}

// The type test must come first: get<bool> throws on another type, and an exception leaving a
// noexcept function ends the program.
bool readFlag(const Json& value) noexcept { return value.is_boolean() && value.get<bool>(); }

bool readFlag(const Json* value) noexcept { return value && readFlag(*value); }

std::optional<UtcTime> readTime(const Json& value) {
  const std::optional<QString> text = readText(value);
  if (!text) {
    return std::nullopt;
  }
  // `trimmed` is a view into `text`, which therefore has to stay alive until parseIso returns.
  const QStringView trimmed = trimWs(QStringView(*text));
  if (trimmed.isEmpty()) {
    return std::nullopt;
  }
  return parseIso(trimmed);
}

std::optional<UtcTime> readTime(const Json* value) { return readTime(deref(value)); }

// The elements are copied, so the list stays valid after `value` is gone; the reserved size is an
// upper bound, as skipped elements count too.
std::vector<Json> readObjectList(const Json& value) {
  std::vector<Json> out;
  if (!value.is_array()) {
    return out;
  }
  out.reserve(value.size());
  for (const Json& element : value) {
    if (element.is_object()) {
      out.push_back(element);
    }
  }
  return out;
}

std::vector<Json> readObjectList(const Json* value) { return readObjectList(deref(value)); }

std::vector<Json> readObjectListStrict(const Json& value, std::string_view what) {
  std::vector<Json> out;
  if (!value.is_array()) {
    return out;
  }
  out.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_object()) {
      throw JsonTypeError(typeMessage("object elements", what, element));
    }
    out.push_back(element);
  }
  return out;
}

std::vector<Json> readObjectListStrict(const Json* value, std::string_view what) {
  return readObjectListStrict(deref(value), what);
}

namespace {

QStringList textList(const Json& value, TextListRule rule, TextPool* pool) {
  QStringList out;
  if (value.is_null()) {
    return out;
  }
  if (!value.is_array()) {
    if (rule.scalarAsSingle) {
      // Here the trim does not depend on `rule.trimElements`, and the text does not come from the
      // pool.
      const QString text = trimWs(textForm(value));
      if (!text.isEmpty()) {
        out.append(text);
      }
    }
    return out;
  }
  out.reserve(static_cast<qsizetype>(value.size()));
  for (const Json& element : value) {
    if (rule.skipNulls && element.is_null()) {
      continue;
    }
    QString text = pooledTextForm(element, pool);
    if (rule.trimElements) {
      text = trimWs(text);
    }
    // Tested after the optional trim, so a blank element "  " is dropped with trimElements and
    // kept without it.
    if (!text.isEmpty()) {
      out.append(std::move(text));
    }
  }
  return out;
}

}  // namespace

QStringList readTextList(const Json& value, TextListRule rule) { return textList(value, rule, nullptr); }

QStringList readTextList(const Json* value, TextListRule rule) { return readTextList(deref(value), rule); }

QStringList readTags(const Json& value) {
  if (!value.is_array()) {
    return {};
  }
  return readTextList(value, TextListRule{.trimElements = true});
}

QStringList readTags(const Json* value) { return readTags(deref(value)); }

QStringList readTags(const Json* value, TextPool& pool) {
  if (value == nullptr || !value->is_array()) return {};
  return textList(*value, TextListRule{.trimElements = true}, &pool);
}

// The result refers either to the argument or to the static object, so the argument must outlive
// its use.
const Json& objectOrEmpty(const Json& value) {
  static const Json empty = Json::object();
  return value.is_object() ? value : empty;
}

const Json& readObject(const Json& obj, std::string_view key) {
  const Json* value = field(obj, key);
  // The temporary null is not an object, so objectOrEmpty returns its static and the reference
  // does not point at the temporary.
  return value != nullptr ? objectOrEmpty(*value) : objectOrEmpty(Json());
}

bool hasObject(const Json& obj, std::string_view key) {
  const Json* value = field(obj, key);
  return value != nullptr && value->is_object();
}

std::optional<QString> readText(const Json& obj, std::string_view key) { return readText(field(obj, key)); }

// The fallback replaces only an absent member; an empty string is returned as it is.
QString readTextOr(const Json& obj, std::string_view key, const QString& fallback) {
  return readText(obj, key).value_or(fallback);
}

std::optional<QString> readNonEmptyText(const Json& obj, std::string_view key) {
  auto value = readText(obj, key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

std::optional<qint64> readInt(const Json& obj, std::string_view key) { return readInt(field(obj, key)); }

qint64 readIntOrZero(const Json& obj, std::string_view key) { return readInt(obj, key).value_or(0); }

std::optional<UtcTime> readTime(const Json& obj, std::string_view key) { return readTime(field(obj, key)); }

bool readFlag(const Json& obj, std::string_view key) { return readFlag(field(obj, key)); }

std::optional<bool> readBool(const Json& obj, std::string_view key, BoolText blanks) {
  return readBool(field(obj, key), blanks);
}

// The pointers lead into `obj` or to the shared empty object, so they hold only while `obj` lives
// unchanged. Positions match those in the list, since no element is skipped.
std::vector<const Json*> readObjectItems(const Json& obj, std::string_view key) {
  const Json* list = field(obj, key);
  std::vector<const Json*> items;
  if (list == nullptr) return items;
  if (!list->is_array()) {
    throw JsonTypeError("\"" + std::string(key) + "\" is " + jsonTypeName(*list) + ", not a list");
  }
  items.reserve(list->size());
  for (const Json& element : *list) items.push_back(&objectOrEmpty(element));
  return items;
}

}  // namespace platform
