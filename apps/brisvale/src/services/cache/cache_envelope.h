#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/json.h"
#include "platform/core/json_writer.h"
#include "platform/core/text.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The lenient reader of stored JSON objects: absent, empty or blank text, text that is not
// JSON and JSON that is no object all give none.
std::optional<platform::Json> tryDecodeJsonMap(const std::optional<QString>& text);
// The same for a text as UTF-8 bytes.
std::optional<platform::Json> tryDecodeJsonMapUtf8(std::optional<std::string_view> text);

// The save time of a stored envelope: the text form of "saved_at" as an ISO-8601 date-time
// (a time without a zone is local time), in UTC; none when it does not parse.
std::optional<platform::UtcTime> parseSavedAt(const platform::Json& savedAt);

// A cached value with the time it was saved (always UTC). Stored as one JSON object with
// exactly "saved_at" (ISO-8601, milliseconds, microseconds only when not zero, "Z") and then
// "data" (the object the value's encoder makes). The format version lives in the key name.
template <typename T>
class CacheEnvelope final {
 public:
  using Encode = std::function<platform::Json(const T&)>;
  // Turns a JSON object into a value; may throw, which reads as no envelope.
  using Decode = std::function<T(const platform::Json&)>;

  CacheEnvelope(T data, platform::UtcTime savedAt) : data_(std::move(data)), savedAt_(savedAt) {}

  const T& data() const { return data_; }
  platform::UtcTime savedAt() const { return savedAt_; }

  platform::Json toJson(const Encode& encode) const {
    platform::Json json = platform::Json::object();
    json["saved_at"] = platform::toUtf8(platform::formatIso(savedAt_));
    json["data"] = encode(data_);
    return json;
  }

  // None when `json` is absent or no object, when "data" is missing, null or no object, when
  // "saved_at" is missing, null or no date-time, or when `decode` throws.
  static std::optional<CacheEnvelope> fromJson(const platform::Json* json, const Decode& decode) {
    if (json == nullptr || !json->is_object()) {
      return std::nullopt;
    }
    const auto data = json->find("data");
    const auto savedAt = json->find("saved_at");
    if (data == json->end() || !data->is_object() || savedAt == json->end() || savedAt->is_null()) {
      return std::nullopt;
    }
    const std::optional<platform::UtcTime> time = parseSavedAt(*savedAt);
    if (!time) {
      return std::nullopt;
    }
    try {
      return CacheEnvelope(decode(*data), *time);
    } catch (...) {
      return std::nullopt;
    }
  }
  static std::optional<CacheEnvelope> fromJson(const std::optional<platform::Json>& json, const Decode& decode) {
    return fromJson(json ? &*json : nullptr, decode);
  }

  bool operator==(const CacheEnvelope&) const = default;

 private:
  T data_;
  platform::UtcTime savedAt_;
};

// The stored text of an envelope whose "data" object `writeData` (called with a
// platform::JsonWriter) writes straight from the value: the text of toJson without its tree.
template <typename WriteData>
std::string writeEnvelopeText(platform::UtcTime savedAt, WriteData&& writeData, std::size_t expectedBytes = 0) {
  std::string out;
  out.reserve(expectedBytes + 64);
  platform::JsonWriter writer(out);
  writer.beginObject();
  writer.key("saved_at");
  writer.text(platform::formatIso(savedAt));
  writer.key("data");
  writeData(writer);
  writer.endObject();
  return out;
}

}  // namespace brisvale
