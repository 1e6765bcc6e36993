#pragma once

#include <string>
#include <vector>

namespace platform {

// Channels whose plug-in handlers run on the embedding's worker thread unless a host says
// otherwise: the tunnel requests, which wait on a pipe.
inline std::vector<std::string> defaultWorkerChannels() { return {"tarnwick.windows_vpn/ipc"}; }

}  // namespace platform
