#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "config/app_release_metadata.h"
#include "platform/core/enum_names.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "platform/system/command_runner.h"
#include "services/windows/windows_vpn_parent_service.h"

namespace brisvale {

BRISVALE_NAMED_ENUM(WindowsRuntimeCheckLevel, ok, warning, error, skipped);

// "正常", "有警告", "有错误", "不适用".
QString labelOf(WindowsRuntimeCheckLevel level);

// One checked point of the self-check.
struct WindowsRuntimeCheckItem final {
  QString id;
  QString label;
  WindowsRuntimeCheckLevel level = WindowsRuntimeCheckLevel::ok;
  std::optional<QString> detail;
  std::optional<QString> code;

  // "id", "label", "level", then "detail" and "code" only when set.
  platform::Json toJson() const;
};

// An error or warning for the user; the texts are Chinese whatever the language choice.
struct WindowsRuntimeCheckMessage final {
  QString code;
  QString title;
  QString description;
  QString suggestion;

  platform::Json toJson() const;

  static const WindowsRuntimeCheckMessage& fileMissing();
  static const WindowsRuntimeCheckMessage& serviceMissing();
  static const WindowsRuntimeCheckMessage& serviceStopped();
  static const WindowsRuntimeCheckMessage& activeLeftover();
  static const WindowsRuntimeCheckMessage& ipcUnavailable();
  static const WindowsRuntimeCheckMessage& rdpWarning();
};

// Where the tunnel service's files are expected: "installer", "portable" or "unknown".
struct WindowsLayoutPaths final {
  QString mode;
  QString serviceExePath;
  QString tunnelDllPath;
  QString wireguardDllPath;
};

// One name/existence pair of the installation or portable file maps, in their fixed order.
struct WindowsFilePresence final {
  QString name;
  bool exists = false;
};

// What one self-check found. Immutable once built.
struct WindowsRuntimeCheckResult final {
  WindowsRuntimeCheckLevel overallLevel = WindowsRuntimeCheckLevel::ok;
  QString platform;
  QString appVersion;
  QString buildNumber;
  QString channel;
  QString apiBase;
  QString legalSiteBase;
  QString layoutMode;
  QString exePath;
  QString workingDirectory;
  bool installerRootExists = false;
  std::vector<WindowsFilePresence> installerFiles;
  std::vector<WindowsFilePresence> portableFiles;
  bool serviceExeExists = false;
  bool tunnelDllExists = false;
  bool wireguardDllExists = false;
  bool cleanupScriptExists = false;
  QString parentServiceState;
  QString activeServiceState;
  std::optional<bool> pipeAvailable;
  std::optional<QString> ipcPhase;
  std::optional<bool> isAdmin;
  std::optional<bool> isRdpSession;
  QString routeSummary;
  QString dnsSummary;
  bool serviceInstalled = false;
  bool requiredFilesPresent = false;
  bool readyForConnectionTest = false;
  std::vector<WindowsRuntimeCheckItem> items;
  std::vector<WindowsRuntimeCheckMessage> errors;
  std::vector<WindowsRuntimeCheckMessage> warnings;
  platform::UtcTime checkedAtUtc{};
  QString serviceExePath;
  QString tunnelDllPath;
  QString wireguardDllPath;

  // Overall level ok and no errors.
  bool ok() const { return overallLevel == WindowsRuntimeCheckLevel::ok && errors.empty(); }
  // The 40 keys in their fixed order.
  platform::Json toDiagnosticJson() const;
};

// Absolute path of PowerShell: on Windows in the system folder's "WindowsPowerShell\v1.0";
// elsewhere the stand-in folder's "powershell". Never PATH.
QString powerShellCommandPath();

// The DNS summary command text handed to PowerShell.
QString dnsSummaryCommand();

// "level=... layout=... parent=... active=... pipe=... errors=N warnings=N".
QString runtimeCheckRingText(const WindowsRuntimeCheckResult& result);

// The first five lines holding "0.0.0.0", joined with "; ". Lines end at "\n" with an optional
// "\r" before it.
QString summariseRouteOutput(const QString& output);
// Trimmed, each line without its carriage return, lines joined with "; ".
QString summariseDnsOutput(const QString& output);

// Examines the Windows environment of the client without changing it: installation files,
// the two tunnel services, the pipe (a session registration of its own and one status
// request, only when the parent service runs), administrator membership, a remote-desktop
// session, default routes and DNS servers. Holds no state between checks.
class WindowsRuntimeCheckService final {
 public:
  // The plug-in's status reply map (not enriched); none when the probe failed.
  using IpcStatusProbe = std::function<QCoro::Task<std::optional<platform::Json>>()>;
  using ReleaseFacts = std::function<std::shared_ptr<const AppReleaseMetadata>()>;

  // Bound of each of whoami, route and powershell; past it the command counts as failed.
  static constexpr std::chrono::milliseconds kCommandTimeout{15000};

  struct Seams {
    WindowsServiceSeams service;        // sc, environment, path tests, process facts, ring log
    platform::CommandRunner& commands;  // whoami, route, powershell
    IpcStatusProbe ipcStatusProbe;
    ReleaseFacts release;
    QString apiBase;
    QString legalSiteBase;
    std::function<platform::UtcTime()> clock;

    static Seams defaults();
  };

  explicit WindowsRuntimeCheckService(Seams seams = Seams::defaults());
  WindowsRuntimeCheckService(const WindowsRuntimeCheckService&) = delete;
  WindowsRuntimeCheckService& operator=(const WindowsRuntimeCheckService&) = delete;

  static WindowsRuntimeCheckService& instance();

  // Never fails for what the checks meet: each probe answers its fallback instead.
  QCoro::Task<WindowsRuntimeCheckResult> runNonDestructiveCheck();

 private:
  friend class WindowsRuntimeCheckServiceTestPeer;

  // Registers "runtime-check-<uuid>" with the plug-in platform's instance, then answers its
  // status reply; none on any error.
  static QCoro::Task<std::optional<platform::Json>> _defaultIpcStatusProbe();

  // Steps of the check: the build's facts, the files present, the active layout (answers
  // whether it is the installer's).
  WindowsRuntimeCheckResult _newCheckResult() const;
  void _checkInstalledFiles(WindowsRuntimeCheckResult& r) const;
  bool _checkActiveLayout(WindowsRuntimeCheckResult& r) const;
  WindowsLayoutPaths _resolveActiveLayout() const;
  QString _resolveWorkingDirectory() const;
  QCoro::Task<QString> _queryServiceState(QString serviceName);
  // Output of a command (stdout, "\n", stderr); none when it could not be run in time.
  QCoro::Task<std::optional<QString>> runCommand(QString program, QStringList args);
  QCoro::Task<std::optional<bool>> _detectIsAdmin();
  std::optional<bool> _detectRdpSession() const;
  QCoro::Task<QString> _readRouteSummary();
  QCoro::Task<QString> _readDnsSummary();

  QString installRoot() const;
  QString portableBase() const;
  bool pathExists(const QString& path) const { return seams_.service.fileSystem.pathExists(path); }

  Seams seams_;
};

}  // namespace brisvale
