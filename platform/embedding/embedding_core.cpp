/*
 * Passes messages between a platform end and an app end, and keeps the registrars, window
 * delegates and settings that go with them. send() stores the reply under a new id and queues a
 * delivery for the worker or the GUI thread. deliver() then calls the other end's handler, and
 * respond() or completeLocked() queues the reply for the GUI thread. GUI work runs when the host
 * calls drainGui(), and workerLoop() runs the rest. shutdown() tells plug-ins first, then stops
 * the worker, then settles what is still unanswered. The C functions at the end check their
 * handles and forward to the core.
 */
#include "platform/embedding/embedding_core.h"

#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace platform::detail {

namespace {

End otherEnd(End end) { return end == End::platform ? End::app : End::platform; }

}  // namespace

EmbeddingCore::EmbeddingCore(GuiWaker waker, WarningSink warn)
    : platformEnd_{this, End::platform}, appEnd_{this, End::app}, view_{this}, warn_(warn), waker_(std::move(waker)) {
  // Started in the body, when the mutex, queues and flags that workerLoop() uses are already
  // constructed.
  worker_ = std::thread([this] { workerLoop(); });
}

EmbeddingCore::~EmbeddingCore() {
  shutdown();
  // shutdown() returns early when it has run before, so the thread is checked here again:
  // destroying a joinable std::thread ends the process.
  if (worker_.joinable()) {
    worker_.join();
  }
}

void EmbeddingCore::setGuiWaker(GuiWaker waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

// Keeps a throwing callback from ending the worker thread, and with it the process, or from
// dropping the remaining jobs of a drainGui() round. deliver() also relies on it to reach the code
// that clears its in-flight mark.
void EmbeddingCore::runGuarded(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& error) {
    if (warn_ != nullptr) {
      warn_((std::string("a messenger callback threw: ") + error.what()).c_str());
    }
  } catch (...) {
    if (warn_ != nullptr) {
      warn_("a messenger callback threw");
    }
  }
}

// ---- registrars ----

BrisvaleDesktopPluginRegistrarRef EmbeddingCore::createRegistrar(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto registrar = std::make_unique<BrisvaleDesktopPluginRegistrar>();
  registrar->core = this;
  registrar->name = name;
  // A registrar made once shutdown has begun starts out dead, so it gets no messenger, view or
  // delegate.
  registrar->alive = state_ == State::running;
  // The vector holds pointers, so a handle stays valid when it grows. Dead registrars are kept
  // too, which lets plug-ins still pass an old handle to alive().
  registrars_.push_back(std::move(registrar));
  return registrars_.back().get();
}

bool EmbeddingCore::alive(BrisvaleDesktopPluginRegistrarRef registrar) {
  std::lock_guard lock(mutex_);
  return registrar->alive;
}

void EmbeddingCore::setDestructionHandler(BrisvaleDesktopPluginRegistrarRef registrar,
                                          BrisvaleDesktopRegistrarDestroyedCallback callback, void* userData) {
  std::lock_guard lock(mutex_);
  if (!registrar->alive) {
    return;
  }
  registrar->destroyed = callback;
  registrar->destroyedUserData = userData;
}

// ---- settings ----

void EmbeddingCore::setPluginSetting(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  settings_[name] = value;
}

std::optional<std::string> EmbeddingCore::pluginSetting(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = settings_.find(name);
  if (it == settings_.end()) {
    return std::nullopt;
  }
  // Returns a copy, so the caller can use it after the lock is released.
  return it->second;
}

// ---- window ----

void EmbeddingCore::setWindowHandle(void* window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

void* EmbeddingCore::windowHandle() {
  std::lock_guard lock(mutex_);
  return window_;
}

int32_t EmbeddingCore::addDelegate(BrisvaleDesktopPluginRegistrarRef registrar,
                                   BrisvaleDesktopWindowProcDelegate delegate, void* userData) {
  std::lock_guard lock(mutex_);
  // 0 means not registered; real ids start at 1.
  if (!registrar->alive || delegate == nullptr) {
    return 0;
  }
  // Shared ownership keeps an entry usable by a dispatch() snapshot after it has left the list.
  auto entry = std::make_shared<DelegateEntry>(DelegateEntry{nextDelegateId_++, registrar, delegate, userData});
  delegates_.push_back(entry);
  return entry->id;
}

void EmbeddingCore::removeDelegate(BrisvaleDesktopPluginRegistrarRef registrar, int32_t id) {
  std::lock_guard lock(mutex_);
  for (auto it = delegates_.begin(); it != delegates_.end(); ++it) {
    // The registrar must match as well, so one plug-in can't remove another's delegate by id. The
    // removed flag reaches snapshots that still hold the entry.
    if ((*it)->id == id && (*it)->registrar == registrar) {
      (*it)->removed = true;
      delegates_.erase(it);
      return;
    }
  }
}

std::size_t EmbeddingCore::delegateCount() {
  std::lock_guard lock(mutex_);
  return delegates_.size();
}

// Offers the message in registration order until a delegate returns true; nullopt means none took
// it. Delegates run without the lock, so they may add or remove delegates. With 1, 2 and 3
// registered, if 1 removes 2 then 2 is skipped and 3 is still asked; one added meanwhile waits for
// the next message.
std::optional<intptr_t> EmbeddingCore::dispatch(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  std::vector<std::shared_ptr<DelegateEntry>> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = delegates_;
  }
  for (const auto& entry : snapshot) {
    {
      std::lock_guard lock(mutex_);
      if (entry->removed) {
        continue;
      }
    }
    intptr_t result = 0;
    if (entry->delegate(window, message, wparam, lparam, entry->userData, &result)) {
      return result;
    }
  }
  return std::nullopt;
}

