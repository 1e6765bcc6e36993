#pragma once

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// A JSON number or truth value, null when absent (texts: platform::jsonText).
template <typename T>
platform::Json jsonOptional(const std::optional<T>& value) {
  return value ? platform::Json(*value) : platform::Json();
}

}  // namespace brisvale
