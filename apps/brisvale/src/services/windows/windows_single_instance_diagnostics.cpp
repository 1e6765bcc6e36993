/*
 * Gathers the plug-in's facts over several calls into one map and hands out copies that also carry
 * the second-start flag.
 */
#include "services/windows/windows_single_instance_diagnostics.h"

namespace brisvale {

using platform::Json;

WindowsSingleInstanceDiagnostics& WindowsSingleInstanceDiagnostics::instance() {
  static WindowsSingleInstanceDiagnostics diagnostics;
  return diagnostics;
}

void WindowsSingleInstanceDiagnostics::mergeNativeFields(const Json& fields) {
  if (!fields.is_object() || fields.empty()) return;
  Json next = nativeFields_.value_or(Json::object());
  // Keys missing from the new map keep their earlier values: {a:1, b:1} merged with {b:2} gives
  // {a:1, b:2}.
  for (const auto& [key, value] : fields.items()) next[key] = value;
  nativeFields_ = std::move(next);
}

std::optional<Json> WindowsSingleInstanceDiagnostics::snapshotFields() const {
  if (!nativeFields_ && !secondInstanceDetected_) return std::nullopt;
  Json fields = nativeFields_.value_or(Json::object());
  // Written after the copy, so it replaces a native field of the same name.
  fields["second_instance_detected"] = secondInstanceDetected_;
  return fields;
}

}  // namespace brisvale