// ---- messenger ----

void EmbeddingCore::setChannelThread(const char* channel, BrisvaleDesktopHandlerThread thread) {
  std::lock_guard lock(mutex_);
  // send() reads this when it queues, so messages already queued stay on their thread. It affects
  // messages to the platform end only.
  channels_[channel].platformThread = thread;
}

void EmbeddingCore::setCallback(End end, const char* name, BrisvaleDesktopMessageCallback callback, void* userData) {
  std::unique_lock lock(mutex_);
  Channel& channel = channels_[name];
  Handler& handler = channel.handlers[static_cast<int>(end)];
  // Clearing with user data works only while that data is still registered. If A registered and B
  // then replaced it, A's late clear leaves B in place; clearing with null user data removes
  // whichever handler is there.
  if (callback == nullptr && userData != nullptr && handler.userData != userData) {
    return;  // someone else's handler by now
  }
  handler.callback = callback;
  handler.userData = callback == nullptr ? nullptr : userData;
  const uint64_t generation = ++handler.generation;
  // The old callback may be running on another thread right now; its owner frees it after we
  // return, so wait for that call to end.
  InFlight& running = channel.inFlight[static_cast<int>(end)];
  // The wait releases the lock so deliver() can finish. A handler that replaces itself is on the
  // same thread and would otherwise wait for itself forever. A newer call needs no wait: if this
  // change made generation 5, a running call of generation 4 holds it up, but one of 5 does not.
  inFlightDone_.wait(lock, [&] {
    return !running.active || running.thread == std::this_thread::get_id() || running.generation >= generation;
  });
}

bool EmbeddingCore::send(End from, const char* name, const uint8_t* data, std::size_t size,
                         BrisvaleDesktopReplyCallback reply, void* userData) {
  if (name == nullptr || (data == nullptr && size != 0)) {
    return false;
  }
  std::lock_guard lock(mutex_);
  // Refused as soon as shutdown starts. When send() returns false, the reply is not called.
  if (state_ != State::running) {
    return false;
  }
  const uint64_t id = nextResponseId_++;
  // Stored even when reply is null, so that the first answer is still recognised and gives no
  // warning.
  outstanding_.emplace(id, Outstanding{reply, userData});
  const End target = otherEnd(from);
  const bool onWorker = target == End::platform && channels_[name].platformThread == BRISVALE_DESKTOP_THREAD_WORKER;
  // The name and bytes are copied because the job runs after send() returns, when the caller's
  // buffers may be gone.
  auto job = [this, target, channel = std::string(name), bytes = std::vector<uint8_t>(data, data + size), id] {
    deliver(target, channel, bytes, id);
  };
  if (onWorker) {
    workerJobs_.emplace_back(std::move(job));
    workerWake_.notify_one();
  } else {
    postGuiLocked(std::move(job));
  }
  return true;
}

void EmbeddingCore::respond(BrisvaleDesktopResponseId id, const uint8_t* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  auto it = outstanding_.find(id);
  if (it == outstanding_.end()) {
    if (warn_ != nullptr) {
      warn_("ignored an answer to a message that is answered or unknown");
    }
    return;
  }
  const Outstanding pending = it->second;
  // Erasing the entry before the reply is queued allows one reply per message; a second answer
  // ends in the warning above.
  outstanding_.erase(it);
  if (pending.reply != nullptr) {
    std::vector<uint8_t> bytes;
    if (data != nullptr && size != 0) {
      bytes.assign(data, data + size);
    }
    // respond() may be called on either thread, but the reply runs in drainGui(). An empty answer
    // arrives as null and 0, so the status is what tells it from a missing handler.
    postGuiLocked([pending, bytes = std::move(bytes)] {
      pending.reply(bytes.empty() ? nullptr : bytes.data(), bytes.size(), BRISVALE_DESKTOP_REPLY_ANSWERED,
                    pending.userData);
    });
  }
}

