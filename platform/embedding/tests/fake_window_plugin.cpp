/*
 * Ties a native window to a method channel and logs each step of the exchange. The delegate learns
 * the window handle from the messages it sees, and the channel handler then uses that handle to
 * minimise the window or to post a close. A close is held and reported until completeClose arms a
 * flag that lets one through. The log lives outside the plug-in, so it can still be read after the
 * plug-in is destroyed.
 */
#include "fake_window_plugin.h"

#include "platform/win32compat/win32compat.h"

#include <memory>

#include "platform/embedding/method_channel.h"
#include "platform/embedding/plugin_registrar.h"

namespace platform {

namespace {

std::unique_ptr<FakeWindowPluginLog>& logSlot() {
  static std::unique_ptr<FakeWindowPluginLog> log = std::make_unique<FakeWindowPluginLog>();
  return log;
}

class FakeWindowPlugin final : public Plugin {
 public:
  // Windows gives every process that registers this string the same message id, or 0 on failure.
  explicit FakeWindowPlugin(PluginRegistrar* registrar)
      : registrar_(registrar), activateMessage_(RegisterWindowMessageW(L"TarnwickVpnClientActivate")) {
    channel_ = std::make_unique<MethodChannel>(registrar->messenger(), "test/window");
    channel_->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
      const std::string& method = call.methodName();
      if (method == "minimizeToBackground") {
        // No handle is known until the delegate has seen a message; until then the call succeeds
        // without doing anything.
        if (window_ != nullptr) ShowWindow(window_, SW_MINIMIZE);
        result->success();
      } else if (method == "completeClose") {
        if (window_ != nullptr) {
          // The flag is set before posting so that the close finds it armed. Without a window it
          // stays unset, and a later close is still held.
          closeAllowed_ = true;
          PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        result->success();
      } else {
        result->notImplemented();
      }
    });
    delegateId_ =
        registrar->registerTopLevelWindowProcDelegate([this](void* window, uint32_t message, uintptr_t, intptr_t) {
          return handle(static_cast<HWND>(window), message);
        });
  }

  ~FakeWindowPlugin() override {
    // IsWindowVisible sets the last error for a dead handle but does not clear an old one, hence
    // the reset first. This tells a destroyed window from one that is merely hidden.
    SetLastError(0);
    IsWindowVisible(window_);
    fakeWindowPluginLog().windowLiveAtTeardown = window_ != nullptr && GetLastError() != ERROR_INVALID_WINDOW_HANDLE;
    if (delegateId_ != 0) registrar_->unregisterTopLevelWindowProcDelegate(delegateId_);
    channel_.reset();
    fakeWindowPluginLog().destroyed = true;
    fakeWindowPluginLog().add("destroyed");
  }

 private:
  std::optional<intptr_t> handle(HWND window, uint32_t message) {
    window_ = window;
    // The zero check keeps a failed registration from matching message 0, WM_NULL.
    if (activateMessage_ != 0 && message == activateMessage_) {
      // A minimised window still counts as visible, so this test must come before the visibility
      // test.
      if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
      } else if (!IsWindowVisible(window)) {
        ShowWindow(window, SW_SHOW);
      }
      SetForegroundWindow(window);
      fakeWindowPluginLog().add("activate");
      channel_->invokeMethod("onExistingInstanceActivate");
      return 0;
    }
    if (message == WM_CLOSE) {
      // The permission is used up here, so the next close is held again.
      if (closeAllowed_) {
        closeAllowed_ = false;
        fakeWindowPluginLog().add("close passed");
        return std::nullopt;
      }
      fakeWindowPluginLog().add("close held");
      channel_->invokeMethod("onCloseRequested");
      return 0;
    }
    return std::nullopt;
  }

  PluginRegistrar* registrar_;
  UINT activateMessage_;
  int32_t delegateId_ = 0;
  HWND window_ = nullptr;
  bool closeAllowed_ = false;
  std::unique_ptr<MethodChannel> channel_;
};

}  // namespace

void FakeWindowPluginLog::add(const std::string& event) {
  // The callback is copied under the lock and called after it is released, so it may itself use
  // the log without deadlocking on the mutex.
  std::function<void(const std::string&)> print;
  {
    std::lock_guard lock(mutex);
    events.push_back(event);
    print = echo;
  }
  if (print) print(event);
}

std::vector<std::string> FakeWindowPluginLog::snapshot() {
  std::lock_guard lock(mutex);
  return events;
}

// The plug-in fetches the log afresh at each use, so events after a reset land in the new log.
FakeWindowPluginLog& fakeWindowPluginLog() { return *logSlot(); }
void resetFakeWindowPluginLog() { logSlot() = std::make_unique<FakeWindowPluginLog>(); }

extern "C" void FakeWindowPluginRegisterWithRegistrar(BrisvaleDesktopPluginRegistrarRef registrar) {
  PluginRegistrar* wrapper = PluginRegistrarManager::instance().getRegistrar<PluginRegistrar>(registrar);
  wrapper->addPlugin(std::make_unique<FakeWindowPlugin>(wrapper));
}

}  // namespace platform
