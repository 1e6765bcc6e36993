#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/lenient.h"

// The rules both sets of lenient readers (nlohmann values and simdjson values) share.
namespace platform::lenient_rules {

// A double truncated toward zero, absent outside the 64-bit range.
std::optional<qint64> truncateToInt(double value);

// A text form as readBool reads it: "true"/"1" and "false"/"0", in any case.
std::optional<bool> boolFromText(QString text, BoolText blanks);

// "expected <expected> for "<what>", got <got>".
std::string typeMessage(std::string_view expected, std::string_view what, std::string_view got);

}  // namespace platform::lenient_rules
