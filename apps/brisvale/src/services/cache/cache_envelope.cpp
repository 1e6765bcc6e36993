/*
 * Decodes stored cache text and save times, giving an empty optional instead of an error for
 * unusable input. CacheEnvelope relies on this to treat a damaged entry as no entry.
 */
#include "services/cache/cache_envelope.h"

namespace brisvale {

std::optional<platform::Json> tryDecodeJsonMap(const std::optional<QString>& text) {
  if (!text || platform::isBlank(*text)) {
    return std::nullopt;
  }
  std::optional<platform::Json> json = platform::tryParseJson(platform::toUtf8(*text));
  // Valid JSON is not enough: "[1]" parses but gives none, as callers look up members by name.
  if (!json || !json->is_object()) {
    return std::nullopt;
  }
  return json;
}

std::optional<platform::Json> tryDecodeJsonMapUtf8(std::optional<std::string_view> text) {
  // A blank text is no JSON either: it fails the parse below.
  if (!text) {
    return std::nullopt;
  }
  std::optional<platform::Json> json = platform::tryParseJson(*text);
  if (!json || !json->is_object()) {
    return std::nullopt;
  }
  return json;
}

// Going through the text form lets a value that is not a string reach the parser and be turned
// down there.
std::optional<platform::UtcTime> parseSavedAt(const platform::Json& savedAt) {
  return platform::parseIso(platform::textForm(savedAt));
}

}  // namespace brisvale
