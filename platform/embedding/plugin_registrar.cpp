/*
 * Wraps the C registrar handle for plug-in code: it owns the plug-ins, adapts window-procedure
 * functions to the C callback and reads host settings. The embedding holds the address of each
 * registered function as user data and passes it back to callDelegate, so that address must stay
 * fixed. The manager keeps one wrapper per handle and destroys it when the embedding reports the
 * handle's end.
 */
#include "platform/embedding/plugin_registrar.h"

#include <utility>

namespace platform {

PluginRegistrar::PluginRegistrar(BrisvaleDesktopPluginRegistrarRef registrar)
    : registrar_(registrar), messenger_(BrisvaleDesktopPluginRegistrarGetMessenger(registrar)) {}

PluginRegistrar::~PluginRegistrar() {
  while (!plugins_.empty()) {
    // Taken off the list before it is destroyed, so a plug-in destructor that calls back into the
    // registrar finds a consistent list. With A, B and C added in turn, C goes first and A last.
    std::unique_ptr<Plugin> last = std::move(plugins_.back());
    plugins_.pop_back();
    last.reset();
  }
  for (const auto& [id, delegate] : delegates_) {
    BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar_, id);
  }
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin) {
    plugins_.push_back(std::move(plugin));
  }
}

bool PluginRegistrar::callDelegate(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam, void* userData,
                                   intptr_t* result) {
  const auto& delegate = *static_cast<WindowProcDelegate*>(userData);
  std::optional<intptr_t> answer = delegate(window, message, wparam, lparam);
  // result is written only when the delegate handled the message.
  if (!answer) {
    return false;
  }
  *result = *answer;
  return true;
}

int32_t PluginRegistrar::registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
  if (!delegate) {
    return 0;
  }
  // The heap box keeps the function's address unchanged when ownership moves into the map. If the
  // embedding returns 0, the box is freed on return.
  auto box = std::make_unique<WindowProcDelegate>(std::move(delegate));
  const int32_t id = BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
      registrar_, &PluginRegistrar::callDelegate, box.get());
  if (id != 0) {
    delegates_.emplace(id, std::move(box));
  }
  return id;
}

void PluginRegistrar::unregisterTopLevelWindowProcDelegate(int32_t id) {
  auto it = delegates_.find(id);
  if (it == delegates_.end()) {
    return;
  }
  BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar_, id);
  // A dispatch running right now (this call came from inside a delegate) may still be inside the
  // function; keep it alive until the registrar goes.
  retired_.push_back(std::move(it->second));
  delegates_.erase(it);
}

void* PluginRegistrar::windowHandle() const {
  return BrisvaleDesktopViewGetWindowHandle(BrisvaleDesktopPluginRegistrarGetView(registrar_));
}

std::optional<std::string> PluginRegistrar::setting(std::string_view name) const {
  const std::string key(name);
  // The first call passes no buffer and only asks for the length; a negative length ends in
  // nullopt.
  int64_t length = BrisvaleDesktopPluginRegistrarGetSetting(registrar_, key.c_str(), nullptr, 0);
  // Settings are fixed before plug-ins register; the loop only guards a host that changes one.
  while (length >= 0) {
    // One byte more for the terminator: length 5 needs a buffer of 6, cut back to 5 afterwards. If
    // the second call reports 9 instead, the loop tries again with 10.
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    const int64_t now = BrisvaleDesktopPluginRegistrarGetSetting(registrar_, key.c_str(), value.data(), value.size());
    if (now == length) {
      value.resize(static_cast<std::size_t>(length));
      return value;
    }
    length = now;
  }
  return std::nullopt;
}

PluginRegistrarManager& PluginRegistrarManager::instance() {
  static PluginRegistrarManager manager;
  return manager;
}

void PluginRegistrarManager::onRegistrarDestroyed(BrisvaleDesktopPluginRegistrarRef registrar, void* userData) {
  auto* manager = static_cast<PluginRegistrarManager*>(userData);
  // Moved out under the lock but destroyed after it: the mutex is not recursive, so a plug-in
  // destructor that reached the manager would deadlock.
  std::unique_ptr<PluginRegistrar> wrapper;
  {
    std::lock_guard lock(manager->mutex_);
    auto it = manager->registrars_.find(registrar);
    if (it == manager->registrars_.end()) {
      return;
    }
    wrapper = std::move(it->second);
    manager->registrars_.erase(it);
  }
  wrapper.reset();  // destroys the plug-ins while the registrar handle still works
}

void PluginRegistrarManager::reset() {
  std::map<BrisvaleDesktopPluginRegistrarRef, std::unique_ptr<PluginRegistrar>> registrars;
  {
    std::lock_guard lock(mutex_);
    registrars.swap(registrars_);
  }
  for (auto& [handle, wrapper] : registrars) {
    // Cleared first, so that the embedding does not report the end of a handle whose wrapper is
    // already gone.
    BrisvaleDesktopPluginRegistrarSetDestructionHandler(handle, nullptr, nullptr);
    wrapper.reset();
  }
}

}  // namespace platform
