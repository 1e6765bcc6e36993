#pragma once

#include <QString>

#include <optional>
#include <string>

#include "models/vpn_ui_state.h"
#include "pages/diagnostics/diagnostics_sources.h"
#include "platform/core/json.h"

namespace brisvale {

// What the technical details screen shows, read from its providers at one build.
struct DebugDiagnosticsInputs {
  DeviceFacts device;
  std::optional<QString> selectedNodeId;
  VpnUiState state;
  // The stored recent profile; none when there is none or it is not read yet.
  std::optional<platform::Json> cachedProfile;
};

// "***" when the key, in lower case, holds "private", "pre_shared", "token", "password",
// "authorization" or "secret"; else the value's text form ("null" for a missing value).
QString debugRedactedValue(const std::string& key, const platform::Json* value);

// The lines of the screen's text, joined by line breaks: the device, the selection, the
// connection state, the last self-check, the first 8 characters of the cached server key, the
// marker "--- cached profile ---" and one line per cached profile entry in stored order.
// Missing values read "-".
QString debugDiagnosticsText(const DebugDiagnosticsInputs& inputs);

}  // namespace brisvale
