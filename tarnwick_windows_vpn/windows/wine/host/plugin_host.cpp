/*
 * Hosts the loaded plug-in library in a test embedding and drives it through its channels and
 * through a real window. A call goes out encoded by send(), and await() pumps the message queue
 * until replyArrived() has marked it done. In the other direction onWindowCall() records what the
 * plug-in asks of the application and answers it. MainWindow offers its messages to the plug-in's
 * delegates before default handling; it keeps a reference to the host, which must therefore
 * outlive it.
 */
#include "host/plugin_host.h"

#include <optional>
#include <utility>

#include "platform/embedding/standard_codec.h"

namespace tarnwick_windows_vpn::testing {

using platform::EncodableValue;
using platform::MethodCall;
using platform::MethodReply;
using platform::StandardMethodCodec;

namespace {

constexpr const wchar_t* kMainWindowClass = L"TarnwickWineHostMainWindow";

void replyArrived(const uint8_t* data, size_t size, BrisvaleDesktopReplyStatus status, void* userData) {
  // Takes over the heap-allocated pointer that send() made, so it is freed on each path out. Its
  // share also keeps the PendingCall alive when the test has stopped waiting and dropped its own.
  std::unique_ptr<std::shared_ptr<PendingCall>> box(static_cast<std::shared_ptr<PendingCall>*>(userData));
  PendingCall& call = **box;
  // Set before the early returns, so that a missing handler or an unreadable answer ends the wait
  // as well.
  call.done = true;
  CallOutcome& outcome = call.outcome;
  if (status == BRISVALE_DESKTOP_REPLY_NO_HANDLER) {
    outcome.kind = CallOutcome::Kind::noHandler;
    return;
  }
  const std::optional<MethodReply> reply = StandardMethodCodec::instance().decodeEnvelope(data, size);
  if (!reply) {
    outcome.kind = CallOutcome::Kind::malformed;
    return;
  }
  switch (reply->kind) {
    case MethodReply::Kind::success:
      outcome.kind = CallOutcome::Kind::success;
      outcome.value = reply->result;
      break;
    case MethodReply::Kind::error:
      outcome.kind = CallOutcome::Kind::error;
      outcome.errorCode = reply->errorCode;
      outcome.errorMessage = reply->errorMessage;
      outcome.errorDetails = reply->errorDetails;
      break;
    case MethodReply::Kind::notImplemented:
      outcome.kind = CallOutcome::Kind::notImplemented;
      break;
  }
}

}  // namespace

// Dispatches what is queued, then asks done(), and only then looks at the deadline, so done() is
// asked at least once even with a timeout of 0. The extra handle merely wakes the wait; done() has
// to find out what its signal means.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs, HANDLE also) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    // Sleeps only for the time left: with a timeout of 500 ms and 120 ms gone, at most 380.
    // MWMO_INPUTAVAILABLE makes the wait return for input that is already in the queue, not just
    // for input that arrives later.
    MsgWaitForMultipleObjectsEx(also ? 1 : 0, also ? &also : nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

// ---- PluginHost ----

PluginHost::PluginHost(std::map<std::string, std::string> pluginSettings) : embedding_(BrisvaleTestEmbeddingCreate()) {
  if (!embedding_) return;
  // As the runner: the tunnel requests wait on a pipe, so they run on the worker thread.
  BrisvaleTestEmbeddingSetChannelThread(embedding_, kIpcChannel, BRISVALE_DESKTOP_THREAD_WORKER);
  // Settings go in before load() registers the plug-in.
  for (const auto& [name, value] : pluginSettings) {
    BrisvaleTestEmbeddingSetPluginSetting(embedding_, name.c_str(), value.c_str());
  }
  BrisvaleDesktopMessengerSetCallback(BrisvaleTestEmbeddingAppMessenger(embedding_), kWindowChannel, &onWindowCall,
                                      this);
}

PluginHost::~PluginHost() {
  // The order matters: the library is unloaded last, because the embedding may hold pointers into
  // its code until it is destroyed.
  shutdown();
  BrisvaleTestEmbeddingDestroy(embedding_);
  if (library_) FreeLibrary(library_);
}

bool PluginHost::load(const std::wstring& dllPath, const char* exportName, std::string* error) {
  if (!embedding_) {
    *error = "the embedding could not be made";
    return false;
  }
  library_ = LoadLibraryW(dllPath.c_str());
  if (!library_) {
    *error = "LoadLibraryW failed with error " + std::to_string(GetLastError());
    return false;
  }
  // The step through void* avoids a compiler warning about casting between unrelated function
  // types.
  auto function = reinterpret_cast<BrisvaleDesktopPluginRegisterFunction>(
      reinterpret_cast<void*>(GetProcAddress(library_, exportName)));
  if (!function) {
    *error = std::string("no export ") + exportName;
    return false;
  }
  return BrisvaleTestEmbeddingRegisterPlugin(embedding_, "tarnwick_windows_vpn", function) != nullptr;
}

std::shared_ptr<PendingCall> PluginHost::send(const char* channel, const std::string& method,
                                              EncodableValue arguments) {
  auto call = std::make_shared<PendingCall>();
  const std::vector<uint8_t> bytes =
      StandardMethodCodec::instance().encodeMethodCall(MethodCall(method, std::move(arguments)));
  // The callback takes a plain pointer, so a heap-allocated share of the call travels with it.
  // Once the send succeeds, replyArrived() owns it.
  auto* box = new std::shared_ptr<PendingCall>(call);
  if (!BrisvaleDesktopMessengerSend(BrisvaleTestEmbeddingAppMessenger(embedding_), channel, bytes.data(), bytes.size(),
                                    &replyArrived, box)) {
    delete box;
    // Marked done here, so await() returns at once with noHandler.
    call->done = true;
    call->outcome.kind = CallOutcome::Kind::noHandler;
  }
  return call;
}

CallOutcome PluginHost::await(const std::shared_ptr<PendingCall>& call, DWORD timeoutMs) {
  // A timeout gives a default outcome and leaves the call itself untouched, so it can be awaited
  // again.
  if (!pumpUntil([&] { return call->done; }, timeoutMs)) return CallOutcome{};
  return call->outcome;
}

CallOutcome PluginHost::invoke(const char* channel, const std::string& method, EncodableValue arguments,
                               DWORD timeoutMs) {
  return await(send(channel, method, std::move(arguments)), timeoutMs);
}

void PluginHost::onWindowCall(BrisvaleDesktopMessengerRef messenger, const char*, const uint8_t* data, size_t size,
                              BrisvaleDesktopResponseId id, void* userData) {
  auto* self = static_cast<PluginHost*>(userData);
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  // A call that cannot be decoded is not recorded, but it is still answered below.
  if (std::optional<MethodCall> call = codec.decodeMethodCall(data, size)) self->windowCalls_.push_back(*call);
  const std::vector<uint8_t> answer = codec.encodeSuccessEnvelope();
  BrisvaleDesktopMessengerRespond(messenger, id, answer.data(), answer.size());
}

std::vector<std::string> PluginHost::windowCallNames() const {
  std::vector<std::string> names;
  for (const MethodCall& call : windowCalls_) names.push_back(call.methodName());
  return names;
}

bool PluginHost::waitForWindowCalls(std::size_t count, DWORD timeoutMs) {
  // The count is the total recorded so far, not the number of new calls.
  return pumpUntil([&] { return windowCalls_.size() >= count; }, timeoutMs);
}

std::size_t PluginHost::delegateCount() const {
  return embedding_ ? BrisvaleTestEmbeddingWindowProcDelegateCount(embedding_) : 0;
}

void PluginHost::shutdown() {
  if (embedding_) BrisvaleTestEmbeddingShutdown(embedding_);
}

void PluginHost::setMainWindow(HWND window) {
  if (embedding_) BrisvaleTestEmbeddingSetWindowHandle(embedding_, window);
}

bool PluginHost::dispatchWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  return embedding_ && BrisvaleTestEmbeddingDispatchWindowMessage(embedding_, window, message, wparam, lparam, result);
}

// ---- MainWindow ----

MainWindow::MainWindow(PluginHost& host, int showCommand) : host_(host) {
  // A window class name can be registered only once per module, so the first window does it and
  // later ones reuse the result.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MainWindow::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  if (!registered) return;
  // The delegates see the window's messages from its very first one, as in the runner once the
  // plug-in has registered.
  window_ = CreateWindowExW(0, kMainWindowClass, L"Tarnwick host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (window_) {
    host_.setMainWindow(window_);
    ShowWindow(window_, showCommand);
  }
}

MainWindow::~MainWindow() {
  // The embedding forgets the handle before the window goes. DestroyWindow still sends messages
  // through windowProc, which uses host_.
  host_.setMainWindow(nullptr);
  if (exists()) DestroyWindow(window_);
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE carries the MainWindow pointer given to CreateWindowExW. Messages that come before
  // it find no pointer and go straight to default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) {
    LRESULT result = 0;
    if (self->host_.dispatchWindowMessage(window, message, wparam, lparam, &result)) return result;
    if (message == WM_CLOSE) {
      // Counts only the closes that the delegates let through; one they hold has already returned
      // above.
      ++self->closesPassed_;
      // Returning 0 keeps the window alive, so a test can send further closes; otherwise
      // DefWindowProcW destroys it.
      if (!self->destroyOnClose) return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tarnwick_windows_vpn::testing
