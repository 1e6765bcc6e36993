#pragma once

// A window-less host for tests of plug-ins: an embedding, plug-ins registered through their
// export, and the application end of their channels driven synchronously.

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/desktop_embedding.h"
#include "platform/embedding/worker_channels.h"

class QLibrary;

namespace platform {

struct HeadlessEmbeddingHostOptions {
  // Channels whose plug-in handlers run on the worker thread.
  std::vector<std::string> workerChannels = defaultWorkerChannels();
  // What plug-ins read as the main window's handle (nullptr: none).
  void* windowHandle = nullptr;
  // Settings plug-ins read through their registrar, e.g. a shorter pipe bound
  // ("tarnwick_windows_vpn.pipe_io_bound_ms"). Neither this host nor the plug-in reads them from
  // the environment.
  std::map<std::string, std::string> pluginSettings;
};

// The outcome of one call: a value or the channel error.
struct ChannelOutcome {
  std::optional<EncodableValue> value;
  std::optional<ChannelError> error;
  bool timedOut = false;

  bool ok() const { return value.has_value(); }
};

// The raw answer to bytes sent on a channel.
struct RawChannelReply {
  bool answered = false;  // false: no reply within the time-out
  BrisvaleDesktopReplyStatus status = BRISVALE_DESKTOP_REPLY_NO_HANDLER;
  std::vector<uint8_t> bytes;
};

class HeadlessEmbeddingHost final {
 public:
  // Needs a QCoreApplication; use on the GUI thread.
  explicit HeadlessEmbeddingHost(HeadlessEmbeddingHostOptions options = {});
  ~HeadlessEmbeddingHost();  // shuts the embedding down, then unloads loaded libraries
  HeadlessEmbeddingHost(const HeadlessEmbeddingHost&) = delete;
  HeadlessEmbeddingHost& operator=(const HeadlessEmbeddingHost&) = delete;

  DesktopEmbedding& embedding() { return *embedding_; }

  BrisvaleDesktopPluginRegistrarRef registerPlugin(const std::string& name,
                                                   BrisvaleDesktopPluginRegisterFunction registerFunction);
  // Loads a plug-in library and calls its export; nullptr (and *error set) when that fails.
  BrisvaleDesktopPluginRegistrarRef loadPlugin(const QString& libraryPath, const char* exportName,
                                               QString* error = nullptr);

  // The application end of a channel, made on first use.
  AppMethodChannel& channel(const QString& name);

  // Invokes and spins the event loop until the answer comes (or the time-out passes).
  ChannelOutcome invoke(const QString& channel, const QString& method, EncodableValue arguments = EncodableValue(),
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Sends raw bytes on a channel (from the application end, or from the platform end towards the
  // application's handlers) and waits for the reply.
  RawChannelReply sendBytes(const std::string& channel, const std::vector<uint8_t>& bytes, bool fromApplication = true,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Answers every call the plug-in makes on the channel with null and keeps it.
  void recordCalls(const QString& channel);
  std::vector<MethodCall> recordedCalls(const QString& channel) const;
  // Spins the event loop until at least count calls were recorded on the channel.
  bool waitForCalls(const QString& channel, std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Feeds a message of the main window to the top-level delegates (nullopt: not handled).
  std::optional<intptr_t> sendWindowMessage(void* window, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

  // Runs what is queued for the GUI thread (replies, deliveries, posted calls) for a moment.
  void processEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(0));

  void shutdown();

 private:
  std::unique_ptr<DesktopEmbedding> embedding_;
  std::map<QString, std::unique_ptr<AppMethodChannel>> channels_;
  std::shared_ptr<std::map<QString, std::vector<MethodCall>>> recorded_;
  std::vector<std::unique_ptr<QLibrary>> libraries_;
};

}  // namespace platform
