#pragma once

// The two facts the plug-in reads from a reply of the tunnel service, by plain text search (the
// plug-in parses no JSON; the application decodes "raw").

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick_windows_vpn {

struct PipeReplyFacts {
  bool ok = false;                   // the text holds the nine bytes "ok":true
  std::optional<std::string> phase;  // the bytes after the first "phase":" up to the next quote
};

PipeReplyFacts ScanPipeReply(std::string_view reply);

}  // namespace tarnwick_windows_vpn
