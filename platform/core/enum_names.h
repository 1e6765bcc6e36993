#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

// Name tables of enums. An enum is declared with BRISVALE_NAMED_ENUM, which writes its members
// once and gives the enum its name and its members' names in declaration order, so a new member
// always has its name; diagnostics write these names, never indexes.
//
//   BRISVALE_NAMED_ENUM(RoutePurpose, outbound, unknownCn, ...);
//
// Members take no explicit values (a name's index is its value). The macro is used at namespace
// scope, in any namespace: beside the enum it defines `enumNameTable(E)`, which the templates
// below find by argument-dependent lookup.
namespace platform {

namespace enum_names_detail {

constexpr bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The members of a stringised list "a, b, c" (a trailing comma allowed), in order.
template <std::size_t N>
constexpr std::array<std::string_view, N> splitMembers(std::string_view list) {
  std::array<std::string_view, N> names{};
  std::size_t count = 0;
  while (!list.empty() && count < N) {
    const std::size_t comma = list.find(',');
    names[count++] = trimmed(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return names;
}

constexpr std::size_t countMembers(std::string_view list) {
  std::size_t count = 0;
  while (!trimmed(list).empty()) {
    ++count;
    const std::size_t comma = list.find(',');
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return count;
}

// Each member is a bare identifier: no explicit value, no empty entry.
template <std::size_t N>
constexpr bool allBareNames(const std::array<std::string_view, N>& names) {
  for (std::string_view name : names) {
    if (name.empty()) return false;
    for (char c : name) {
      if (!isIdentifierChar(c)) return false;
    }
  }
  return true;
}

// What BRISVALE_NAMED_ENUM's `enumNameTable` gives: the enum's name and its members' names.
template <std::size_t N>
struct NameTable {
  std::string_view type;
  std::array<std::string_view, N> members;
};

template <std::size_t N>
constexpr NameTable<N> nameTable(std::string_view type, std::string_view list) {
  return {type, splitMembers<N>(list)};
}

}  // namespace enum_names_detail

// An enum declared with BRISVALE_NAMED_ENUM.
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E value) {
  enumNameTable(value);
};

// The enum's name (`type`) and its members' names in declaration order (`members`).
template <NamedEnum E>
struct EnumNames {
  static constexpr std::string_view type = enumNameTable(E{}).type;
  static constexpr auto members = enumNameTable(E{}).members;
};

#define BRISVALE_NAMED_ENUM(Name, ...)                                                                          \
  enum class Name { __VA_ARGS__ };                                                                              \
  constexpr auto enumNameTable(Name) {                                                                          \
    return ::platform::enum_names_detail::nameTable<::platform::enum_names_detail::countMembers(#__VA_ARGS__)>( \
        #Name, #__VA_ARGS__);                                                                                   \
  }                                                                                                             \
  static_assert(::platform::enum_names_detail::allBareNames(enumNameTable(Name{}).members),                     \
                "members of a named enum are bare identifiers")

// The member's name ("returnCn"); an out-of-range value gives the empty text.
template <NamedEnum E>
QString nameOf(E value) {
  const auto index = static_cast<std::size_t>(value);
  const auto& members = EnumNames<E>::members;
  if (index >= members.size()) return {};
  return QString::fromLatin1(members[index].data(), static_cast<qsizetype>(members[index].size()));
}

// The enum's name, a point and the member's name ("SelfCheckSeverity.error").
template <NamedEnum E>
QString qualifiedNameOf(E value) {
  constexpr std::string_view type = EnumNames<E>::type;
  return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + u'.' + nameOf(value);
}

// The member with that exact name; absent for any other text.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name) {
  const auto& members = EnumNames<E>::members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (name == QLatin1String(members[i].data(), static_cast<qsizetype>(members[i].size()))) {
      return static_cast<E>(i);
    }
  }
  return std::nullopt;
}

// All members in declaration order, for tables and tests.
template <NamedEnum E>
constexpr auto allMembers() {
  std::array<E, EnumNames<E>::members.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
  return values;
}

}  // namespace platform
