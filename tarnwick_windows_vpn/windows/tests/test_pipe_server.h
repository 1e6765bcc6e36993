#pragma once

// A scripted server of the tunnel service's pipe for the pipe-client tests, with one
// implementation on POSIX (a thread in the test process over win32compat's sockets) and one on
// Windows (the helper executable TarnwickVpnService.exe, started from the installation layout's
// service folder, or from a folder outside it for a server the client must not trust).

#include <memory>
#include <string>
#include <vector>

namespace tarnwick_windows_vpn::testing {

// What the server does with one connection, in order.
struct ServerStep {
  enum class Kind {
    Reply,  // reads the request, answers `bytes` in one message
    Close,  // reads the request, closes without answering
    Never   // reads the request, answers nothing and waits until the client goes
  };
  Kind kind = Kind::Reply;
  std::string bytes;
};

class TestPipeServer {
 public:
  // Per-process set-up (POSIX: a private pipe folder). Call before any server starts.
  static void prepareEnvironment();
  // Whether a server the client must not trust can be made here; *why when not.
  static bool canStartUntrusted(std::string* why);

  // Listens on `\\.\pipe\TarnwickVpn` and serves one connection per step, then stops. nullptr
  // (and a test failure) when it cannot start.
  static std::unique_ptr<TestPipeServer> start(std::vector<ServerStep> steps, bool trusted = true);

  virtual ~TestPipeServer() = default;
  // Waits until every step was served (at most timeoutMs) and answers the request bytes of each
  // connection it served (empty: the client wrote nothing).
  virtual std::vector<std::string> finish(int timeoutMs = 5000) = 0;
};

}  // namespace tarnwick_windows_vpn::testing
