#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace brisvale {

// The process-wide services prepared before the root view runs, in this order.
struct StartupSteps {
  using Step = std::function<QCoro::Task<void>()>;

  Step initDeviceIdentity;         // the device identifier is loaded or made
  Step initReleaseMetadata;        // version, build, platform and channel are fixed
  Step initDiagnosticPersistence;  // the diagnostics folder, ring log and journal are restored

  // DeviceIdentityService, AppReleaseMetadata and DiagnosticPersistence of the process.
  static StartupSteps production();
};

// Runs the steps one after the other, each awaited before the next, then `runRoot`. A step
// that fails ends the start-up there: `onFailed` gets its error text and the root never runs.
// Nothing escapes.
QCoro::Task<void> runStartup(StartupSteps steps, std::function<void()> runRoot,
                             std::function<void(const QString& error)> onFailed);

}  // namespace brisvale
