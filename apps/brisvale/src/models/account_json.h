#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/utc_time.h"

// Reading rules of the account answers and caches. Every reader takes an object (anything else
// reads as an empty object) and a key; a missing key and a JSON null both count as absent.
namespace brisvale::account_json {

// The value when it is an object, else a shared empty object.
const platform::Json& asMap(const platform::Json& value);

// The member when it is an object, else a shared empty object.
const platform::Json& objectAt(const platform::Json& map, std::string_view key);
// True when the member is an object.
bool hasObject(const platform::Json& map, std::string_view key);

// The member's text form (numbers in decimal, booleans "true"/"false"); null reads as absent.
std::optional<QString> text(const platform::Json& map, std::string_view key);
QString textOr(const platform::Json& map, std::string_view key, const QString& fallback);
// As text, with an empty text read as absent.
std::optional<QString> nonEmptyText(const platform::Json& map, std::string_view key);

// A JSON integer, or a text form that is a decimal integer; a fraction (even 2.0), a truth
// value or unreadable text reads as absent.
std::optional<qint64> lenientInt(const platform::Json& map, std::string_view key);
// lenientInt, 0 when absent.
qint64 wholeNumberOrZero(const platform::Json& map, std::string_view key);

// The text, trimmed, as an ISO-8601 date or date-time (no zone: local time) in UTC; empty or
// unreadable reads as absent.
std::optional<platform::UtcTime> time(const platform::Json& map, std::string_view key);

// True only for the JSON value true.
bool flag(const platform::Json& map, std::string_view key);

// A JSON boolean; another value by its trimmed lower-case text ("true"/"1", "false"/"0");
// anything else, absent included, gives `fallback`.
bool readBool(const platform::Json& map, std::string_view key, bool fallback);

// The elements of a list member, each as an object (an element that is not one reads as an
// empty object). Absent or null gives no elements; any other value that is not a list throws
// platform::JsonTypeError naming the key.
std::vector<const platform::Json*> objectItems(const platform::Json& map, std::string_view key);

}  // namespace brisvale::account_json
