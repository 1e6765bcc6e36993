#pragma once

#include <functional>
#include <vector>

#include "pages/app_startup.h"
#include "pages/vpn_root.h"
#include "platform/embedding/runner/desktop_runner.h"

namespace brisvale {

struct AppRunOptions {
  // The native plug-ins whose registration exports the runner calls.
  std::vector<platform::PluginRegistration> plugins;
  StartupSteps steps = StartupSteps::production();
  VpnRootHooks rootHooks;
  // Called once the root view is in the window (the start-up benchmark watches its paint).
  std::function<void(VpnRoot&)> onRootShown;
  // Called once the window shows what made the start-up fail, with that text.
  std::function<void(const QString& error)> onStartupFailed;
};

// The client's root hooks: returning to the foreground refreshes by the time away, and the
// window close coordinator answers the close button and a second start's activation.
VpnRootHooks clientRootHooks();

// The program: the UI binding (QApplication, theme, the application's names), the
// preference store, then the runner (single instance, main window, plug-ins), then the
// start-up steps awaited in order, then the root view inside the process's one state
// container. A failed start-up step shows what failed in the window instead of the root.
// Returns the exit code.
int runApplication(int argc, char** argv, AppRunOptions options);

}  // namespace brisvale