void EmbeddingCore::deliver(End target, const std::string& name, const std::vector<uint8_t>& bytes, uint64_t id) {
  Handler handler;
  Channel* channel = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Tests for shutDown, not destroying: messages queued earlier still reach their handlers while
    // the destruction handlers run.
    if (state_ == State::shutDown) {
      completeLocked(id, BRISVALE_DESKTOP_REPLY_NO_HANDLER);
      return;
    }
    // The pointer is used again after the lock is released. That works because map nodes don't
    // move and channels are not erased.
    channel = &channels_[name];
    handler = channel->handlers[static_cast<int>(target)];
    if (handler.callback == nullptr) {
      completeLocked(id, BRISVALE_DESKTOP_REPLY_NO_HANDLER);
      return;
    }
    // Marked under the same lock that copied the handler. setCallback() therefore either sees this
    // call and waits, or has changed the handler before it was copied.
    channel->inFlight[static_cast<int>(target)] = InFlight{true, std::this_thread::get_id(), handler.generation};
  }
  runGuarded([&] {
    handler.callback(messenger(target), name.c_str(), bytes.empty() ? nullptr : bytes.data(), bytes.size(), id,
                     handler.userData);
  });
  {
    std::lock_guard lock(mutex_);
    channel->inFlight[static_cast<int>(target)].active = false;
  }
  // Waiters for different channels share this condition, so all must wake and check their own.
  inFlightDone_.notify_all();
}

// The caller holds mutex_. An id that is already settled is ignored without a warning.
void EmbeddingCore::completeLocked(uint64_t id, BrisvaleDesktopReplyStatus status) {
  auto it = outstanding_.find(id);
  if (it == outstanding_.end()) {
    return;
  }
  const Outstanding pending = it->second;
  outstanding_.erase(it);
  if (pending.reply != nullptr) {
    postGuiLocked([pending, status] { pending.reply(nullptr, 0, status, pending.userData); });
  }
}

void EmbeddingCore::postGuiLocked(std::function<void()> job) {
  guiJobs_.push_back(std::move(job));
  // One wake-up covers a batch: three jobs posted before a drain call the waker once. Without a
  // waker the flag stays false, so the first job after one is set wakes the thread.
  if (!guiDrainPosted_ && waker_) {
    guiDrainPosted_ = true;
    waker_();
  }
}

bool EmbeddingCore::drainGui() {
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out lets jobs run without the lock and post new ones. The flag is reset
    // in the same step, so a later job asks for a new round.
    jobs.swap(guiJobs_);
    guiDrainPosted_ = false;
  }
  for (const auto& job : jobs) {
    runGuarded(job);
  }
  return !jobs.empty();
}

void EmbeddingCore::workerLoop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      workerWake_.wait(lock, [this] { return workerStop_ || !workerJobs_.empty(); });
      // A stop request alone doesn't end the loop; the queue is emptied first. Deliveries left by
      // then find the core shut down and complete as having no handler.
      if (workerJobs_.empty()) {
        return;
      }
      job = std::move(workerJobs_.front());
      workerJobs_.pop_front();
    }
    runGuarded(job);
  }
}

// ---- lifecycle ----

void EmbeddingCore::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::running) {
      return;
    }
    state_ = State::destroying;
  }
  // Destruction handlers run without the lock: plug-ins clear their channels and delegates.
  for (std::size_t i = registrars_.size(); i-- > 0;) {
    // Last created goes first.
    BrisvaleDesktopPluginRegistrar* registrar = registrars_[i].get();
    BrisvaleDesktopRegistrarDestroyedCallback callback = nullptr;
    void* userData = nullptr;
    {
      std::lock_guard lock(mutex_);
      // Taking the handler out makes sure it runs at most once.
      callback = std::exchange(registrar->destroyed, nullptr);
      userData = registrar->destroyedUserData;
    }
    if (callback != nullptr) {
      runGuarded([&] { callback(registrar, userData); });
    }
    // Marked dead only after its handler has returned, so the handler can still get the messenger
    // and clear its callbacks.
    std::lock_guard lock(mutex_);
    registrar->alive = false;
  }
  {
    std::lock_guard lock(mutex_);
    state_ = State::shutDown;
    workerStop_ = true;
    workerWake_.notify_all();
  }
  // Joined without the lock, which the worker needs to finish its jobs.
  if (worker_.joinable()) {
    worker_.join();
  }
  {
    std::lock_guard lock(mutex_);
    // completeLocked() erases from outstanding_, so the ids are collected before the loop. GUI
    // deliveries still queued later find their id gone and do nothing.
    std::vector<BrisvaleDesktopResponseId> ids;
    for (const auto& [id, pending] : outstanding_) {
      ids.push_back(id);
    }
    for (BrisvaleDesktopResponseId id : ids) {
      completeLocked(id, BRISVALE_DESKTOP_REPLY_NO_HANDLER);
    }
    delegates_.clear();
    window_ = nullptr;
  }
  // Run what is queued for the GUI thread now; the event loop may not run again.
  while (drainGui()) {
  }
}

