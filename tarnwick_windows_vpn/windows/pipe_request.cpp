/*
 * Turns channel arguments into the JSON text of the pipe requests. Values pass through
 * EscapeJsonString, while keys and fixed parts are written as they are. Optional fields each bring
 * their own leading comma, so they can be left out freely but must follow a field already in the
 * text. BuildConnectRequest relies on this: it writes the opening with the nonce, lets
 * BuildProfileFields append, and closes the brace last.
 */
#include "pipe_request.h"

namespace tarnwick_windows_vpn {

namespace {

// The text fields of a profile, in request order (request key = profile key).
constexpr std::string_view kProfileTextKeys[] = {
    "node_id",           "device_id",      "address_cidr", "endpoint_host", "server_public_key", "client_private_key",
    "client_public_key", "pre_shared_key", "display_name",
};

// The text elements of a list, each but one at the first position preceded by ", ".
std::string JoinTextElements(const platform::EncodableList& list) {
  std::string joined;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string* text = list[i].string();
    if (!text) continue;
    // The separator depends on the position, not on what was joined before: {5, "a"} gives ", a".
    if (i > 0) joined += ", ";
    joined += *text;
  }
  return joined;
}

void AppendListField(std::string& out, std::string_view key, const platform::EncodableMap& profile,
                     std::string_view profileKey) {
  const platform::EncodableValue* value = profile.find(profileKey);
  // A missing key, a value that is no list, and a list that joins to nothing all leave the field
  // out.
  if (const platform::EncodableList* list = value ? value->list() : nullptr) {
    AppendStringField(out, key, JoinTextElements(*list));
  }
}

}  // namespace

std::string GetStringArgument(const platform::EncodableMap& arguments, std::string_view key) {
  const platform::EncodableValue* value = arguments.find(key);
  const std::string* text = value ? value->string() : nullptr;
  return text ? *text : std::string();
}

std::string EscapeJsonString(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up, and UTF-8 text would
    // then pass as control characters below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

void AppendStringField(std::string& out, std::string_view key, std::string_view value) {
  if (value.empty()) return;
  out += ",\"";
  out += key;
  out += "\":\"";
  out += EscapeJsonString(value);
  out += '"';
}

void BuildProfileFields(std::string& out, const platform::EncodableMap& profile) {
  for (std::string_view key : kProfileTextKeys) AppendStringField(out, key, GetStringArgument(profile, key));
  const platform::EncodableValue* port = profile.find(std::string_view("endpoint_port"));
  // The port is sent as decimal text and must be held as int32; other types are left out, and the
  // range is not limited here (-5 becomes "-5").
  if (const int32_t* value = port ? port->getIf<int32_t>() : nullptr) {
    out += ",\"endpoint_port\":\"";
    out += std::to_string(*value);
    out += '"';
  }
  AppendListField(out, "dns_csv", profile, "dns");
  AppendListField(out, "allowed_ips_csv", profile, "allowed_ips");
}

std::string BuildRegisterSessionRequest(std::string_view nonce) {
  return "{\"v\":1,\"op\":\"register_session\",\"session_nonce\":\"" + EscapeJsonString(nonce) + "\"}";
}

std::string BuildStatusRequest() { return "{\"v\":1,\"op\":\"status\"}"; }

std::string BuildDisconnectRequest(std::string_view reason) {
  return "{\"v\":1,\"op\":\"disconnect\",\"reason\":\"" + EscapeJsonString(reason) + "\"}";
}

std::string BuildConnectRequest(std::string_view nonce, const platform::EncodableMap& profile) {
  std::string out = "{\"v\":1,\"op\":\"connect\",\"session_nonce\":\"" + EscapeJsonString(nonce) + "\"";
  // With an empty profile this appends nothing, and the request ends right after the nonce.
  BuildProfileFields(out, profile);
  out += '}';
  return out;
}

}  // namespace tarnwick_windows_vpn
