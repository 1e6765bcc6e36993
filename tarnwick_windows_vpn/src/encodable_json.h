#pragma once

// Channel values <-> the application's JSON values, order of map entries kept.

#include "platform/core/json.h"
#include "platform/embedding/encodable_value.h"

namespace tarnwick_windows_vpn {

// null, bool, integers, doubles and texts as themselves (invalid UTF-8 becomes U+FFFD), typed
// lists and lists as arrays, maps as objects; a key that is not a text is keyed by its compact
// JSON text.
platform::Json jsonFromEncodable(const platform::EncodableValue& value);
// The reverse; integers that fit in 32 bits travel as int32 (as the plug-in reads ports).
platform::EncodableValue encodableFromJson(const platform::Json& value);

}  // namespace tarnwick_windows_vpn
