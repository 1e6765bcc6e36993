// TarnwickVpnService.exe for the wine test: a pipe server of the tunnel service's pipe that
// serves one connection per line of a script and records what each connection wrote.
//   TarnwickVpnService.exe SCRIPT RECORD READY_EVENT
// SCRIPT lines: "reply HEX", "close", "never". RECORD gets one hex line per connection (empty:
// nothing was written). The named event READY_EVENT is set once the first pipe instance exists.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hex_lines.h"

namespace {

using tarnwick_windows_vpn::testing::fromHex;
using tarnwick_windows_vpn::testing::readLines;
using tarnwick_windows_vpn::testing::toHex;

HANDLE createInstance() {
  return CreateNamedPipeW(L"\\\\.\\pipe\\TarnwickVpn", PIPE_ACCESS_DUPLEX,
                          PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 140000,
                          140000, 0, nullptr);
}

// One whole message, or "" when the client wrote nothing before it went.
std::string readMessage(HANDLE pipe) {
  std::string message;
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD read = 0;
    const BOOL ok = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
    message.append(buffer.data(), read);
    if (ok || GetLastError() != ERROR_MORE_DATA) return message;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const std::vector<std::string> script = readLines(argv[1]);
  FILE* record = _wfopen(argv[2], L"wb");
  if (!record) return 3;
  HANDLE next = createInstance();
  if (next == INVALID_HANDLE_VALUE) return 4;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  if (!ready) return 6;
  SetEvent(ready);
  CloseHandle(ready);

  for (size_t i = 0; i < script.size(); ++i) {
    HANDLE pipe = next;
    // The next instance exists before this one is served, so a client never finds no pipe.
    next = i + 1 < script.size() ? createInstance() : INVALID_HANDLE_VALUE;
    // A client may connect before this call (ERROR_PIPE_CONNECTED), or connect and close before
    // it (ERROR_NO_DATA: a client that checked the server and left without writing).
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED && GetLastError() != ERROR_NO_DATA) {
      return 5;
    }
    const std::string request = readMessage(pipe);
    std::fprintf(record, "%s\n", toHex(request).c_str());
    std::fflush(record);
    const std::string& step = script[i];
    if (!request.empty() && step.rfind("reply", 0) == 0) {
      const std::string reply = fromHex(step.size() > 6 ? step.substr(6) : "");
      DWORD written = 0;
      WriteFile(pipe, reply.data(), static_cast<DWORD>(reply.size()), &written, nullptr);
    }
    // Disconnecting discards what the client has not read yet (a zero-length reply too), so
    // every step but "close" waits for the client to close its end first.
    if (step != "close") readMessage(pipe);
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
  }
  std::fclose(record);
  return 0;
}
