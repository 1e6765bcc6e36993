#pragma once

// C++ wrapper of the embedding's messenger (either end). Plain C++ (no Qt).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/embedding/desktop_embedding_c.h"

namespace platform {

// Answers one delivered message exactly once. Move-only; answers "not implemented" (the empty
// reply) when destroyed unanswered.
class BinaryResponder final {
 public:
  BinaryResponder() = default;
  BinaryResponder(BrisvaleDesktopMessengerRef messenger, BrisvaleDesktopResponseId id)
      : messenger_(messenger), id_(id) {}
  BinaryResponder(BinaryResponder&& other) noexcept;
  BinaryResponder& operator=(BinaryResponder&& other) noexcept;
  BinaryResponder(const BinaryResponder&) = delete;
  BinaryResponder& operator=(const BinaryResponder&) = delete;
  ~BinaryResponder();

  void respond(const uint8_t* data, std::size_t size);
  bool pending() const noexcept { return id_ != 0; }

 private:
  BrisvaleDesktopMessengerRef messenger_ = nullptr;
  BrisvaleDesktopResponseId id_ = 0;
};

// The reply to a send: bytes (size 0 = "not implemented" or no handler) and the status.
using BinaryReplyHandler =
    std::function<void(const uint8_t* data, std::size_t size, BrisvaleDesktopReplyStatus status)>;
using BinaryMessageHandler = std::function<void(const uint8_t* data, std::size_t size, BinaryResponder responder)>;

class BinaryMessenger final {
 public:
  explicit BinaryMessenger(BrisvaleDesktopMessengerRef messenger);
  ~BinaryMessenger();  // clears every handler it set
  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;

  // False when the message was not queued (then onReply is never called). onReply runs on the
  // GUI thread.
  bool send(const std::string& channel, const uint8_t* data, std::size_t size,
            BinaryReplyHandler onReply = BinaryReplyHandler()) const;

  // An empty handler clears it. When it returns, the old handler is not running on the worker
  // thread and is never called again. A worker-thread handler must not call this.
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler);

  void setChannelThread(const std::string& channel, BrisvaleDesktopHandlerThread thread);

  BrisvaleDesktopMessengerRef handle() const noexcept { return messenger_; }

 private:
  struct HandlerBox;
  static void deliver(BrisvaleDesktopMessengerRef messenger, const char* channel, const uint8_t* data, std::size_t size,
                      BrisvaleDesktopResponseId id, void* userData);

  BrisvaleDesktopMessengerRef messenger_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<HandlerBox>> handlers_;
};

}  // namespace platform
