/*
 * Puts std::function handlers on top of the C messenger, which knows only function pointers and
 * user data. Handlers are kept in heap boxes whose addresses serve as that user data: the map owns
 * the box of a channel handler, while the box of a reply handler is freed by its single call. Each
 * incoming message travels with a BinaryResponder that holds the duty to answer it.
 */
#include "platform/embedding/binary_messenger.h"

#include <utility>

namespace platform {

// The source is left with id 0 and so is no longer pending; its destructor then answers nothing.
BinaryResponder::BinaryResponder(BinaryResponder&& other) noexcept
    : messenger_(std::exchange(other.messenger_, nullptr)), id_(std::exchange(other.id_, 0)) {}

BinaryResponder& BinaryResponder::operator=(BinaryResponder&& other) noexcept {
  if (this != &other) {
    // The message held so far is answered as "not implemented" before its id is overwritten, or it
    // would stay open.
    if (pending()) {
      respond(nullptr, 0);
    }
    messenger_ = std::exchange(other.messenger_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

BinaryResponder::~BinaryResponder() {
  if (pending()) {
    respond(nullptr, 0);
  }
}

void BinaryResponder::respond(const uint8_t* data, std::size_t size) {
  if (!pending()) {
    return;
  }
  // The id is zeroed before the call is made, so a second respond() or the destructor finds
  // nothing pending.
  BrisvaleDesktopMessengerRespond(messenger_, std::exchange(id_, 0), data, size);
}

struct BinaryMessenger::HandlerBox {
  BinaryMessageHandler handler;
};

BinaryMessenger::BinaryMessenger(BrisvaleDesktopMessengerRef messenger) : messenger_(messenger) {}

BinaryMessenger::~BinaryMessenger() {
  std::map<std::string, std::unique_ptr<HandlerBox>> handlers;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but cleared without it, since clearing may wait for a handler
    // running on the worker thread. The boxes are freed only after the loop.
    handlers.swap(handlers_);
  }
  for (const auto& [channel, box] : handlers) {
    BrisvaleDesktopMessengerSetCallback(messenger_, channel.c_str(), nullptr, box.get());
  }
}

bool BinaryMessenger::send(const std::string& channel, const uint8_t* data, std::size_t size,
                           BinaryReplyHandler onReply) const {
  if (!onReply) {
    return BrisvaleDesktopMessengerSend(messenger_, channel.c_str(), data, size, nullptr, nullptr);
  }
  auto* box = new BinaryReplyHandler(std::move(onReply));
  auto trampoline = [](const uint8_t* reply, std::size_t replySize, BrisvaleDesktopReplyStatus status, void* userData) {
    std::unique_ptr<BinaryReplyHandler> handler(static_cast<BinaryReplyHandler*>(userData));
    (*handler)(reply, replySize, status);
  };
  // A refused send never calls the trampoline, so the box has to be freed here.
  if (!BrisvaleDesktopMessengerSend(messenger_, channel.c_str(), data, size, trampoline, box)) {
    delete box;
    return false;
  }
  return true;
}

void BinaryMessenger::deliver(BrisvaleDesktopMessengerRef messenger, const char* /*channel*/, const uint8_t* data,
                              std::size_t size, BrisvaleDesktopResponseId id, void* userData) {
  auto* box = static_cast<HandlerBox*>(userData);
  box->handler(data, size, BinaryResponder(messenger, id));
}

void BinaryMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  // Declared before the lock, so it is destroyed after the mutex is released, and the old
  // handler's destructor runs unlocked.
  std::unique_ptr<HandlerBox> old;
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(channel);
  if (it != handlers_.end()) {
    old = std::move(it->second);
    handlers_.erase(it);
  }
  if (handler) {
    auto box = std::make_unique<HandlerBox>(HandlerBox{std::move(handler)});
    BrisvaleDesktopMessengerSetCallback(messenger_, channel.c_str(), &BinaryMessenger::deliver, box.get());
    handlers_.emplace(channel, std::move(box));
  } else if (old) {
    // Waits for a running worker call of the old handler, so freeing it below is safe.
    BrisvaleDesktopMessengerSetCallback(messenger_, channel.c_str(), nullptr, old.get());
  }
  // When replaced, the embedding switched to the new box before the old one goes here.
}

void BinaryMessenger::setChannelThread(const std::string& channel, BrisvaleDesktopHandlerThread thread) {
  BrisvaleDesktopMessengerSetChannelThread(messenger_, channel.c_str(), thread);
}

}  // namespace platform
