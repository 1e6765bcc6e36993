/*
 * Finds the ok flag and the phase of a reply by searching its text, without parsing JSON.
 */
#include "pipe_reply.h"

namespace tarnwick_windows_vpn {

PipeReplyFacts ScanPipeReply(std::string_view reply) {
  PipeReplyFacts facts;
  facts.ok = reply.size() >= 9 && reply.find("\"ok\":true") != std::string_view::npos;
  constexpr std::string_view kPhaseKey = "\"phase\":\"";
  const size_t key = reply.find(kPhaseKey);
  if (key != std::string_view::npos) {
    // In {"ok":true,"phase":"connected"} the key is at 11, so start is 20, end is 29 and phase
    // gets nine bytes.
    const size_t start = key + kPhaseKey.size();
    if (start < reply.size()) {
      const size_t end = reply.find('"', start);
      if (end != std::string_view::npos) facts.phase = std::string(reply.substr(start, end - start));
    }
  }
  return facts;
}

}  // namespace tarnwick_windows_vpn
