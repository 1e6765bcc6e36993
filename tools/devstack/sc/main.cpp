// sc: the service-control command for the devstack, answering "query NAME" and "start NAME" in
// Windows' output format. It asks the running tunnel-service simulator; with none running every
// service is one that does not exist (error 1060), as on a machine without the service. A
// simulator that gives no answer while its socket is there (it crashed and is started again, or
// is slow) is an installed service being restarted: the tunnel service is START_PENDING.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "tools/devstack/tunnel-service/service_control_text.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"

namespace {

// Exit codes are the Windows error codes; keep a non-zero code non-zero after the 8-bit cut.
int exitCode(int code) { return code != 0 && code % 256 == 0 ? 1 : code; }

// Service names compare without letter case, as on Windows.
bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > first && std::string(argv[first]).rfind("\\\\", 0) == 0) ++first;  // \\server
  if (argc - first != 2) {
    std::fputs(devstack::scUsageText().c_str(), stdout);
    return 1;
  }
  const std::string verb = argv[first];
  const std::string name = argv[first + 1];
  if (verb != "query" && verb != "start") {
    std::fputs(devstack::scUsageText().c_str(), stdout);
    return 1;
  }
  const auto reply = devstack::sendControlCommand("sc " + verb + " " + name);
  if (!reply) {
    if (devstack::controlSocketPresent() && equalsNoCase(name, devstack::kServiceName)) {
      if (verb == "query") {
        std::fputs(devstack::scStatusText(devstack::kServiceName, devstack::ScState::StartPending).c_str(), stdout);
        return 0;
      }
      std::fputs(devstack::scFailedText("StartService", 1056).c_str(), stdout);
      return exitCode(1056);
    }
    // No service at all; the per-connection service went with the tunnel service.
    const char* api = verb == "query" ? "EnumQueryServicesStatus:OpenService" : "OpenService";
    std::fputs(devstack::scFailedText(api, 1060).c_str(), stdout);
    return exitCode(1060);
  }
  const size_t newline = reply->find('\n');
  int code = 1;
  try {
    code = std::stoi(reply->substr(0, newline));
  } catch (...) {
  }
  if (newline != std::string::npos) std::fputs(reply->c_str() + newline + 1, stdout);
  return exitCode(code);
}
