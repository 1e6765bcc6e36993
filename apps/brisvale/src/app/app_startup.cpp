/*
 * Runs the preparation steps as one coroutine on the caller's event loop and ends in exactly one
 * of two ways, the root callback or the failure callback, where these are set.
 */
#include "app/app_startup.h"

#include <QLoggingCategory>

#include <exception>

#include "config/app_release_metadata.h"
#include "diagnostics/diagnostic_persistence.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "services/cache/device_identity_service.h"

Q_LOGGING_CATEGORY(lcStartup, "brisvale.app.startup", QtWarningMsg)

namespace brisvale {

StartupSteps StartupSteps::production() {
  return StartupSteps{
      [] { return DeviceIdentityService::instance().init(); },
      [] { return AppReleaseMetadata::init(); },
      [] { return DiagnosticPersistence::instance().init(); },
  };
}

QCoro::Task<void> runStartup(StartupSteps steps, std::function<void()> runRoot,
                             std::function<void(const QString& error)> onFailed) {
  // The pointers lead into `steps`, which is taken by value and so lives in the coroutine frame
  // across every wait.
  const std::pair<const char*, StartupSteps::Step*> ordered[] = {
      {"device identity", &steps.initDeviceIdentity},
      {"release metadata", &steps.initReleaseMetadata},
      {"diagnostic files", &steps.initDiagnosticPersistence},
  };
  for (const auto& [name, step] : ordered) {
    // An empty step counts as done.
    if (!*step) continue;
    const platform::StepError stepFailed = co_await platform::attempt([run = step] { return (*run)(); });
    if (stepFailed) {
      const QString failure = platform::handleError(
          stepFailed, [](const std::exception& error) { return QString::fromUtf8(error.what()); },
          [] { return QStringLiteral("unknown error"); });
      qCWarning(lcStartup) << "start-up step" << name << "failed:" << failure;
      if (onFailed) {
        // A first step throwing an exception with the text "disk full" gives "device identity:
        // disk full".
        onFailed(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), failure));
      }
      // Later steps are skipped too, as they may rely on this one.
      co_return;
    }
  }
  if (runRoot) {
    runRoot();
  }
}

}  // namespace brisvale
