// Fuzz target: the reply scan. Any bytes give an answer that agrees with its definition.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pipe_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tarnwick_windows_vpn::PipeReplyFacts facts = tarnwick_windows_vpn::ScanPipeReply(text);
  if (facts.ok != (text.find("\"ok\":true") != std::string_view::npos)) std::abort();
  const size_t key = text.find("\"phase\":\"");
  if (facts.phase) {
    // The phase directly follows the first key and stops before a quote.
    if (key == std::string_view::npos || text.substr(key + 9, facts.phase->size()) != *facts.phase ||
        facts.phase->find('"') != std::string::npos || text.size() <= key + 9 + facts.phase->size() ||
        text[key + 9 + facts.phase->size()] != '"') {
      std::abort();
    }
  } else if (key != std::string_view::npos && text.find('"', key + 9) != std::string_view::npos) {
    std::abort();
  }
  return 0;
}
