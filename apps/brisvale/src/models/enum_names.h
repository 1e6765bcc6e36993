#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace brisvale {

// Name tables of the engine's enums. Each enum specialises EnumNames with its own name and its
// members' names in declaration order; diagnostics write these names, never indexes.
//
//   template <> struct EnumNames<RoutePurpose> {
//     static constexpr std::string_view type = "RoutePurpose";
//     static constexpr std::array<std::string_view, 5> members{"outbound", ...};
//   };
template <typename E>
struct EnumNames;

// The member's name ("returnCn"); an out-of-range value gives the empty text.
template <typename E>
QString nameOf(E value) {
  const auto index = static_cast<std::size_t>(value);
  const auto& members = EnumNames<E>::members;
  if (index >= members.size()) return {};
  return QString::fromLatin1(members[index].data(), static_cast<qsizetype>(members[index].size()));
}

// The enum's name, a point and the member's name ("SelfCheckSeverity.error").
template <typename E>
QString qualifiedNameOf(E value) {
  constexpr std::string_view type = EnumNames<E>::type;
  return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + u'.' + nameOf(value);
}

// The member with that exact name; absent for any other text.
template <typename E>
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
template <typename E>
constexpr auto allMembers() {
  std::array<E, EnumNames<E>::members.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
  return values;
}

}  // namespace brisvale
