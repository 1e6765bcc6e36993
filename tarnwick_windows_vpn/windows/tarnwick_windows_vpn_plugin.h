#pragma once

// The plug-in object: the channels "tarnwick.windows_vpn/ipc" (requests to the tunnel service over
// its named pipe) and "tarnwick.windows_vpn/window" (single-instance facts, close and activation of
// the main window), and the top-level window-procedure delegate.

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/win32compat/win32compat.h"
#endif

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pipe_client.h"
#include "platform/embedding/encodable_value.h"
#include "platform/embedding/method_call.h"
#include "platform/embedding/method_channel.h"
#include "platform/embedding/method_result.h"
#include "platform/embedding/plugin_registrar.h"

namespace tarnwick_windows_vpn {

inline constexpr const char* kIpcChannelName = "tarnwick.windows_vpn/ipc";
inline constexpr const char* kWindowChannelName = "tarnwick.windows_vpn/window";
inline constexpr const wchar_t* kSingleInstanceMutexName = L"Local\\TarnwickVpnClientSingleInstance";
inline constexpr const wchar_t* kActivateMessageName = L"TarnwickVpnClientActivate";

// The id of the registered message "TarnwickVpnClientActivate": registered on first use (once,
// also when first asked from two threads) and kept, 0 included.
UINT GetActivateMessageId();

// The single-instance facts (getSingleInstanceDiagnostics), keys in their fixed order.
platform::EncodableMap BuildSingleInstanceDiagnostics();

// The reply map of an ipc call: "raw", "ok" and, when found, "phase".
platform::EncodableMap ParsePipeResponse(const std::string& reply);

class TarnwickWindowsVpnPlugin final : public platform::Plugin {
 public:
  // The pipe bounds come from the registrar's setting kPipeIoBoundSetting (30 s without one).
  static void RegisterWithRegistrar(platform::PluginRegistrar* registrar);

  // registrar may be null (then nothing is unregistered at teardown).
  explicit TarnwickWindowsVpnPlugin(platform::PluginRegistrar* registrar, PipeBounds pipeBounds = {});
  ~TarnwickWindowsVpnPlugin() override;
  TarnwickWindowsVpnPlugin(const TarnwickWindowsVpnPlugin&) = delete;
  TarnwickWindowsVpnPlugin& operator=(const TarnwickWindowsVpnPlugin&) = delete;

  // Runs on the embedding's worker thread, one call at a time.
  void HandleIpcMethodCall(const platform::MethodCall& call, std::unique_ptr<platform::MethodResult> result);
  // These two run on the GUI thread.
  void HandleWindowMethodCall(const platform::MethodCall& call, std::unique_ptr<platform::MethodResult> result);
  std::optional<LRESULT> HandleWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  int32_t window_proc_id() const { return window_proc_id_; }

 private:
  std::string SendPipeRequest(const std::string& request);

  std::string session_nonce_;
  platform::PluginRegistrar* registrar_;  // not owned; owns this plug-in
  int32_t window_proc_id_ = 0;
  HWND window_handle_ = nullptr;
  bool close_allowed_ = false;
  std::unique_ptr<platform::MethodChannel> ipc_channel_;
  std::unique_ptr<platform::MethodChannel> window_channel_;
  const PipeBounds pipe_bounds_;  // of every exchange; fixed at registration
};

}  // namespace tarnwick_windows_vpn
