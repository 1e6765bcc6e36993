#pragma once

// The Windows test host: what the application's runner does for a plug-in, in plain Win32 and
// C++. It makes the embedding (platform_embedding.dll) with the ipc channel on the worker thread,
// loads the plug-in DLL with LoadLibraryW, calls its export once, and plays the application end of
// the two channels with the standard codec. Main windows are real top-level windows whose window
// procedure feeds the embedding's delegates before the default handling, as the runner's does.
// Every wait pumps this thread's messages and is bounded; none sleeps.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/win32_test_embedding.h"
#include "platform/embedding/encodable_value.h"
#include "platform/embedding/method_call.h"

namespace tarnwick_windows_vpn::testing {

inline constexpr const char* kIpcChannel = "tarnwick.windows_vpn/ipc";
inline constexpr const char* kWindowChannel = "tarnwick.windows_vpn/window";

// How the application end saw one call end.
struct CallOutcome {
  enum class Kind { success, error, notImplemented, noHandler, malformed, timedOut };
  Kind kind = Kind::timedOut;
  platform::EncodableValue value;  // success
  std::string errorCode;
  std::string errorMessage;
  platform::EncodableValue errorDetails;
};

// A call sent and not yet awaited.
struct PendingCall {
  bool done = false;
  CallOutcome outcome;
};

// Pumps this thread's messages until done() holds or timeoutMs pass; also wakes when `also` is
// signalled. Answers done().
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs, HANDLE also = nullptr);

class PluginHost final {
 public:
  // Makes the embedding with these plug-in settings; load() then registers the plug-in.
  explicit PluginHost(std::map<std::string, std::string> pluginSettings);
  ~PluginHost();  // shuts down, then unloads the library
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // LoadLibraryW, the export, called once. False and *error when that fails.
  bool load(const std::wstring& dllPath, const char* exportName, std::string* error);

  std::shared_ptr<PendingCall> send(const char* channel, const std::string& method,
                                    platform::EncodableValue arguments = platform::EncodableValue());
  CallOutcome await(const std::shared_ptr<PendingCall>& call, DWORD timeoutMs = 15000);
  CallOutcome invoke(const char* channel, const std::string& method,
                     platform::EncodableValue arguments = platform::EncodableValue(), DWORD timeoutMs = 15000);

  // The plug-in's calls into the application on the window channel (each answered with null).
  const std::vector<platform::MethodCall>& windowCalls() const { return windowCalls_; }
  std::vector<std::string> windowCallNames() const;
  bool waitForWindowCalls(std::size_t count, DWORD timeoutMs = 10000);

  std::size_t delegateCount() const;
  void shutdown();

  // What plug-ins read as the main window's handle (nullptr: none).
  void setMainWindow(HWND window);
  // Only a MainWindow's procedure calls this, so other windows' messages never reach the delegates.
  bool dispatchWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

 private:
  static void onWindowCall(BrisvaleDesktopMessengerRef messenger, const char* channel, const uint8_t* data, size_t size,
                           BrisvaleDesktopResponseId id, void* userData);

  BrisvaleTestEmbeddingRef embedding_ = nullptr;
  HMODULE library_ = nullptr;
  std::vector<platform::MethodCall> windowCalls_;
};

// A real top-level window of the host. Unhandled WM_CLOSE is counted and, when destroyOnClose
// (the runner's way), handed to the default handling, which destroys the window.
class MainWindow final {
 public:
  MainWindow(PluginHost& host, int showCommand);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }
  bool exists() const { return window_ && IsWindow(window_); }
  int closesPassed() const { return closesPassed_; }
  bool destroyOnClose = false;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  PluginHost& host_;
  HWND window_ = nullptr;
  int closesPassed_ = 0;
};

}  // namespace tarnwick_windows_vpn::testing
