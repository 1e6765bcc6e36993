/*
 * Converts between the channel's EncodableValue trees and Json, with one recursive function for
 * each direction. Towards Json, a visitor chooses its branch by the stored type at compile time;
 * on the way back, a switch on the Json type does. Containers are rebuilt entry by entry in the
 * order they are walked. Both functions build new trees and share no state.
 */
#include "tarnwick_windows_vpn/src/encodable_json.h"

#include <limits>
#include <type_traits>

#include "platform/core/text.h"

namespace tarnwick_windows_vpn {

using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using platform::Json;

namespace {

// The round trip through decoded text replaces malformed bytes: "a\xff" becomes "a" followed by
// U+FFFD.
std::string validUtf8(const std::string& bytes) { return platform::toUtf8(platform::fromUtf8(bytes)); }

// Bytes end up as numbers, so the list {1, 2} gives [1,2] and an empty list gives [].
template <typename T>
Json arrayOf(const std::vector<T>& values) {
  Json out = Json::array();
  for (const T& v : values) out.push_back(v);
  return out;
}

// Chooses the narrowest width, limits included: 51820 becomes int32, while 5000000000 is above
// 2147483647 and becomes int64.
EncodableValue integer(std::int64_t value) {
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    return EncodableValue(static_cast<std::int32_t>(value));
  }
  return EncodableValue::int64(value);
}

}  // namespace

Json jsonFromEncodable(const EncodableValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                             std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
          // The integer width is lost here; an int64 holding 5 comes back from encodableFromJson()
          // as int32.
          return v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return validUtf8(v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          Json out = Json::array();
          for (const EncodableValue& item : v) out.push_back(jsonFromEncodable(item));
          return out;
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          Json out = Json::object();
          for (const auto& [key, item] : v) {
            const std::string* text = key.string();
            // The number key 7 becomes "7". If the map also has the text key "7", both name one
            // member and the later value replaces the earlier.
            out[text ? validUtf8(*text) : platform::dumpJson(jsonFromEncodable(key))] = jsonFromEncodable(item);
          }
          return out;
        } else {
          return arrayOf(v);  // the typed lists
        }
      },
      value.variant());
}

EncodableValue encodableFromJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return integer(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // Parsed non-negative integers are stored as unsigned, so an ordinary port arrives here and
      // still has to go through integer() to become int32.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return integer(static_cast<std::int64_t>(u));
      }
      // Above the int64 maximum no integer type of the channel fits, so the value goes as a double
      // and may lose its low digits.
      return static_cast<double>(u);
    }
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::array: {
      EncodableList list;
      list.reserve(value.size());
      for (const Json& item : value) list.push_back(encodableFromJson(item));
      return list;
    }
    case Json::value_t::object: {
      EncodableMap map;
      for (const auto& [key, item] : value.items()) map.append(key, encodableFromJson(item));
      return map;
    }
    default:
      // Null ends here, together with the Json kinds that have no case above.
      return nullptr;
  }
}

}  // namespace tarnwick_windows_vpn
