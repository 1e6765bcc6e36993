#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/text_pool.h"
#include "platform/core/utc_time.h"

// Lenient readers for JSON from the backend, the service and stored caches.
//
// Every reader takes a value or a pointer to one (as `field` returns it); a nullptr and a JSON
// null both count as missing. Numeric text is read once, by one rule:
//   - leading and trailing whitespace (trimWs, ECMAScript \s) is ignored;
//   - one leading "+" or "-" is allowed;
//   - integers are ASCII decimal digits only ("0x1F", "1e3", "2.0", "1_000" are not integers)
//     and must fit in 64 bits;
//   - reals are digits with an optional "." fraction and an optional exponent ("1.5", ".5",
//     "5.", "-2e-3"); "NaN", "Infinity", hex and values outside the double range are refused.
// An integral double (443.0) is not an integer: its text form "443.0" fails the integer rule.

namespace platform {

// The error of a value whose JSON type is wrong where the type is required.
class JsonTypeError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "null", "boolean", "number", "string", "array" or "object".
const char* jsonTypeName(const Json& value) noexcept;

// The first of `keys` present in `obj` with a non-null value; nullptr when none is, or when
// `obj` is not an object. The pointer points into `obj`.
const Json* field(const Json& obj, std::initializer_list<std::string_view> keys);
const Json* field(const Json& obj, std::string_view key);

// Numeric text by the rule above.
std::optional<qint64> parseDecimalInt(QStringView text);
std::optional<double> parseDecimalDouble(QStringView text);

// Text form of any value but null (see textForm): a number 7 reads "7", true reads "true".
std::optional<QString> readText(const Json& value);
std::optional<QString> readText(const Json* value);
// The same, a string taken from `pool`: a text seen before in the document shares its data.
std::optional<QString> readText(const Json* value, TextPool& pool);

// A JSON integer, or any other value whose text form is an integer by the rule above
// ("443", " +443 "). 443.0, true, "abc" and null give absent.
std::optional<qint64> readInt(const Json& value);
std::optional<qint64> readInt(const Json* value);

// The two named integer rules of the backend's answers. Both count a number outside the 64-bit
// range (an integer literal too big for 64 bits is stored as a double) and a numeric text that
// overflows as absent.
// - Rejecting: readInt; a fraction, even 2.0, is absent (999.0 -> absent).
// - Truncating: a JSON number with a fraction is truncated toward zero (12.9 -> 12, -2.7 -> -2);
//   a text is read by the integer rule above ("12.9" -> absent); anything else is absent.
std::optional<qint64> readIntRejectingFraction(const Json& value);
std::optional<qint64> readIntRejectingFraction(const Json* value);
std::optional<qint64> readIntTruncatingFraction(const Json& value);
std::optional<qint64> readIntTruncatingFraction(const Json* value);

// A JSON number, or any other value whose text form is a real by the rule above.
std::optional<double> readDouble(const Json& value);
std::optional<double> readDouble(const Json* value);

// How readBool treats blanks around a text: trimmed (" TRUE " is true) or kept (it is neither).
enum class BoolText { trimmed, exact };

// A JSON boolean; any other value but null by its text form in lower case: "true" and "1" give
// true, "false" and "0" give false, anything else absent.
std::optional<bool> readBool(const Json& value, BoolText blanks = BoolText::trimmed);
std::optional<bool> readBool(const Json* value, BoolText blanks = BoolText::trimmed);

// A JSON boolean, or absent for a missing or null value; any other value throws JsonTypeError
// naming `what` (the key) in its message.
std::optional<bool> readStrictBool(const Json& value, std::string_view what = {});
std::optional<bool> readStrictBool(const Json* value, std::string_view what = {});

// True only for the JSON value true.
bool readFlag(const Json& value) noexcept;
bool readFlag(const Json* value) noexcept;

// The text of a value (readText), trimmed; empty or unreadable gives absent; otherwise parsed
// by parseIso (a time without a zone is local).
std::optional<UtcTime> readTime(const Json& value);
std::optional<UtcTime> readTime(const Json* value);

// The object elements of an array, in order; other elements are skipped. Not an array: empty.
std::vector<Json> readObjectList(const Json& value);
std::vector<Json> readObjectList(const Json* value);
// As readObjectList, but an element that is not an object fails the whole list with
// JsonTypeError. Not an array: empty.
std::vector<Json> readObjectListStrict(const Json& value, std::string_view what = {});
std::vector<Json> readObjectListStrict(const Json* value, std::string_view what = {});

struct TextListRule {
  bool trimElements = false;    // trim each element's text form
  bool skipNulls = false;       // drop null elements instead of reading "null"
  bool scalarAsSingle = false;  // a non-array value gives its text form, trimmed, as one element
};

// A list of texts: for an array, each element's text form (by `rule`), empty texts dropped,
// in order. A missing or null value gives an empty list, and so does any other value unless
// `rule.scalarAsSingle`.
QStringList readTextList(const Json& value, TextListRule rule = {});
QStringList readTextList(const Json* value, TextListRule rule = {});
// Tags: each element's text form trimmed, empty ones dropped; not an array gives none.
QStringList readTags(const Json& value);
QStringList readTags(const Json* value);
QStringList readTags(const Json* value, TextPool& pool);

// Members by key: `obj` that is not an object reads as an empty one, and a missing member and
// a JSON null both count as absent; each reads its member as the reader of the same name reads
// a value.

// The value when it is an object, else a shared empty object.
const Json& objectOrEmpty(const Json& value);
// The member when it is an object, else a shared empty object.
const Json& readObject(const Json& obj, std::string_view key);
// True when the member is an object.
bool hasObject(const Json& obj, std::string_view key);

std::optional<QString> readText(const Json& obj, std::string_view key);
QString readTextOr(const Json& obj, std::string_view key, const QString& fallback);
// As readText, with an empty text read as absent.
std::optional<QString> readNonEmptyText(const Json& obj, std::string_view key);

// readInt: a fraction (even 2.0), a truth value or unreadable text is absent.
std::optional<qint64> readInt(const Json& obj, std::string_view key);
// readInt, 0 when absent.
qint64 readIntOrZero(const Json& obj, std::string_view key);

std::optional<UtcTime> readTime(const Json& obj, std::string_view key);
bool readFlag(const Json& obj, std::string_view key);
std::optional<bool> readBool(const Json& obj, std::string_view key, BoolText blanks = BoolText::trimmed);

// The elements of a list member, each as an object (an element that is not one reads as an
// empty object). Absent or null gives no elements; any other value that is not a list throws
// JsonTypeError naming the key.
std::vector<const Json*> readObjectItems(const Json& obj, std::string_view key);

}  // namespace platform
