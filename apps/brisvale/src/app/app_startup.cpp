#include "app/app_startup.h"

#include <QLoggingCategory>

#include <exception>

#include "config/app_release_metadata.h"
#include "diagnostics/diagnostic_persistence.h"
#include "services/cache/device_identity_service.h"

Q_LOGGING_CATEGORY(lcStartup, "brisvale.startup", QtWarningMsg)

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
  const std::pair<const char*, StartupSteps::Step*> ordered[] = {
      {"device identity", &steps.initDeviceIdentity},
      {"release metadata", &steps.initReleaseMetadata},
      {"diagnostic files", &steps.initDiagnosticPersistence},
  };
  for (const auto& [name, step] : ordered) {
    bool failed = false;
    QString failure;
    try {
      if (*step) {
        co_await (*step)();
      }
    } catch (const std::exception& error) {
      failed = true;
      failure = QString::fromUtf8(error.what());
    } catch (...) {
      failed = true;
      failure = QStringLiteral("unknown error");
    }
    if (failed) {
      qCWarning(lcStartup) << "start-up step" << name << "failed:" << failure;
      if (onFailed) {
        onFailed(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), failure));
      }
      co_return;
    }
  }
  if (runRoot) {
    runRoot();
  }
}

}  // namespace brisvale
