#pragma once

// Plug-in side registrar wrapper and its manager. Plain C++ (no Qt).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/embedding/binary_messenger.h"
#include "platform/embedding/desktop_embedding_c.h"

namespace platform {

// Base of every plug-in object; the registrar owns it.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

// A top-level window-procedure delegate: nullopt = not handled, a value = handled with that
// result. window is the native handle (HWND on Windows; cast it to the Win32 layer's HWND).
using WindowProcDelegate =
    std::function<std::optional<intptr_t>(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam)>;

class PluginRegistrar {
 public:
  explicit PluginRegistrar(BrisvaleDesktopPluginRegistrarRef registrar);
  // Destroys the plug-ins (last added first), then unregisters the delegates still registered.
  virtual ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  BinaryMessenger* messenger() noexcept { return &messenger_; }
  void addPlugin(std::unique_ptr<Plugin> plugin);

  // Returns the id (>= 1), or 0 when the embedding refused it.
  int32_t registerTopLevelWindowProcDelegate(WindowProcDelegate delegate);
  void unregisterTopLevelWindowProcDelegate(int32_t id);

  // The main window's native handle, or nullptr (headless host, no window yet).
  void* windowHandle() const;

  // The host's setting of that name for plug-ins; nullopt when it set none.
  std::optional<std::string> setting(std::string_view name) const;

  BrisvaleDesktopPluginRegistrarRef handle() const noexcept { return registrar_; }

 private:
  static bool callDelegate(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam, void* userData,
                           intptr_t* result);

  BrisvaleDesktopPluginRegistrarRef registrar_;
  BinaryMessenger messenger_;
  std::map<int32_t, std::unique_ptr<WindowProcDelegate>> delegates_;
  std::vector<std::unique_ptr<WindowProcDelegate>> retired_;  // unregistered, kept until the registrar goes
  std::vector<std::unique_ptr<Plugin>> plugins_;              // after messenger_ and delegates_: destroyed first
};

// One registrar wrapper per handle, created on first use. The wrapper (and with it its plug-ins)
// is destroyed when the embedding reports the registrar's destruction.
class PluginRegistrarManager final {
 public:
  static PluginRegistrarManager& instance();

  template <typename T = PluginRegistrar>
  requires std::is_base_of_v<PluginRegistrar, T> T* getRegistrar(BrisvaleDesktopPluginRegistrarRef registrar) {
    std::lock_guard lock(mutex_);
    auto it = registrars_.find(registrar);
    if (it != registrars_.end()) {
      return dynamic_cast<T*>(it->second.get());
    }
    auto wrapper = std::make_unique<T>(registrar);
    T* raw = wrapper.get();
    registrars_.emplace(registrar, std::move(wrapper));
    BrisvaleDesktopPluginRegistrarSetDestructionHandler(registrar, &PluginRegistrarManager::onRegistrarDestroyed, this);
    return raw;
  }

  // Destroys every wrapper now (tests).
  void reset();

 private:
  PluginRegistrarManager() = default;
  static void onRegistrarDestroyed(BrisvaleDesktopPluginRegistrarRef registrar, void* userData);

  std::mutex mutex_;
  std::map<BrisvaleDesktopPluginRegistrarRef, std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace platform
