#pragma once

// The tunnel service's named pipe: one request and one reply per connection, and the two facts
// the plug-in reads from a reply. One source for Windows and for the POSIX layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pipe_reply.h"

namespace tarnwick_windows_vpn {

inline constexpr const wchar_t* kPipeName = L"\\\\.\\pipe\\TarnwickVpn";
inline constexpr uint32_t kMaxReplyBytes = 65535;
inline constexpr uint32_t kDefaultIoBoundMs = 30000;

// Client-made replies for a failed exchange.
inline constexpr const char* kPipeUnavailableReply = "{\"ok\":false,\"error\":\"pipe_unavailable\"}";
inline constexpr const char* kPipeWriteFailedReply = "{\"ok\":false,\"error\":\"pipe_write_failed\"}";
inline constexpr const char* kPipeReadFailedReply = "{\"ok\":false,\"error\":\"pipe_read_failed\"}";

struct PipeBounds {
  uint32_t writeMs = kDefaultIoBoundMs;
  uint32_t readMs = kDefaultIoBoundMs;
};

// The plug-in setting a host may give to shorten both bounds (tests, fault runs); the release
// runner gives none.
inline constexpr const char* kPipeIoBoundSetting = "tarnwick_windows_vpn.pipe_io_bound_ms";

// The bounds of the plug-in's exchanges: 30 s each, or the shorter value of the setting (a
// decimal number of milliseconds from 1 to 29999; anything else keeps 30 s).
PipeBounds PipeBoundsFromSetting(const std::optional<std::string>& setting);

// Opens the pipe, checks who serves it (VerifyPipeServer), writes the request in one message,
// reads one reply of at most 65,535 bytes within the bounds, closes. Answers the reply up to its
// first NUL byte, or one of the client-made failure replies; never fails otherwise. A server that
// fails the check receives nothing and the answer is the "pipe_unavailable" reply.
std::string PipeExchange(const wchar_t* pipeName, std::string_view request, PipeBounds bounds);

}  // namespace tarnwick_windows_vpn
