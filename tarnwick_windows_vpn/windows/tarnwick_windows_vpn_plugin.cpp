/*
 * Connects two method channels and the main window's messages to the tunnel service's pipe. An ipc
 * call is checked, turned into a request text, exchanged over the pipe and answered with a map
 * made from the reply, all on the worker thread. Window calls and window messages share the window
 * handle and the close permission on the GUI thread. Closing takes two rounds: a first WM_CLOSE is
 * held back and reported to the application, and completeClose then lets one through.
 */
#include "tarnwick_windows_vpn_plugin.h"

#include <utility>

#include "pipe_request.h"

namespace tarnwick_windows_vpn {

using platform::EncodableMap;
using platform::EncodableValue;
using platform::MethodCall;
using platform::MethodResult;

UINT GetActivateMessageId() {
  static const UINT id = RegisterWindowMessageW(kActivateMessageName);  // thread-safe, once
  return id;
}

EncodableMap BuildSingleInstanceDiagnostics() {
  EncodableMap map;
  map.append("single_instance_enabled", true);
  map.append("single_instance_mutex_name", "Local\\TarnwickVpnClientSingleInstance");
  map.append("single_instance_is_primary", true);
  map.append("activate_existing_window_supported", GetActivateMessageId() != 0);
  // SYNCHRONIZE is enough to learn whether the mutex exists. The handle is closed again below, so
  // this query does not keep the mutex alive.
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kSingleInstanceMutexName);
  if (!mutex) {
    map.append("single_instance_error", "open_mutex_failed");
  } else {
    CloseHandle(mutex);
  }
  return map;
}

EncodableMap ParsePipeResponse(const std::string& reply) {
  const PipeReplyFacts facts = ScanPipeReply(reply);
  EncodableMap map;
  map.append("raw", reply);
  map.append("ok", facts.ok);
  // The key is absent when no phase was found, whereas a phase found empty is kept as an empty
  // text.
  if (facts.phase) map.append("phase", *facts.phase);
  return map;
}

void TarnwickWindowsVpnPlugin::RegisterWithRegistrar(platform::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<TarnwickWindowsVpnPlugin>(
      registrar, PipeBoundsFromSetting(registrar->setting(kPipeIoBoundSetting)));
  // Taken before the move at the end hands the plug-in to the registrar; the handlers below hold
  // this pointer.
  TarnwickWindowsVpnPlugin* self = plugin.get();

  // Pipe exchanges block for up to their bound: the ipc channel is served on the embedding's
  // worker thread, in arrival order, never on the GUI thread.
  registrar->messenger()->setChannelThread(kIpcChannelName, BRISVALE_DESKTOP_THREAD_WORKER);
  self->ipc_channel_ = std::make_unique<platform::MethodChannel>(registrar->messenger(), kIpcChannelName);
  self->ipc_channel_->setMethodCallHandler([self](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    self->HandleIpcMethodCall(call, std::move(result));
  });
  self->window_channel_ = std::make_unique<platform::MethodChannel>(registrar->messenger(), kWindowChannelName);
  self->window_channel_->setMethodCallHandler([self](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    self->HandleWindowMethodCall(call, std::move(result));
  });
  self->window_proc_id_ = registrar->registerTopLevelWindowProcDelegate(
      [self](void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) -> std::optional<intptr_t> {
        return self->HandleWindowProc(static_cast<HWND>(window), message, wparam, lparam);
      });
  registrar->addPlugin(std::move(plugin));
}

TarnwickWindowsVpnPlugin::TarnwickWindowsVpnPlugin(platform::PluginRegistrar* registrar, PipeBounds pipeBounds)
    : registrar_(registrar), pipe_bounds_(pipeBounds) {}

TarnwickWindowsVpnPlugin::~TarnwickWindowsVpnPlugin() {
  // Unregistered first, so that no window message arrives while the channels are taken down. Id 0
  // stands for no registration.
  if (registrar_ && window_proc_id_ != 0) registrar_->unregisterTopLevelWindowProcDelegate(window_proc_id_);
  window_channel_.reset();  // each channel clears its handler as it goes
  ipc_channel_.reset();
  session_nonce_.clear();
}

