#pragma once

// The embedding itself, as the runner and test hosts drive it: the messenger with its two ends,
// plug-in registrars, top-level window-procedure delegates and the ordered shutdown. Lives in the
// shared library that also exports the C interface, so the runner and every plug-in share one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/embedding/desktop_embedding_c.h"

class QObject;

namespace platform {

namespace detail {
class EmbeddingCore;
}

class BRISVALE_DESKTOP_EXPORT DesktopEmbedding final {
 public:
  // Create on the GUI thread, once a QCoreApplication exists; that thread runs the GUI-side
  // handlers and every reply callback. Starts the worker thread.
  DesktopEmbedding();
  ~DesktopEmbedding();  // shuts down first when that has not happened yet
  DesktopEmbedding(const DesktopEmbedding&) = delete;
  DesktopEmbedding& operator=(const DesktopEmbedding&) = delete;

  // The application end of the messenger (the plug-ins hold the platform end).
  BrisvaleDesktopMessengerRef appMessenger() const;
  BrisvaleDesktopMessengerRef platformMessenger() const;

  // A new registrar for one plug-in, then its registration export called with it (GUI thread).
  BrisvaleDesktopPluginRegistrarRef registerPlugin(const std::string& pluginName,
                                                   BrisvaleDesktopPluginRegisterFunction registerFunction);
  // A new registrar without calling anything (tests that register by hand).
  BrisvaleDesktopPluginRegistrarRef createRegistrar(const std::string& pluginName);

  // Which thread runs the platform end's handler of a channel; may be set before the plug-in
  // registers. Takes effect for messages sent afterwards.
  void setChannelThread(const std::string& channel, BrisvaleDesktopHandlerThread thread);

  // A setting plug-ins read through their registrar (BrisvaleDesktopPluginRegistrarGetSetting),
  // e.g. a shorter wait for a test; set before the plug-ins register. The release runner sets
  // none.
  void setPluginSetting(const std::string& name, const std::string& value);

  // The main window's native handle, which plug-ins read from their view (nullptr: none).
  void setWindowHandle(void* window);
  void* windowHandle() const;

  // Feeds one message of the main window to the top-level delegates, in registration order (GUI
  // thread). The first that handles it wins; nullopt when none did.
  std::optional<intptr_t> dispatchWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  std::size_t windowProcDelegateCount() const;

  // Ordered tear-down on the GUI thread: each registrar's destruction handler (the last
  // registered first) while the registrar still works; then no new message is accepted, the
  // worker thread finishes its queue (messages left get "no handler") and is joined, every
  // unanswered message gets "no handler", and the queued reply callbacks run.
  void shutdown();
  bool isShutDown() const;

 private:
  std::unique_ptr<QObject> guiContext_;  // lives on the GUI thread; the core's queued drains run there
  std::unique_ptr<detail::EmbeddingCore> core_;
};

}  // namespace platform
