#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hex_lines.h"
#include "test_pipe_server.h"

namespace tarnwick_windows_vpn::testing {

namespace {

std::wstring exeFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

// The helper server in the portable layout's service folder (trusted) or in a folder outside
// the layout (not trusted); the build puts the same executable in both.
std::wstring serverExe(bool trusted) {
  return exeFolder() + (trusted ? L"\\service" : L"\\elsewhere") + L"\\TarnwickVpnService.exe";
}

std::wstring tempFile(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH];
  wchar_t name[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, prefix, 0, name);
  return name;
}

class ProcessServer final : public TestPipeServer {
 public:
  ProcessServer(const std::vector<ServerStep>& steps, bool trusted)
      : script_(tempFile(L"scr")), record_(tempFile(L"rec")), ready_(tempFile(L"rdy")) {
    DeleteFileW(ready_.c_str());
    if (FILE* f = _wfopen(script_.c_str(), L"wb")) {
      for (const ServerStep& step : steps) {
        const char* kind = step.kind == ServerStep::Kind::Reply   ? "reply "
                           : step.kind == ServerStep::Kind::Close ? "close"
                                                                  : "never";
        std::fprintf(f, "%s%s\n", kind, step.kind == ServerStep::Kind::Reply ? toHex(step.bytes).c_str() : "");
      }
      std::fclose(f);
    }
    const std::wstring exe = serverExe(trusted);
    std::wstring command = L"\"" + exe + L"\" \"" + script_ + L"\" \"" + record_ + L"\" \"" + ready_ + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
      ADD_FAILURE() << "cannot start the pipe server, error " << GetLastError();
      return;
    }
    CloseHandle(process_.hThread);
    for (int i = 0; i < 1000 && GetFileAttributesW(ready_.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
      if (WaitForSingleObject(process_.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    EXPECT_NE(GetFileAttributesW(ready_.c_str()), INVALID_FILE_ATTRIBUTES) << "the pipe server did not get ready";
  }

  ~ProcessServer() override {
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
      CloseHandle(process_.hProcess);
    }
    for (const std::wstring& file : {script_, record_, ready_}) DeleteFileW(file.c_str());
  }

  std::vector<std::string> finish(int timeoutMs) override {
    std::vector<std::string> requests;
    if (!process_.hProcess) return requests;
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the pipe server did not serve every step";
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    for (const std::string& line : readLines(record_.c_str())) requests.push_back(fromHex(line));
    return requests;
  }

 private:
  std::wstring script_;
  std::wstring record_;
  std::wstring ready_;
  PROCESS_INFORMATION process_{};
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
