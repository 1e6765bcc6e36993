#pragma once

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// The single-instance facts the plug-in reports and whether another start of the program asked
// this one to come forward. In memory only; GUI thread only.
class WindowsSingleInstanceDiagnostics final {
 public:
  WindowsSingleInstanceDiagnostics() = default;
  WindowsSingleInstanceDiagnostics(const WindowsSingleInstanceDiagnostics&) = delete;
  WindowsSingleInstanceDiagnostics& operator=(const WindowsSingleInstanceDiagnostics&) = delete;

  static WindowsSingleInstanceDiagnostics& instance();

  // Adds the plug-in's facts (given keys win); an empty map, or one that is not an object,
  // changes nothing.
  void mergeNativeFields(const platform::Json& fields);
  // Set once another instance asked for activation; never cleared.
  void markSecondInstanceDetected() { secondInstanceDetected_ = true; }
  bool secondInstanceDetected() const { return secondInstanceDetected_; }

  // Absent with no native facts and no second instance; else the facts and
  // "second_instance_detected".
  std::optional<platform::Json> snapshotFields() const;

 private:
  std::optional<platform::Json> nativeFields_;
  bool secondInstanceDetected_ = false;
};

}  // namespace brisvale
