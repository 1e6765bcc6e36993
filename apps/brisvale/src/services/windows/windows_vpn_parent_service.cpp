/*
 * Brings the tunnel service to the point where it answers over IPC. ensureReadyForIpc() works out
 * the layout, then queries the service, starts it if needed, waits for the running state and
 * finally probes the pipe. A readiness map is filled along the way and recorded once per check: by
 * the inner step on success or on a WindowsVpnIpcFailure, by the outer one on any other error. The
 * layout goes into the map and the log but decides nothing about the start.
 */
#include "services/windows/windows_vpn_parent_service.h"

#include <QLoggingCategory>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/error_text.h"
#include "platform/core/text.h"
#include "services/windows/windows_sc_output.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {

Q_LOGGING_CATEGORY(lcParentService, "brisvale.services.windows.parent_service", QtWarningMsg)

using platform::Json;

namespace {

const QString kServiceName = QString::fromLatin1(kTunnelServiceName);
const QString kServiceExe = QStringLiteral("TarnwickVpnService.exe");

QString defaultProgramFiles(PathStyle style) {
  return style == PathStyle::windows ? QStringLiteral("C:\\Program Files") : QStringLiteral("/opt");
}

}  // namespace

// The seams hold references, so the three local objects are static and outlive every service built
// from them. pathStyle is not listed and keeps its default.
WindowsServiceSeams WindowsServiceSeams::defaults() {
  static const platform::SystemEnvironment environment;
  static const platform::LocalFileSystem fileSystem;
  static const platform::SystemProcessInfo processInfo;
  return WindowsServiceSeams{
      WindowsScRunner::instance(),   platform::Scheduler::instance(),         environment, fileSystem, processInfo,
      DiagnosticRingLog::instance(), WindowsVpnConnectDiagnostics::instance()};
}

WindowsVpnParentService::WindowsVpnParentService(WindowsServiceSeams seams) : seams_(seams) {}

WindowsVpnParentService& WindowsVpnParentService::instance() {
  static WindowsVpnParentService service;
  return service;
}

// Installer mode holds if the program lies in the installation root or below it, or if the
// installed service file exists. With PROGRAMFILES set to "D:\Apps", the root is
// "D:\Apps\Tarnwick" and the service is expected in its "service" folder.
LayoutInfo WindowsVpnParentService::detectLayout(const QString& programPath) const {
  const PathStyle style = seams_.pathStyle;
  const QString programFiles =
      seams_.environment.value(QStringLiteral("PROGRAMFILES")).value_or(defaultProgramFiles(style));
  const QString root = joinPath(style, programFiles, {QStringLiteral("Tarnwick")});
  const QString installedService = joinPath(style, root, {QStringLiteral("service"), kServiceExe});
  const QString programFolder = parentFolder(style, programPath);

  // The file test comes last, so for a program inside the root the returned path may name a file
  // that does not exist.
  if (samePath(style, programFolder, root) || isInsideFolder(style, programPath, root) ||
      defaultPathExists(installedService)) {
    return {true, installedService};
  }
  // Outside the root, the "service" folder next to the program is tried; its path is reported even
  // if the file is absent, with the mode then false.
  const QString besideProgram = joinPath(style, programFolder, {QStringLiteral("service"), kServiceExe});
  return {defaultPathExists(besideProgram), besideProgram};
}

QCoro::Task<QString> WindowsVpnParentService::queryState() {
  const QString output = co_await seams_.sc.query(kServiceName);
  co_return parseWindowsScQueryState(output);
}

// Polls every 250 ms, so about 60 queries fit into the 15 s at most. The deadline is tested only
// between queries, so a slow query can overrun it.
QCoro::Task<QString> WindowsVpnParentService::waitForServiceState() {
  platform::Scheduler& scheduler = seams_.scheduler;
  const platform::UtcTime deadline = scheduler.now() + kServiceRunningWait;
  while (scheduler.now() < deadline) {
    const QString state = co_await queryState();
    if (state == QLatin1String("running")) co_return state;
    co_await scheduler.delay(kPollStep);
  }
  // The service may have come up during the last delay, hence one more query; its result is
  // returned whatever it is, and the caller must compare it with "running".
  co_return co_await queryState();
}

// The probe is taken by value: it is called again after each wait.
QCoro::Task<bool> WindowsVpnParentService::waitForPipeReady(IpcStatusProbe probe) {
  platform::Scheduler& scheduler = seams_.scheduler;
  const platform::UtcTime deadline = scheduler.now() + kPipeWait;
  // An error of the probe counts as no answer.
  auto probeOnce = [&probe]() -> QCoro::Task<bool> {
    platform::Attempt<Json> reply = co_await platform::attempt([&] { return probe(); });
    co_return isWindowsIpcPipeAvailable(reply.value);
  };
  // The first probe goes out without a delay, so a service that already answers costs no waiting.
  while (scheduler.now() < deadline) {
    if (co_await probeOnce()) co_return true;
    co_await scheduler.delay(kPollStep);
  }
  // Catches an answer that became possible during the last delay.
  co_return co_await probeOnce();
}

