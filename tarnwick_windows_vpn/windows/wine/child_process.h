#pragma once

// A child process of a Windows test and the named events it is told about: bounded waits on
// events or on the child's end, no polling. The child is ended (killed when still running) when
// this object goes.

#include <windows.h>

#include <atomic>
#include <string>

namespace tarnwick_windows_vpn::testing {

// A manual-reset event named uniquely for this process ("Local\<what>-<pid>-<n>").
class NamedEvent final {
 public:
  explicit NamedEvent(const wchar_t* what) {
    static std::atomic<unsigned> counter{0};
    name_ = std::wstring(L"Local\\") + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    handle_ = CreateEventW(nullptr, TRUE, FALSE, name_.c_str());
  }
  ~NamedEvent() {
    if (handle_) CloseHandle(handle_);
  }
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  const std::wstring& name() const { return name_; }
  HANDLE handle() const { return handle_; }
  void set() { SetEvent(handle_); }

 private:
  std::wstring name_;
  HANDLE handle_ = nullptr;
};

class ChildProcess final {
 public:
  ChildProcess() = default;
  ~ChildProcess() { end(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts exe with the arguments (each quoted); false with GetLastError() when it cannot.
  bool start(const std::wstring& exe, std::initializer_list<std::wstring> arguments) {
    std::wstring command = L"\"" + exe + L"\"";
    for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Wine's loader now and then fails a start on a loaded machine with ERROR_INTERNAL_ERROR;
    // the next attempt starts the child. Any other failure is the test's.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
      if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process_)) {
        CloseHandle(process_.hThread);
        return true;
      }
      process_ = {};
      if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
    }
  }

  // Kills the child when it still runs and waits (bounded) for it to go.
  void end() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    process_ = {};
  }

  bool started() const { return process_.hProcess != nullptr; }
  HANDLE handle() const { return process_.hProcess; }

  // Waits at most timeoutMs for the event; false when the child ended first or time ran out.
  bool waitForEvent(HANDLE event, DWORD timeoutMs) const {
    const HANDLE handles[2] = {event, process_.hProcess};
    return started() && WaitForMultipleObjects(2, handles, FALSE, timeoutMs) == WAIT_OBJECT_0;
  }

  // Waits at most timeoutMs for the child to end; its exit code, or -1 when it did not end.
  long waitForExit(DWORD timeoutMs) const {
    DWORD code = 0;
    if (!started() || WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_.hProcess, &code)) {
      return -1;
    }
    return static_cast<long>(code);
  }

 private:
  PROCESS_INFORMATION process_{};
};

// The folder of the running executable, without a trailing backslash.
inline std::wstring exeFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

}  // namespace tarnwick_windows_vpn::testing
