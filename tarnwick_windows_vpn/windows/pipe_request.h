#pragma once

// The four pipe requests of the ipc channel: compact JSON, keys in a fixed order, built by hand
// from the channel's argument values (UTF-8 bytes as they came).

#include <string>
#include <string_view>

#include "platform/embedding/encodable_value.h"

namespace tarnwick_windows_vpn {

// The text under a text key of the map, else "" (missing key, null, number, ...).
std::string GetStringArgument(const platform::EncodableMap& arguments, std::string_view key);

// The text as the body of a JSON string: a backslash before '"' and '\', control characters
// as \b \f \n \r \t or \u00XX; every other byte (non-ASCII included) unchanged.
std::string EscapeJsonString(std::string_view text);

// Appends ,"key":"<escaped value>" unless the value is empty.
void AppendStringField(std::string& out, std::string_view key, std::string_view value);

// Appends the profile fields of a connect request in their fixed order.
void BuildProfileFields(std::string& out, const platform::EncodableMap& profile);

std::string BuildRegisterSessionRequest(std::string_view nonce);
std::string BuildStatusRequest();
std::string BuildDisconnectRequest(std::string_view reason);
std::string BuildConnectRequest(std::string_view nonce, const platform::EncodableMap& profile);

}  // namespace tarnwick_windows_vpn
