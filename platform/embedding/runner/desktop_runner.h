#pragma once

// The program's start-up and tear-down around the embedding:
//   1. the single-instance mutex; when it exists already, activate the first instance and exit 0;
//   2. the main window;
//   3. each plug-in's registration export, once;
//   4. the application's start-up callback (gets the window and the embedding), then the window
//      is shown and the event loop runs;
//   5. tear-down: the embedding shuts down (plug-ins' destruction handlers, worker joined), then
//      the application's shutdown callback, then the window goes, then the mutex.
//
// On Linux the activation travels over a per-user local socket named after the activate message
// in the Win32 layer's per-user folder (BRISVALE_PIPE_DIR sets it, as for pipes and mutexes); on
// Windows it is the registered window message broadcast.

#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/embedding/desktop_embedding.h"
#include "platform/embedding/worker_channels.h"

class QMainWindow;

namespace platform {

struct PluginRegistration {
  std::string name;
  BrisvaleDesktopPluginRegisterFunction registerFunction = nullptr;
};

// Until the application answers close requests itself, the runner answers the plug-in's close
// request on this channel by calling the answer method, so the window closes. A handler the
// application sets on the same channel replaces this one.
struct InterimCloseAnswer {
  QString channel = QStringLiteral("tarnwick.windows_vpn/window");
  QString requestMethod = QStringLiteral("onCloseRequested");
  QString answerMethod = QStringLiteral("completeClose");
};

struct RunnerOptions {
  QString windowTitle;
  QSize windowSize{1100, 760};
  std::vector<PluginRegistration> plugins;
  // Channels whose plug-in handlers run on the worker thread.
  std::vector<std::string> workerChannels = defaultWorkerChannels();
  // Settings plug-ins read through their registrar (tests shorten waits this way); the
  // application sets none.
  std::map<std::string, std::string> pluginSettings;
  // Called once this start holds the single instance, before the window is made; a second
  // start that hands over never calls it. Work that only a running client needs starts here.
  std::function<void()> onPrimary;
  // Called once the plug-ins are registered, before the window is shown.
  std::function<void(QMainWindow& window, DesktopEmbedding& embedding)> onStarted;
  // Called after the embedding has shut down, before the window goes.
  std::function<void()> onShutdown;
  std::optional<InterimCloseAnswer> interimCloseAnswer = InterimCloseAnswer{};
  std::wstring singleInstanceMutexName = L"Local\\TarnwickVpnClientSingleInstance";
  QString activateMessageName = QStringLiteral("TarnwickVpnClientActivate");
  bool showWindow = true;
};

// The runner without its event loop, for a host that runs the loop itself (the program below;
// end-to-end tests, which drive the loop while they act on the window). Construction does
// steps 1 to 4 except the event loop; destruction does step 5. Needs the QApplication.
class DesktopRunner final {
 public:
  explicit DesktopRunner(RunnerOptions options);
  ~DesktopRunner();
  DesktopRunner(const DesktopRunner&) = delete;
  DesktopRunner& operator=(const DesktopRunner&) = delete;

  // False for a second instance: it handed the activation to the first and made nothing else.
  bool isPrimary() const;
  // The main window and the embedding of a primary instance (null for a second one).
  QMainWindow* window() const;
  DesktopEmbedding* embedding() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Uses the running QApplication, or makes one from argc/argv; then DesktopRunner and the event
// loop. Returns the event loop's exit code (0 for a second instance that handed over to the
// first).
int runDesktopApplication(int argc, char** argv, const RunnerOptions& options);

}  // namespace platform
