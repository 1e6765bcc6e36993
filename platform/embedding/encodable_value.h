#pragma once

// The value type that crosses method channels. Plain C++ (no Qt), so plug-ins can compile it.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// Map with insertion order. Keys may be any value; lookups by text match text keys only.
class EncodableMap final {
 public:
  using Entry = std::pair<EncodableValue, EncodableValue>;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = std::vector<Entry>::iterator;

  EncodableMap();
  EncodableMap(std::initializer_list<Entry> entries);  // later duplicates replace earlier values
  EncodableMap(const EncodableMap&);
  EncodableMap(EncodableMap&&) noexcept;
  EncodableMap& operator=(const EncodableMap&);
  EncodableMap& operator=(EncodableMap&&) noexcept;
  ~EncodableMap();

  // The value under a text key, or nullptr.
  const EncodableValue* find(std::string_view key) const;
  EncodableValue* find(std::string_view key);
  const EncodableValue* find(const EncodableValue& key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Replaces the value of an existing key in its place, or appends the pair.
  void set(EncodableValue key, EncodableValue value);
  // Appends without looking for the key (the caller knows it is new).
  void append(EncodableValue key, EncodableValue value);
  bool remove(std::string_view key);

  std::size_t size() const noexcept;
  bool empty() const noexcept;
  const_iterator begin() const noexcept;
  const_iterator end() const noexcept;
  iterator begin() noexcept;
  iterator end() noexcept;
  const std::vector<Entry>& entries() const noexcept { return entries_; }

  friend bool operator==(const EncodableMap& a, const EncodableMap& b);

 private:
  std::vector<Entry> entries_;
};

enum class EncodableType {
  null,
  boolean,
  int32,
  int64,
  float64,
  string,
  uint8List,
  int32List,
  int64List,
  float64List,
  list,
  map,
};

// One value of the standard codec: null, bool, int32, int64, double, UTF-8 text (bytes, not
// checked), byte/int32/int64/double lists, list and map. Constructors are implicit on purpose:
// values are built from literals (EncodableMap{{"port", 51820}}).
class EncodableValue final {
 public:
  using Variant =
      std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                   std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList, EncodableMap>;

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}
  EncodableValue(bool value) : value_(value) {}
  // Integers of at most 32 bits are held as int32, wider ones as int64.
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) EncodableValue(T value) : value_(fromIntegral(value)) {}
  EncodableValue(double value) : value_(value) {}
  EncodableValue(std::string value) : value_(std::move(value)) {}
  EncodableValue(std::string_view value) : value_(std::string(value)) {}
  EncodableValue(const char* value) : value_(std::string(value ? value : "")) {}
  EncodableValue(std::vector<uint8_t> value) : value_(std::move(value)) {}
  EncodableValue(std::vector<int32_t> value) : value_(std::move(value)) {}
  EncodableValue(std::vector<int64_t> value) : value_(std::move(value)) {}
  EncodableValue(std::vector<double> value) : value_(std::move(value)) {}
  EncodableValue(EncodableList value) : value_(std::move(value)) {}
  EncodableValue(EncodableMap value) : value_(std::move(value)) {}

  // Holds exactly an int64 (no narrowing to int32), for callers that need that type.
  static EncodableValue int64(int64_t value);

  EncodableType type() const noexcept { return static_cast<EncodableType>(value_.index()); }
  bool isNull() const noexcept { return std::holds_alternative<std::monostate>(value_); }

  template <typename T>
  bool is() const noexcept {
    return std::holds_alternative<T>(value_);
  }
  template <typename T>
  const T* getIf() const noexcept {
    return std::get_if<T>(&value_);
  }
  template <typename T>
  T* getIf() noexcept {
    return std::get_if<T>(&value_);
  }
  // Throws std::bad_variant_access on another type.
  template <typename T>
  const T& get() const {
    return std::get<T>(value_);
  }

  // Convenience views; nullptr / false when the value has another type.
  const std::string* string() const noexcept { return getIf<std::string>(); }
  const EncodableMap* map() const noexcept { return getIf<EncodableMap>(); }
  const EncodableList* list() const noexcept { return getIf<EncodableList>(); }
  // int32 or int64 widened; false otherwise.
  bool integer(int64_t* out) const noexcept;

  const Variant& variant() const noexcept { return value_; }

  // Type name for messages ("null", "bool", "int32", "int64", "double", "string", "uint8_list",
  // "int32_list", "int64_list", "double_list", "list", "map").
  const char* typeName() const noexcept;

  // Doubles compare as doubles (NaN differs from itself).
  friend bool operator==(const EncodableValue& a, const EncodableValue& b) { return a.value_ == b.value_; }

 private:
  template <std::integral T>
  static Variant fromIntegral(T value) {
    if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      return static_cast<int32_t>(value);
    } else {
      return static_cast<int64_t>(value);
    }
  }

  Variant value_;
};

}  // namespace platform