std::string TarnwickWindowsVpnPlugin::SendPipeRequest(const std::string& request) {
  // Blocks the caller; the write and the read can each use up their own bound, one after the
  // other.
  return PipeExchange(kPipeName, request, pipe_bounds_);
}

void TarnwickWindowsVpnPlugin::HandleIpcMethodCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
  const std::string& method = call.methodName();
  const EncodableMap* arguments = call.arguments().map();
  std::string request;
  if (method == "registerSession") {
    if (!arguments) return result->error("invalid_args");
    // Stored after the argument check, so a call without a map leaves the earlier nonce in place.
    session_nonce_ = GetStringArgument(*arguments, "session_nonce");
    request = BuildRegisterSessionRequest(session_nonce_);
  } else if (method == "status") {
    request = BuildStatusRequest();
  } else if (method == "disconnect") {
    // The default reason applies when the arguments are no map; a map without a text "reason"
    // sends an empty one.
    request = BuildDisconnectRequest(arguments ? GetStringArgument(*arguments, "reason") : "user_action");
  } else if (method == "connect") {
    if (!arguments) return result->error("invalid_args");
    // Read from this call's own arguments, not from session_nonce_.
    const std::string nonce = GetStringArgument(*arguments, "session_nonce");
    const EncodableValue* profile = arguments->find(std::string_view("profile"));
    if (!profile) return result->error("missing_profile");
    // A "profile" key holding null is present, so it ends here and not as missing_profile.
    if (!profile->map()) return result->error("invalid_profile");
    request = BuildConnectRequest(nonce, *profile->map());
  } else {
    return result->notImplemented();
  }
  // A failed exchange is a success for the channel too: the application sees ok false and the
  // error text in "raw".
  result->success(ParsePipeResponse(SendPipeRequest(request)));
}

void TarnwickWindowsVpnPlugin::HandleWindowMethodCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
  const std::string& method = call.methodName();
  if (method == "getSingleInstanceDiagnostics") {
    result->success(BuildSingleInstanceDiagnostics());
  } else if (method == "minimizeToBackground") {
    // The handle is known once HandleWindowProc has seen a message; until then the call succeeds
    // without effect.
    if (window_handle_) ShowWindow(window_handle_, SW_MINIMIZE);
    result->success();
  } else if (method == "completeClose") {
    if (window_handle_) {
      close_allowed_ = true;
      // A close that was never posted must not let a later one through without asking.
      if (!PostMessageW(window_handle_, WM_CLOSE, 0, 0)) close_allowed_ = false;
    }
    result->success();
  } else {
    result->notImplemented();
  }
}

std::optional<LRESULT> TarnwickWindowsVpnPlugin::HandleWindowProc(HWND window, UINT message, WPARAM, LPARAM) {
  window_handle_ = window;
  const UINT activate = GetActivateMessageId();
  // Without the test for 0, a failed registration would make message 0 count as an activation.
  if (activate != 0 && message == activate) {
    if (window) {
      // A minimized window still counts as visible, so it is tested first and restored; a hidden
      // one is shown.
      if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
      } else if (!IsWindowVisible(window)) {
        ShowWindow(window, SW_SHOW);
      }
      SetForegroundWindow(window);
    }
    if (window_channel_) window_channel_->invokeMethod("onExistingInstanceActivate");
    return 0;
  }
  if (message == WM_CLOSE) {
    if (close_allowed_) {
      // The permission covers one close; the next WM_CLOSE asks the application again.
      close_allowed_ = false;
      return std::nullopt;
    }
    if (window_channel_) window_channel_->invokeMethod("onCloseRequested");
    return 0;
  }
  return std::nullopt;
}

}  // namespace tarnwick_windows_vpn
