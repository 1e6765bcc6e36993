#pragma once

// A plug-in that ties the runner's main window to the channel "test/window" the way a real
// window plug-in does: it swallows WM_CLOSE and reports "onCloseRequested" until
// "completeClose" lets one close through; the activate message restores, shows and raises the
// window and reports "onExistingInstanceActivate"; "minimizeToBackground" minimises.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/embedding/desktop_embedding_c.h"

namespace platform {

struct FakeWindowPluginLog {
  std::mutex mutex;
  std::vector<std::string> events;
  std::function<void(const std::string&)> echo;  // e.g. print for a parent process
  bool windowLiveAtTeardown = false;
  bool destroyed = false;

  void add(const std::string& event);
  std::vector<std::string> snapshot();
};

FakeWindowPluginLog& fakeWindowPluginLog();
void resetFakeWindowPluginLog();

extern "C" void FakeWindowPluginRegisterWithRegistrar(BrisvaleDesktopPluginRegistrarRef registrar);

}  // namespace platform
