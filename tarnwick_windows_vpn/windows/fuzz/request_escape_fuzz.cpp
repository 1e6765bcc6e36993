// Fuzz target: the request format. Every text becomes a valid JSON string whose value is the
// text itself (for UTF-8 input), and a connect request built from fuzzed fields always parses.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "pipe_request.h"

namespace {

// Whether the text, escaped, is a JSON string (false only for bytes that are not UTF-8).
bool escapesToJson(const std::string& text) {
  return !nlohmann::ordered_json::parse("\"" + tarnwick_windows_vpn::EscapeJsonString(text) + "\"", nullptr, false)
              .is_discarded();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string escaped = tarnwick_windows_vpn::EscapeJsonString(text);
  for (unsigned char c : escaped) {
    if (c < 0x20) std::abort();  // no raw control character survives
  }
  // Split the input into a few profile fields so field joining is exercised too.
  const size_t third = size / 3;
  const std::string pieces[] = {text.substr(0, third), text.substr(third, third), text.substr(2 * third)};
  platform::EncodableMap profile{{"node_id", pieces[0]},
                                 {"dns", platform::EncodableList{pieces[1], 7, pieces[2]}},
                                 {"endpoint_port", static_cast<int32_t>(size) - 100}};
  const std::string request = tarnwick_windows_vpn::BuildConnectRequest(text, profile);
  const auto parsed = nlohmann::ordered_json::parse(request, nullptr, false);
  if (parsed.is_discarded()) {
    // Only bytes that are not UTF-8 may keep a request from parsing.
    if (escapesToJson(text) && escapesToJson(pieces[0]) && escapesToJson(pieces[1]) && escapesToJson(pieces[2])) {
      std::abort();
    }
    return 0;
  }
  if (parsed.value("session_nonce", std::string()) != text) std::abort();
  if (parsed.value("endpoint_port", std::string()) != std::to_string(static_cast<int32_t>(size) - 100)) std::abort();
  return 0;
}
