// The client as main.cpp starts it, for the start-up tests: prints "home <window title>" once
// the root shows its home (and has read the stored language choice), or "failed <text>" once
// the window shows the start-up failure, and then quits; at the end "left <count>", how many
// of the tasks it started had not ended. `--quit-during-start-up`: quits as the first step
// starts, while the preference file may still be read.

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "app/app_main.h"
#include "platform/async/spawn.h"
#include "tarnwick_windows_vpn/windows/tarnwick_windows_vpn_plugin_c_api.h"
#include "widgets/navigator.h"

namespace {

void reportAndQuit(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
}

}  // namespace

int main(int argc, char** argv) {
  brisvale::AppRunOptions options;
  if (argc > 1 && std::strcmp(argv[argc - 1], "--quit-during-start-up") == 0) {
    options.steps.initDeviceIdentity = [identity = options.steps.initDeviceIdentity] {
      QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
      return identity();
    };
  }
  options.plugins = {{"tarnwick_windows_vpn", &TarnwickWindowsVpnPluginCApiRegisterWithRegistrar}};
  options.onRootShown = [](brisvale::VpnRoot& root) {
    if (root.navigator().home() == nullptr) return reportAndQuit(QStringLiteral("failed no home"));
    // The stored language choice is read on a posted turn: the title is reported after it.
    QWidget* window = root.window();
    QTimer::singleShot(0, window, [window] {
      QTimer::singleShot(0, window, [window] { reportAndQuit(QStringLiteral("home ") + window->windowTitle()); });
    });
  };
  options.onStartupFailed = [](const QString& error) { reportAndQuit(QStringLiteral("failed ") + error); };
  const int code = brisvale::runApplication(argc, argv, std::move(options));
  std::printf("left %zu\n", platform::runningSpawnedTasks());
  return code;
}
