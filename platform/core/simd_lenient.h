#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/utc_time.h"

// The lenient readers of lenient.h for values read by simdjson, by the same rules and with the
// same results as for the same text read by parseJson. A duplicate key counts with its last
// value, as parseJson keeps it.

namespace platform {

// A member as `field` finds it; absent stands for a missing or null value.
using SimdField = std::optional<SimdValue>;

// "null", "boolean", "number", "string", "array" or "object".
const char* jsonTypeName(SimdValue value) noexcept;

// The first of `keys` present in `obj` with a non-null value; absent when none is, or when `obj`
// is not an object.
SimdField field(SimdValue obj, std::initializer_list<std::string_view> keys);
SimdField field(SimdValue obj, std::string_view key);

// Text form as textForm(const Json&) gives it for the same value.
QString textForm(SimdValue value);

std::optional<QString> readText(SimdValue value);
std::optional<QString> readText(const SimdField& value);
std::optional<QString> readText(const SimdField& value, TextPool& pool);

std::optional<qint64> readInt(SimdValue value);
std::optional<qint64> readInt(const SimdField& value);
std::optional<qint64> readIntRejectingFraction(const SimdField& value);
std::optional<qint64> readIntTruncatingFraction(SimdValue value);
std::optional<qint64> readIntTruncatingFraction(const SimdField& value);

std::optional<double> readDouble(SimdValue value);
std::optional<double> readDouble(const SimdField& value);

std::optional<bool> readBool(SimdValue value, BoolText blanks = BoolText::trimmed);
std::optional<bool> readBool(const SimdField& value, BoolText blanks = BoolText::trimmed);

std::optional<bool> readStrictBool(const SimdField& value, std::string_view what = {});

bool readFlag(SimdValue value) noexcept;
bool readFlag(const SimdField& value) noexcept;

std::optional<UtcTime> readTime(const SimdField& value);

// The object elements of an array, in order; other elements are skipped. Not an array: empty.
std::vector<SimdValue> readObjectList(const SimdField& value);
// As readObjectList, but an element that is not an object throws JsonTypeError.
std::vector<SimdValue> readObjectListStrict(const SimdField& value, std::string_view what = {});

QStringList readTextList(const SimdField& value, TextListRule rule = {});
QStringList readTags(const SimdField& value);
QStringList readTags(const SimdField& value, TextPool& pool);

}  // namespace platform