QCoro::Task<void> WindowsVpnParentService::ensureReadyForIpc(IpcStatusProbe probe) {
  const LayoutInfo layout = detectLayout(seams_.processInfo.programPath());
  // The keys are set up front, so a check that stops early still records a complete map, with the
  // steps not reached left at "unknown", false, 0 or null.
  Json readiness = Json::object();
  readiness["is_installer_mode"] = layout.isInstallerMode;
  readiness["service_exe_path"] = platform::jsonText(layout.serviceExePath);
  readiness["service_installed"] = false;
  readiness["service_status_before_connect"] = "unknown";
  readiness["service_start_attempted"] = false;
  readiness["service_status_after_start"] = "unknown";
  readiness["pipe_wait_attempted"] = false;
  readiness["pipe_wait_ms"] = 0;
  readiness["pipe_available"] = false;
  readiness["service_start_error"] = nullptr;
  readiness["ipc_error"] = nullptr;

  // The error is captured rather than thrown through, so that the map, filled up to the failing
  // step, can still be recorded below. The map lives in this coroutine, which waits for the step
  // to end, so the pointer stays valid.
  const platform::StepError failed =
      co_await platform::attempt(_startServiceAndWaitForPipe(std::move(probe), layout, &readiness));
  std::exception_ptr unexpected;
  if (failed) {
    platform::handleError(
        failed, [](const WindowsVpnIpcFailure&) { throw; },  // recorded where it was raised
        [&] { unexpected = std::current_exception(); });
  }
  // Reached for errors other than WindowsVpnIpcFailure, such as sc failing to run. They were not
  // recorded yet, so it happens here before the original exception goes on to the caller.
  if (unexpected) {
    const QString text = platform::describeError(unexpected);
    qCInfo(lcParentService) << "readiness check failed:" << text;
    readiness["ipc_error"] = platform::toUtf8(text);
    seams_.connectDiagnostics.record(readiness);
    std::rethrow_exception(unexpected);
  }
}

// The start of the service and the wait for its pipe; fills `*readinessOut` on the way.
QCoro::Task<void> WindowsVpnParentService::_startServiceAndWaitForPipe(IpcStatusProbe probe, LayoutInfo layout,
                                                                       Json* readinessOut) {
  Json& readiness = *readinessOut;
  // Records the map and hands back the failure to raise.
  auto fail = [this, &readiness](WindowsVpnIpcFailure failure) {
    seams_.connectDiagnostics.record(readiness);
    return failure;
  };

  const QString before = co_await queryState();
  readiness["service_status_before_connect"] = platform::toUtf8(before);
  readiness["service_installed"] = before != QLatin1String("not_installed");
  // Nothing can be started here, so the check ends before any sc start.
  if (before == QLatin1String("not_installed")) throw fail(WindowsVpnIpcFailure::serviceMissing());

  if (before == QLatin1String("running")) {
    readiness["service_status_after_start"] = "running";
  } else {
    // Any state other than "running" leads here, including one that cannot be told from the
    // output.
    readiness["service_start_attempted"] = true;
    const bool accepted = co_await seams_.sc.start(kServiceName);
    if (!accepted) {
      // This query serves the diagnostics only; the check fails even if the service turns out to
      // be running.
      const QString after = co_await queryState();
      readiness["service_status_after_start"] = platform::toUtf8(after);
      readiness["service_start_error"] = "sc start failed";
      throw fail(WindowsVpnIpcFailure::serviceStartFailed(QString::fromLatin1("sc start failed")));
    }
    // An accepted start does not mean that the service runs yet.
    const QString after = co_await waitForServiceState();
    readiness["service_status_after_start"] = platform::toUtf8(after);
    if (after != QLatin1String("running")) {
      readiness["service_start_error"] = "service did not reach running";
      throw fail(WindowsVpnIpcFailure::serviceStartFailed(QString::fromLatin1("service did not reach running")));
    }
  }

  // Also done for a service that was running from the start, since the running state does not
  // prove that the pipe answers.
  readiness["pipe_wait_attempted"] = true;
  // The monotonic clock keeps the reported duration free of changes to the system time.
  const auto started = seams_.scheduler.monotonicNow();
  const bool available = co_await waitForPipeReady(probe);
  const qint64 waitedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(seams_.scheduler.monotonicNow() - started).count();
  readiness["pipe_wait_ms"] = waitedMs;
  readiness["pipe_available"] = available;
  if (!available) {
    readiness["ipc_error"] = "pipe_unavailable";
    throw fail(WindowsVpnIpcFailure::ipcUnavailable());
  }

  seams_.connectDiagnostics.record(readiness);
  seams_.ringLog.line(QString::fromLatin1("windows_parent_service"),
                      QString::fromLatin1("ready status=running pipe_ms=%1 installer=%2")
                          .arg(waitedMs)
                          .arg(layout.isInstallerMode ? QString::fromLatin1("true") : QString::fromLatin1("false")));
}

}  // namespace brisvale
