/*
 * Runs the scripted pipe server as a separate helper process. The steps go to it in a text file,
 * one line per step, and the requests come back as hex lines in a second file. Construction waits
 * for a named event that reports readiness, and finish() reads the record after waiting for the
 * helper to exit. The folder the executable is started from decides whether it is the trusted
 * server.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "hex_lines.h"
#include "test_pipe_server.h"

namespace tarnwick_windows_vpn::testing {

namespace {

constexpr DWORD kReadyBoundMs = 10000;

// The helper server in the portable layout's service folder (trusted) or in a folder outside
// the layout (not trusted); the build puts the same executable in both.
std::wstring serverExe(bool trusted) {
  return exeFolder() + (trusted ? L"\\service" : L"\\elsewhere") + L"\\TarnwickVpnService.exe";
}

std::wstring tempFile(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH];
  wchar_t name[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // With 0 as the number, Windows picks an unused name and creates the file, so the destructor has
  // to delete it.
  GetTempFileNameW(dir, prefix, 0, name);
  return name;
}

class ProcessServer final : public TestPipeServer {
 public:
  ProcessServer(const std::vector<ServerStep>& steps, bool trusted)
      : script_(tempFile(L"scr")), record_(tempFile(L"rec")), ready_(L"TarnwickTestPipeServerReady") {
    if (FILE* f = _wfopen(script_.c_str(), L"wb")) {
      for (const ServerStep& step : steps) {
        const char* kind = step.kind == ServerStep::Kind::Reply   ? "reply "
                           : step.kind == ServerStep::Kind::Close ? "close"
                                                                  : "never";
        // A reply of "AB" becomes the line "reply 4142"; the other kinds carry no bytes.
        std::fprintf(f, "%s%s\n", kind, step.kind == ServerStep::Kind::Reply ? toHex(step.bytes).c_str() : "");
      }
      std::fclose(f);
    }
    if (!process_.start(serverExe(trusted), {script_, record_, ready_.name()})) {
      ADD_FAILURE() << "cannot start the pipe server, error " << GetLastError();
      return;
    }
    // Set once the first pipe instance exists.
    EXPECT_TRUE(process_.waitForEvent(ready_.handle(), kReadyBoundMs)) << "the pipe server did not get ready";
  }

  ~ProcessServer() override {
    process_.end();  // before its files go
    for (const std::wstring& file : {script_, record_}) DeleteFileW(file.c_str());
  }

  std::vector<std::string> finish(int timeoutMs) override {
    std::vector<std::string> requests;
    // The constructor has already recorded the test failure for a helper that did not start.
    if (!process_.started()) return requests;
    const long code = process_.waitForExit(static_cast<DWORD>(timeoutMs));
    EXPECT_EQ(code, 0) << "the pipe server did not serve every step";
    // An empty line decodes to an empty string, which stands for a connection on which the client
    // wrote nothing.
    for (const std::string& line : readLines(record_.c_str())) requests.push_back(fromHex(line));
    return requests;
  }

 private:
  std::wstring script_;
  std::wstring record_;
  NamedEvent ready_;
  ChildProcess process_;
};

}  // namespace

void TestPipeServer::prepareEnvironment() {}

bool TestPipeServer::canStartUntrusted(std::string* why) {
  if (GetFileAttributesW(serverExe(false).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  *why = "the untrusted copy of the pipe server is missing";
  return false;
}

std::unique_ptr<TestPipeServer> TestPipeServer::start(std::vector<ServerStep> steps, bool trusted) {
  return std::make_unique<ProcessServer>(steps, trusted);
}

}  // namespace tarnwick_windows_vpn::testing
