/*
 * Drives a DesktopEmbedding from the application's side of its channels: it registers plug-ins,
 * calls them, records the calls they make and passes window messages in. Answers arrive
 * asynchronously in shared state, and the blocking methods wait on that state through spinUntil()
 * until it is filled or the time is up. The state is held by shared pointers because an answer may
 * still come after the waiting method has returned.
 */
#include "platform/embedding/testing/headless_embedding_host.h"

#include <QCoreApplication>
#include <QLibrary>

#include <exception>
#include <utility>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/testing/wait_until.h"

namespace platform {

namespace {

// The separate flag tells a finished call from a pending one without looking at the outcome.
struct PendingOutcome {
  ChannelOutcome outcome;
  bool done = false;
};

// Both parameters are taken by value so that they live in the coroutine frame: invoke() does not
// await this task and may return on timeout while the call is still open.
QCoro::Task<void> runInvoke(QCoro::Task<EncodableValue> call, std::shared_ptr<PendingOutcome> pending) {
  Attempt<EncodableValue> answered = co_await attempt(std::move(call));
  if (answered.value) {
    pending->outcome.value = std::move(*answered.value);
  } else {
    // A ChannelError is passed on unchanged; any other std::exception becomes one with the code
    // "exception" and its what() text, so tests see both in the same field.
    handleError(
        answered.error, [&](const ChannelError& error) { pending->outcome.error = error; },
        [&](const std::exception& error) {
          pending->outcome.error = ChannelError::error(QStringLiteral("exception"), QString::fromUtf8(error.what()));
        });
  }
  // Set last, because invoke() reads the outcome as soon as this is true.
  pending->done = true;
}

template <typename Predicate>
bool spinUntil(Predicate done, std::chrono::milliseconds timeout) {
  return platform::testing::waitUntil(done, timeout);
}

}  // namespace

HeadlessEmbeddingHost::HeadlessEmbeddingHost(HeadlessEmbeddingHostOptions options)
    : embedding_(std::make_unique<DesktopEmbedding>()),
      recorded_(std::make_shared<std::map<QString, std::vector<MethodCall>>>()) {
  // Threads, window handle and settings are in place before the constructor returns, and so before
  // a plug-in can be registered through this host.
  for (const std::string& channel : options.workerChannels) {
    embedding_->setChannelThread(channel, BRISVALE_DESKTOP_THREAD_WORKER);
  }
  embedding_->setWindowHandle(options.windowHandle);
  for (const auto& [name, value] : options.pluginSettings) {
    embedding_->setPluginSetting(name, value);
  }
}

HeadlessEmbeddingHost::~HeadlessEmbeddingHost() {
  shutdown();
  // The channels were built on the embedding's messenger, so they must go before it.
  channels_.clear();
  embedding_.reset();
}

BrisvaleDesktopPluginRegistrarRef HeadlessEmbeddingHost::registerPlugin(
    const std::string& name, BrisvaleDesktopPluginRegisterFunction registerFunction) {
  return embedding_->registerPlugin(name, registerFunction);
}

BrisvaleDesktopPluginRegistrarRef HeadlessEmbeddingHost::loadPlugin(const QString& libraryPath, const char* exportName,
                                                                    QString* error) {
  auto library = std::make_unique<QLibrary>(libraryPath);
  // resolve() loads the library when needed and gives null both when that fails and when the
  // export is missing; errorString() tells the two apart.
  auto function = reinterpret_cast<BrisvaleDesktopPluginRegisterFunction>(library->resolve(exportName));
  if (function == nullptr) {
    if (error != nullptr) {
      *error = library->errorString();
    }
    return nullptr;
  }
  libraries_.push_back(std::move(library));  // stays loaded for the life of the process
  return registerPlugin(libraryPath.toStdString(), function);
}

AppMethodChannel& HeadlessEmbeddingHost::channel(const QString& name) {
  auto it = channels_.find(name);
  if (it == channels_.end()) {
    // Held through a pointer, so references handed out earlier stay valid as the map grows.
    it = channels_.emplace(name, std::make_unique<AppMethodChannel>(embedding_->appMessenger(), name)).first;
  }
  return *it->second;
}

ChannelOutcome HeadlessEmbeddingHost::invoke(const QString& channelName, const QString& method,
                                             EncodableValue arguments, std::chrono::milliseconds timeout) {
  auto pending = std::make_shared<PendingOutcome>();
  // The task is not awaited: a QCoro task starts at once and goes on after its handle is dropped.
  // A timeout below therefore ends only the wait, not the call.
  runInvoke(channel(channelName).invoke(method, std::move(arguments)), pending);
  if (!spinUntil([&] { return pending->done; }, timeout)) {
    ChannelOutcome outcome;
    outcome.timedOut = true;
    return outcome;
  }
  return pending->outcome;
}

RawChannelReply HeadlessEmbeddingHost::sendBytes(const std::string& channelName, const std::vector<uint8_t>& bytes,
                                                 bool fromApplication, std::chrono::milliseconds timeout) {
  auto reply = std::make_shared<RawChannelReply>();
  // The C callback carries a single void pointer, so a shared pointer is boxed on the heap. The
  // callback takes the box over and frees it, and its share keeps the reply alive if the answer
  // comes after the timeout.
  auto* box = new std::shared_ptr<RawChannelReply>(reply);
  BrisvaleDesktopMessengerRef from = fromApplication ? embedding_->appMessenger() : embedding_->platformMessenger();
  const bool sent = BrisvaleDesktopMessengerSend(
      from, channelName.c_str(), bytes.empty() ? nullptr : bytes.data(), bytes.size(),
      [](const uint8_t* data, size_t size, BrisvaleDesktopReplyStatus status, void* user) {
        std::unique_ptr<std::shared_ptr<RawChannelReply>> target(static_cast<std::shared_ptr<RawChannelReply>*>(user));
        (*target)->answered = true;
        (*target)->status = status;
        (*target)->bytes.assign(data, data + size);
      },
      box);
  // A refused send leaves the box with this method, which has to free it.
  if (!sent) {
    delete box;
    return {};
  }
  // The wait's result is not needed: after a timeout the reply is returned as it stands, with
  // answered telling the difference.
  spinUntil([&] { return reply->answered; }, timeout);
  return *reply;
}

void HeadlessEmbeddingHost::recordCalls(const QString& channelName) {
  // The handler holds only a weak reference, so a call that arrives after the record is gone is
  // still answered but no longer stored.
  std::weak_ptr<std::map<QString, std::vector<MethodCall>>> recorded = recorded_;
  channel(channelName).setMethodCallHandler([recorded, channelName](MethodCall call) -> QCoro::Task<EncodableValue> {
    if (auto calls = recorded.lock()) {
      (*calls)[channelName].push_back(std::move(call));
    }
    // Each recorded call succeeds with a null result, so the caller is not left waiting.
    co_return EncodableValue();
  });
}

// Returns a copy, which later calls do not change; a channel without calls gives an empty list.
std::vector<MethodCall> HeadlessEmbeddingHost::recordedCalls(const QString& channelName) const {
  auto it = recorded_->find(channelName);
  return it == recorded_->end() ? std::vector<MethodCall>() : it->second;
}

// Counts every call recorded so far, not just those made during the wait: with two already
// recorded, waiting for one more takes a count of 3.
bool HeadlessEmbeddingHost::waitForCalls(const QString& channelName, std::size_t count,
                                         std::chrono::milliseconds timeout) {
  return spinUntil([&] { return recordedCalls(channelName).size() >= count; }, timeout);
}

std::optional<intptr_t> HeadlessEmbeddingHost::sendWindowMessage(void* window, uint32_t message, uintptr_t wparam,
                                                                 intptr_t lparam) {
  return embedding_->dispatchWindowMessage(window, message, wparam, lparam);
}

void HeadlessEmbeddingHost::processEvents(std::chrono::milliseconds duration) {
  platform::testing::runEventsFor(duration);
}

// The embedding is kept, so after an explicit call the destructor shuts it down a second time;
// DesktopEmbedding::shutdown() has to allow that.
void HeadlessEmbeddingHost::shutdown() {
  if (embedding_) {
    embedding_->shutdown();
  }
}

}  // namespace platform
