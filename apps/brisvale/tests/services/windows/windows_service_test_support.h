#pragma once

// What the unit tests of the service checks share: a scripted `sc` behind the fake command
// runner on a virtual scheduler, with real-format outputs, and a full tunnel profile.

#include <QString>

#include <chrono>

#include <QCoro/QCoroTask>

#include "models/vpn_profile.h"
#include "platform/async/scheduler.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/system/fake_command_runner.h"
#include "services/windows/windows_vpn_parent_service.h"

namespace brisvale::testing {

inline const QString kScProgram = QStringLiteral("/standin/sc");

// `sc query` output for a service in a state ("RUNNING", "STOPPED", "START_PENDING", ...).
platform::CommandResult scStatus(const char* service, int code, const char* word, bool deletePending = false);
inline platform::CommandResult scRunning(const char* service = "TarnwickVpnTunnel") {
  return scStatus(service, 4, "RUNNING");
}
platform::CommandResult scMissing();
platform::CommandResult scFailed(int code, const char* api, const char* text);

// Forwards to another runner after a fixed delay on the scheduler: a command that costs time.
class SlowCommandRunner final : public platform::CommandRunner {
 public:
  SlowCommandRunner(platform::CommandRunner& inner, platform::Scheduler& scheduler, std::chrono::milliseconds cost)
      : inner_(inner), scheduler_(scheduler), cost_(cost) {}

  QCoro::Task<platform::CommandResult> run(QString program, QStringList args,
                                           std::chrono::milliseconds timeout) override;

 private:
  platform::CommandRunner& inner_;
  platform::Scheduler& scheduler_;
  std::chrono::milliseconds cost_;
};

// Every seam of the service checks as a fake, on one virtual scheduler; the ring log's clock
// is the scheduler's.
struct FakeServiceSeams {
  explicit FakeServiceSeams(QString programPath = QStringLiteral("C:\\Users\\u\\app\\brisvale.exe"));

  WindowsServiceSeams seams(PathStyle style = PathStyle::windows);

  platform::VirtualScheduler scheduler;
  platform::FakeCommandRunner commands{scheduler};
  WindowsScRunner sc{commands, kScProgram};
  platform::FakeEnvironment environment;
  platform::FakeFileSystem files;
  platform::FakeProcessInfo process;
  DiagnosticRingLog log;
  WindowsVpnConnectDiagnostics readiness;
};

// A profile with every field set (the keys are made up).
VpnProfile sampleProfile();

}  // namespace brisvale::testing
