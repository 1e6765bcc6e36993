#pragma once

#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_startup.h"
#include "app/vpn_root.h"
#include "platform/async/spawn.h"
#include "platform/embedding/runner/desktop_runner.h"

class QMainWindow;

namespace brisvale {

struct AppRunOptions {
  // The native plug-ins whose registration exports the runner calls.
  std::vector<platform::PluginRegistration> plugins;
  StartupSteps steps = StartupSteps::production();
  VpnRootSeams rootSeams;
  // Called once the root view is in the window (the start-up benchmark watches its paint).
  std::function<void(VpnRoot&)> onRootShown;
  // Called once the window shows what made the start-up fail, with that text.
  std::function<void(const QString& error)> onStartupFailed;
};

// The client's root seams: returning to the foreground refreshes by the time away, and the
// window close coordinator answers the close button and a second start's activation.
VpnRootSeams clientRootSeams();

class ClientApplication;

// The program: the UI binding (QApplication), then ClientApplication, then the event loop.
// Returns the exit code.
int runApplication(int argc, char** argv, AppRunOptions options);

// The client without its event loop, on the running QApplication: the rest of the UI binding
// (theme, the application's names), then the runner (single instance; once this start is
// the running one, the preference store opens while the main window and plug-ins are made),
// then the start-up steps awaited in order (on the event loop, which the host runs), then the
// root view inside the process's one state container. A failed start-up step shows what
// failed in the window instead of the root. runApplication is this and
// QCoreApplication::exec(); end-to-end tests make one and drive the loop themselves.
// Destruction tears down in the program's order: the runner (plug-ins, window), the state
// container, then the tasks still running end (on an event loop of their own, a few seconds
// at most), then the preference store (pending writes are written).
class ClientApplication final {
 public:
  explicit ClientApplication(AppRunOptions options);
  ~ClientApplication();
  ClientApplication(const ClientApplication&) = delete;
  ClientApplication& operator=(const ClientApplication&) = delete;

  // False for a second start, which handed over to the running client and made no window.
  bool isPrimary() const;
  QMainWindow* window() const;
  // Null until the start-up steps have run (and for good when one failed).
  VpnRoot* root() const { return root_; }
  platform::ProviderContainer* container() const { return container_.get(); }
  // The start-up failure the window shows instead of the root; none while starting or after
  // a good start.
  const std::optional<QString>& startupFailure() const { return startupFailure_; }

 private:
  struct Preferences;

  AppRunOptions options_;
  platform::SpawnMark tasksFrom_;             // the client's tasks are those spawned after this
  std::unique_ptr<Preferences> preferences_;  // made once this start is the running one
  // The one state container, made after the start-up steps; goes after the window.
  std::unique_ptr<platform::ProviderContainer> container_;
  std::unique_ptr<platform::DesktopRunner> runner_;
  VpnRoot* root_ = nullptr;  // owned by the window
  std::optional<QString> startupFailure_;
  std::unique_ptr<QThread> textWarmUp_;  // ends on its own; waited for at the end
};

}  // namespace brisvale
