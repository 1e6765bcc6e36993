#pragma once

// The embedding's state and rules, plain C++ (no Qt): registrars, the messenger's two ends,
// top-level window delegates, plug-in settings and the ordered shutdown, plus the C interface of
// desktop_embedding_c.h over them. A host supplies the GUI thread: it builds the core on that
// thread and gives it a waker that makes the thread call drainGui() soon (the Qt embedding posts
// a queued call, the Windows test host posts a window message).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/embedding/desktop_embedding_c.h"

namespace platform::detail {

class EmbeddingCore;
enum class End { platform = 0, app = 1 };

}  // namespace platform::detail

// The C handles point at these; the core owns them.
struct BrisvaleDesktopMessenger {
  platform::detail::EmbeddingCore* core;
  platform::detail::End end;
};

struct BrisvaleDesktopView {
  platform::detail::EmbeddingCore* core;
};

struct BrisvaleDesktopPluginRegistrar {
  platform::detail::EmbeddingCore* core;
  std::string name;
  BrisvaleDesktopRegistrarDestroyedCallback destroyed = nullptr;
  void* destroyedUserData = nullptr;
  bool alive = true;
};

namespace platform::detail {

class EmbeddingCore final {
 public:
  // Asks the GUI thread to call drainGui() soon; called with the core's lock held, so it must
  // only post (never run the drain itself).
  using GuiWaker = std::function<void()>;
  // Where developer warnings go (never payloads); may be null.
  using WarningSink = void (*)(const char* text);

  // Build on the GUI thread. Starts the worker thread.
  explicit EmbeddingCore(GuiWaker waker, WarningSink warn = nullptr);
  ~EmbeddingCore();  // shuts down first when that has not happened yet
  EmbeddingCore(const EmbeddingCore&) = delete;
  EmbeddingCore& operator=(const EmbeddingCore&) = delete;

  // Replaces the waker (an empty one: nothing is posted any more; the host drains by itself).
  void setGuiWaker(GuiWaker waker);

  BrisvaleDesktopMessengerRef messenger(End end) { return end == End::platform ? &platformEnd_ : &appEnd_; }
  BrisvaleDesktopViewRef view() { return &view_; }

  // ---- registrars ----
  BrisvaleDesktopPluginRegistrarRef createRegistrar(const std::string& name);
  bool alive(BrisvaleDesktopPluginRegistrarRef registrar);
  void setDestructionHandler(BrisvaleDesktopPluginRegistrarRef registrar,
                             BrisvaleDesktopRegistrarDestroyedCallback callback, void* userData);

  // ---- settings the host gives plug-ins ----
  void setPluginSetting(const std::string& name, const std::string& value);
  std::optional<std::string> pluginSetting(std::string_view name);

  // ---- window ----
  void setWindowHandle(void* window);
  void* windowHandle();
  int32_t addDelegate(BrisvaleDesktopPluginRegistrarRef registrar, BrisvaleDesktopWindowProcDelegate delegate,
                      void* userData);
  void removeDelegate(BrisvaleDesktopPluginRegistrarRef registrar, int32_t id);
  std::size_t delegateCount();
  std::optional<intptr_t> dispatch(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // ---- messenger ----
  void setChannelThread(const char* channel, BrisvaleDesktopHandlerThread thread);
  void setCallback(End end, const char* name, BrisvaleDesktopMessageCallback callback, void* userData);
  bool send(End from, const char* name, const uint8_t* data, std::size_t size, BrisvaleDesktopReplyCallback reply,
            void* userData);
  void respond(BrisvaleDesktopResponseId id, const uint8_t* data, std::size_t size);

  // Runs the GUI jobs queued so far (later ones wait for the next round); false when there were
  // none. GUI thread only.
  bool drainGui();

  // ---- lifecycle ----
  void shutdown();
  bool isShutDown();

 private:
  enum class State { running, destroying, shutDown };

  struct Handler {
    BrisvaleDesktopMessageCallback callback = nullptr;
    void* userData = nullptr;
    uint64_t generation = 0;
  };
  struct InFlight {
    bool active = false;
    std::thread::id thread;
    uint64_t generation = 0;
  };
  struct Channel {
    Handler handlers[2];
    InFlight inFlight[2];
    BrisvaleDesktopHandlerThread platformThread = BRISVALE_DESKTOP_THREAD_GUI;
  };
  struct Outstanding {
    BrisvaleDesktopReplyCallback reply;
    void* userData;
  };
  struct DelegateEntry {
    int32_t id;
    BrisvaleDesktopPluginRegistrarRef registrar;
    BrisvaleDesktopWindowProcDelegate delegate;
    void* userData;
    bool removed = false;
  };

  void deliver(End target, const std::string& name, const std::vector<uint8_t>& bytes, uint64_t id);
  void completeLocked(uint64_t id, BrisvaleDesktopReplyStatus status);
  void postGuiLocked(std::function<void()> job);
  void workerLoop();
  void runGuarded(const std::function<void()>& job);

  BrisvaleDesktopMessenger platformEnd_;
  BrisvaleDesktopMessenger appEnd_;
  BrisvaleDesktopView view_;
  WarningSink warn_;

  std::mutex mutex_;
  std::condition_variable inFlightDone_;
  std::condition_variable workerWake_;
  GuiWaker waker_;
  State state_ = State::running;
  std::map<std::string, Channel, std::less<>> channels_;
  std::unordered_map<uint64_t, Outstanding> outstanding_;
  uint64_t nextResponseId_ = 1;
  std::deque<std::function<void()>> guiJobs_;
  bool guiDrainPosted_ = false;
  std::deque<std::function<void()>> workerJobs_;
  bool workerStop_ = false;
  std::thread worker_;
  std::vector<std::unique_ptr<BrisvaleDesktopPluginRegistrar>> registrars_;
  std::vector<std::shared_ptr<DelegateEntry>> delegates_;
  int32_t nextDelegateId_ = 1;
  void* window_ = nullptr;
  std::map<std::string, std::string, std::less<>> settings_;
};

}  // namespace platform::detail
