#pragma once

// A plug-in built on the C++ wrapper, registered through the C interface like a real one.
// Channels: "test/work" (a host marks it for the worker thread) and "test/ui".

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/embedding/method_channel.h"
#include "platform/embedding/plugin_registrar.h"

namespace platform {

struct FakePluginRecord {
  std::mutex mutex;
  std::vector<int32_t> order;                // "order" calls in arrival order
  std::vector<std::thread::id> workThreads;  // thread of each "thread" call on test/work
  std::vector<uint32_t> windowMessages;      // messages the delegate saw
  std::vector<std::string> appReplies;       // outcomes of calls the plug-in made to the app
  std::promise<void> blockEntered;
  std::shared_future<void> releaseBlock;
  std::atomic<bool> blockFinished{false};
  std::atomic<int> destroyed{0};
  int32_t delegateId = 0;
  bool swallowClose = true;
};

// The record of the plug-in registered last (reset by each registration).
FakePluginRecord& fakePluginRecord();
void resetFakePluginRecord();

extern "C" void FakePluginRegisterWithRegistrar(BrisvaleDesktopPluginRegistrarRef registrar);

}  // namespace platform