bool EmbeddingCore::isShutDown() {
  std::lock_guard lock(mutex_);
  return state_ == State::shutDown;
}

}  // namespace platform::detail

// ---- the C interface ----

using platform::detail::End;

extern "C" {

// Plug-ins get the platform end, so what they send goes to the app end's handlers.
BrisvaleDesktopMessengerRef BrisvaleDesktopPluginRegistrarGetMessenger(BrisvaleDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr || !registrar->core->alive(registrar)) {
    return nullptr;
  }
  return registrar->core->messenger(End::platform);
}

BrisvaleDesktopViewRef BrisvaleDesktopPluginRegistrarGetView(BrisvaleDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr || !registrar->core->alive(registrar)) {
    return nullptr;
  }
  return registrar->core->view();
}

void* BrisvaleDesktopViewGetWindowHandle(BrisvaleDesktopViewRef view) {
  return view == nullptr ? nullptr : view->core->windowHandle();
}

void BrisvaleDesktopPluginRegistrarSetDestructionHandler(BrisvaleDesktopPluginRegistrarRef registrar,
                                                         BrisvaleDesktopRegistrarDestroyedCallback callback,
                                                         void* user_data) {
  if (registrar != nullptr) {
    registrar->core->setDestructionHandler(registrar, callback, user_data);
  }
}

// Returns the length without the terminator, or -1 when there is no such setting or the registrar
// is dead. The buffer is filled only if the terminator fits too: for "abc", size 4 gets the text,
// while size 3 or a null buffer is left alone and 3 is still returned.
int64_t BrisvaleDesktopPluginRegistrarGetSetting(BrisvaleDesktopPluginRegistrarRef registrar, const char* name,
                                                 char* buffer, size_t buffer_size) {
  if (registrar == nullptr || name == nullptr || !registrar->core->alive(registrar)) {
    return -1;
  }
  const std::optional<std::string> value = registrar->core->pluginSetting(name);
  if (!value) {
    return -1;
  }
  if (buffer != nullptr && buffer_size > value->size()) {
    std::memcpy(buffer, value->c_str(), value->size() + 1);
  }
  return static_cast<int64_t>(value->size());
}

int32_t BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(BrisvaleDesktopPluginRegistrarRef registrar,
                                                                         BrisvaleDesktopWindowProcDelegate delegate,
                                                                         void* user_data) {
  return registrar == nullptr ? 0 : registrar->core->addDelegate(registrar, delegate, user_data);
}

void BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(BrisvaleDesktopPluginRegistrarRef registrar,
                                                                        int32_t delegate_id) {
  if (registrar != nullptr) {
    registrar->core->removeDelegate(registrar, delegate_id);
  }
}

// A null callback clears the handler. The call may block until a running call of the old one ends,
// so don't hold a lock that this handler needs.
void BrisvaleDesktopMessengerSetCallback(BrisvaleDesktopMessengerRef messenger, const char* channel,
                                         BrisvaleDesktopMessageCallback callback, void* user_data) {
  if (messenger != nullptr && channel != nullptr) {
    messenger->core->setCallback(messenger->end, channel, callback, user_data);
  }
}

void BrisvaleDesktopMessengerSetChannelThread(BrisvaleDesktopMessengerRef messenger, const char* channel,
                                              BrisvaleDesktopHandlerThread thread) {
  if (messenger != nullptr && channel != nullptr) {
    messenger->core->setChannelThread(channel, thread);
  }
}

bool BrisvaleDesktopMessengerSend(BrisvaleDesktopMessengerRef messenger, const char* channel, const uint8_t* data,
                                  size_t size, BrisvaleDesktopReplyCallback reply, void* user_data) {
  return messenger != nullptr && messenger->core->send(messenger->end, channel, data, size, reply, user_data);
}

// The id alone finds the message, so either end's messenger will do.
void BrisvaleDesktopMessengerRespond(BrisvaleDesktopMessengerRef messenger, BrisvaleDesktopResponseId response_id,
                                     const uint8_t* data, size_t size) {
  if (messenger != nullptr) {
    messenger->core->respond(response_id, data, size);
  }
}

}  // extern "C"
