#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The one JSON value type: keeps object members in insertion order and tells integers from
// doubles.
using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects that parseJson accepts.
inline constexpr int kMaxJsonDepth = 512;

class JsonParseError final : public std::runtime_error {
 public:
  JsonParseError(const std::string& message, std::size_t position) : std::runtime_error(message), position_(position) {}
  // Byte offset in the input near which parsing stopped.
  std::size_t position() const noexcept { return position_; }

 private:
  std::size_t position_;
};

// JSON text of a value. indent -1 gives the compact form, 2 the form for files and reports.
// Non-ASCII is written as UTF-8 and "/" is not escaped; invalid UTF-8 inside strings is
// replaced by U+FFFD. Never throws.
std::string dumpJson(const Json& value, int indent = -1);
QByteArray toJsonBytes(const Json& value, int indent = -1);
QString jsonToQString(const Json& value, int indent = -1);

// Strict parse of one JSON text (UTF-8, an optional BOM, surrounding blanks allowed).
// Throws JsonParseError on malformed input, invalid UTF-8 or nesting deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
Json parseJson(const QByteArray& text);
Json parseJson(const char* text);
Json jsonFromQString(const QString& text);

// As parseJson, absent instead of throwing.
std::optional<Json> tryParseJson(std::string_view text) noexcept;
std::optional<Json> tryParseJson(const QByteArray& text) noexcept;
std::optional<Json> tryParseJson(const char* text) noexcept;

}  // namespace platform
