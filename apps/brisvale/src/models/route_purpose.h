#pragma once

#include "models/enum_names.h"

namespace brisvale {

// What a line is for, seen from where the client runs. Chooses how a new tunnel is verified
// and how the connected state is worded.
enum class RoutePurpose {
  outbound,
  unknownCn,
  returnCn,
  domesticCn,
  testing,
};

template <>
struct EnumNames<RoutePurpose> {
  static constexpr std::string_view type = "RoutePurpose";
  static constexpr std::array<std::string_view, 5> members{"outbound", "unknownCn", "returnCn", "domesticCn",
                                                           "testing"};
};

}  // namespace brisvale
