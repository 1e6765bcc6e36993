#pragma once

#include <QString>
#include <QStringView>

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace platform {

// UTF-8 to QString; invalid sequences become U+FFFD.
QString fromUtf8(std::string_view utf8);
// QString to UTF-8; a lone surrogate becomes U+FFFD (3 bytes).
std::string toUtf8(const QString& text);

// Whether `utf8` is the text's UTF-8 form as toUtf8 writes it, without allocating.
bool equalsUtf8(QStringView text, std::string_view utf8) noexcept;

// Bytes of the UTF-8 form of a text, as toUtf8 writes it, without allocating: 1, 2 or 3 bytes
// per code unit, 4 per surrogate pair, 3 for a lone surrogate.
qsizetype utf8Length(QStringView text) noexcept;

// The text form of a JSON value: a string is itself; every other value is its compact JSON
// text (null -> "null", true -> "true", 7 -> "7", 443.0 -> "443.0", ["a","b"] -> ["a","b"]).
QString textForm(const Json& value);
// As above; a missing value (nullptr) reads "null".
QString textForm(const Json* value);

// JSON values of texts, for toJson of the models: a string; null when absent; an array of
// strings.
Json jsonText(const QString& text);
Json jsonText(const std::optional<QString>& text);
Json jsonTextList(const QStringList& texts);

// The one whitespace definition: ECMAScript \s, that is U+0009-U+000D, U+0020, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
// (QString::trimmed differs: it also strips U+0085 and keeps U+FEFF.)
bool isWs(char16_t c) noexcept;
// The text without leading and trailing whitespace (isWs).
QString trimWs(const QString& text);
QStringView trimWs(QStringView text) noexcept;
// True when the text is empty or whitespace only.
bool isBlank(QStringView text) noexcept;

// The text cut to at most `maxUnits` UTF-16 code units: a longer text becomes its first
// `maxUnits - 1` units and "…"; a surrogate pair at the cut is dropped whole, never split.
// A text of `maxUnits` units or fewer comes back unchanged; `maxUnits` below 1 gives "".
QString cutWithEllipsis(const QString& text, qsizetype maxUnits);

}  // namespace platform
