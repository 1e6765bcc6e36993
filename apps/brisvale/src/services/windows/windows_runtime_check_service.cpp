/*
 * Takes one snapshot of the Windows installation: files of the active layout, the states of two
 * services, the tunnel service's status reply, administrator and remote desktop hints, and short
 * route and DNS texts. runNonDestructiveCheck passes a single result through the steps, which
 * append items, errors and warnings to it and read fields that earlier steps set, so their order
 * matters. The overall level comes last, from the two message lists. Commands, environment, clock
 * and status probe are reached through seams_, and a failed command or probe becomes an unknown or
 * empty value instead of ending the check.
 */
#include "services/windows/windows_runtime_check_service.h"

#include <QLoggingCategory>
#include <QUuid>

#include "config/build_settings.h"
#include "models/json_optional.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/text.h"
#include "platform/system/process_command_runner.h"
#include "services/app_config.h"
#include "services/windows/system_command_path.h"
#include "services/windows/windows_sc_output.h"
#include "tarnwick_windows_vpn/src/tarnwick_windows_vpn_platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace brisvale {

// The category starts at warning level, so the qCInfo lines below appear only when info output is
// switched on for it.
Q_LOGGING_CATEGORY(lcRuntimeCheck, "brisvale.services.windows.runtime_check", QtWarningMsg)

using platform::Json;
using platform::jsonText;
using platform::nameOf;

namespace {

// The plug-in's status after registering a session of its own.
QCoro::Task<Json> registeredStatus(tarnwick_windows_vpn::TarnwickWindowsVpnPlatform& plugin, QString session) {
  // Awaited one after the other, so the status is asked for only once registration has finished.
  // An exception from either call ends this coroutine and is caught by the attempt in
  // _defaultIpcStatusProbe.
  co_await plugin.registerSession(session);
  Json status = co_await plugin.status();
  co_return status;
}

// The layout search and the file checks share these names, so both look for the same files.
const QString kServiceExe = QStringLiteral("TarnwickVpnService.exe");
const QString kTunnelDll = QStringLiteral("tunnel.dll");
const QString kWireguardDll = QStringLiteral("wireguard.dll");
const QString kRunnerExe = QStringLiteral("tarnwick.exe");
const QString kCleanupScript = QStringLiteral("cleanup-tarnwick.ps1");
const QString kServiceFolder = QStringLiteral("service");

QString boolText(const std::optional<bool>& value) {
  // An absent value prints as "null"; in the ring line this tells a pipe that was not probed from
  // one that did not answer ("false").
  if (!value) return QStringLiteral("null");
  return *value ? QStringLiteral("true") : QStringLiteral("false");
}

Json presenceMap(const std::vector<WindowsFilePresence>& files) {
  Json map = Json::object();
  for (const auto& file : files) map[platform::toUtf8(file.name)] = file.exists;
  return map;
}

template <typename T>
Json jsonList(const std::vector<T>& values) {
  // Starting from array() makes an empty vector come out as an empty list rather than null.
  Json list = Json::array();
  for (const auto& value : values) list.push_back(value.toJson());
  return list;
}

// Lines of command output, each without its carriage return.
QStringList outputLines(const QString& output) {
  // Splitting on the line feed and then dropping one carriage return handles both line endings:
  // "a\r\nb" gives "a" and "b". Empty lines are kept.
  QStringList lines = output.split(u'\n');
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  return lines;
}

WindowsRuntimeCheckItem item(QString id, QString label, WindowsRuntimeCheckLevel level,
                             std::optional<QString> detail = std::nullopt, std::optional<QString> code = std::nullopt) {
  WindowsRuntimeCheckItem it;
  it.id = std::move(id);
  it.label = std::move(label);
  it.level = level;
  it.detail = std::move(detail);
  it.code = std::move(code);
  return it;
}

// A missing service is an error only in the installer layout; in a portable or unknown one it is a
// warning. Any state other than "running", a failed query's "error" included, is at least a
// warning.
WindowsRuntimeCheckLevel serviceLevel(const QString& state, bool installerMode) {
  if (state == QLatin1String("not_installed")) {
    return installerMode ? WindowsRuntimeCheckLevel::error : WindowsRuntimeCheckLevel::warning;
  }
  if (state == QLatin1String("running")) return WindowsRuntimeCheckLevel::ok;
  return WindowsRuntimeCheckLevel::warning;
}

QCoro::Task<std::optional<QString>> runOnce(platform::CommandRunner& runner, QString program, QStringList args) {
  const platform::CommandResult result =
      co_await runner.run(std::move(program), std::move(args), WindowsRuntimeCheckService::kCommandTimeout);
  // Only a command that did not start or ran out of time counts as having no output. The exit code
  // plays no part: a finished command's output is returned whatever code it ended with.
  if (!result.started || result.timedOut) {
    qCInfo(lcRuntimeCheck) << "command did not run:" << result.errorText;
    co_return std::nullopt;
  }
  std::optional<QString> output = result.combinedOutput();
  co_return output;
}

}  // namespace

QString labelOf(WindowsRuntimeCheckLevel level) {
  switch (level) {
    case WindowsRuntimeCheckLevel::ok:
      return QStringLiteral("正常");
    case WindowsRuntimeCheckLevel::warning:
      return QStringLiteral("有警告");
    case WindowsRuntimeCheckLevel::error:
      return QStringLiteral("有错误");
    case WindowsRuntimeCheckLevel::skipped:
      return QStringLiteral("不适用");
  }
  // Reached only by a value outside the enumeration; a new level needs its own case above, or its
  // label is empty.
  return {};
}

Json WindowsRuntimeCheckItem::toJson() const {
  Json json = Json::object();
  json["id"] = platform::toUtf8(id);
  json["label"] = platform::toUtf8(label);
  json["level"] = platform::toUtf8(nameOf(level));
  // An absent detail or code leaves out the member altogether, whereas toDiagnosticJson writes its
  // optional fields under their keys every time.
  if (detail) json["detail"] = platform::toUtf8(*detail);
  if (code) json["code"] = platform::toUtf8(*code);
  return json;
}

Json WindowsRuntimeCheckMessage::toJson() const {
  Json json = Json::object();
  json["code"] = platform::toUtf8(code);
  json["title"] = platform::toUtf8(title);
  json["description"] = platform::toUtf8(description);
  json["suggestion"] = platform::toUtf8(suggestion);
  return json;
}

// This message and the ones below are built on first use and then shared. push_back copies them
// into the result's lists, while items take over only the code, which links an item to its
// message.
const WindowsRuntimeCheckMessage& WindowsRuntimeCheckMessage::fileMissing() {
  static const WindowsRuntimeCheckMessage m{
      QStringLiteral("W-RUNTIME-FILE-MISSING"), QStringLiteral("Windows 组件缺失"),
      QStringLiteral("当前安装目录中缺少 VPN 服务组件，可能是安装不完整或文件被安全软件隔离。"),
      QStringLiteral("请重新安装Orvanta Windows 版，或联系测试负责人。")};
  return m;
}

const WindowsRuntimeCheckMessage& WindowsRuntimeCheckMessage::serviceMissing() {
  static const WindowsRuntimeCheckMessage m{
      QStringLiteral("W-RUNTIME-SERVICE-MISSING"), QStringLiteral("VPN 后台服务未安装"),
      QStringLiteral("未找到 TarnwickVpnTunnel 服务。"), QStringLiteral("请重新安装 Windows 版，或运行安装器修复。")};
  return m;
}

const WindowsRuntimeCheckMessage& WindowsRuntimeCheckMessage::serviceStopped() {
  static const WindowsRuntimeCheckMessage m{QStringLiteral("W-RUNTIME-SERVICE-STOPPED"),
                                            QStringLiteral("VPN 后台服务未运行"),
                                            QStringLiteral("后台服务当前未运行。未连接时这可能是正常状态。"),
                                            QStringLiteral("如连接失败，请重新打开 App 或重新安装。")};
  return m;
}

const WindowsRuntimeCheckMessage& WindowsRuntimeCheckMessage::activeLeftover() {
  static const WindowsRuntimeCheckMessage m{
      QStringLiteral("W-RUNTIME-ACTIVE-LEFTOVER"), QStringLiteral("发现残留隧道服务"),
      QStringLiteral("检测到 TarnwickVpnTunnel$Active。未连接状态下通常不应存在。"),
      QStringLiteral("请先断开连接或运行 cleanup，再重试。")};
  return m;
}

const WindowsRuntimeCheckMessage& WindowsRuntimeCheckMessage::ipcUnavailable() {
  static const WindowsRuntimeCheckMessage m{QStringLiteral("W-RUNTIME-IPC-UNAVAILABLE"),
                                            QStringLiteral("暂时无法连接 VPN 后台服务"),
                                            QStringLiteral("App 无法与本机 VPN 后台服务通信。"),
                                            QStringLiteral("请确认已安装 Windows 版，并尝试重新启动电脑。")};
  return m;
}

const WindowsRuntimeCheckMessage& WindowsRuntimeCheckMessage::rdpWarning() {
  static const WindowsRuntimeCheckMessage m{
      QStringLiteral("W-RUNTIME-RDP-WARNING"), QStringLiteral("远程桌面环境谨慎测试"),
      QStringLiteral("当前可能是远程桌面环境。Full tunnel 连接可能导致远程桌面断开。"),
      QStringLiteral("建议在本地 Windows 电脑测试完整 VPN 连接。")};
  return m;
}

Json WindowsRuntimeCheckResult::toDiagnosticJson() const {
  using platform::toUtf8;
  Json json = Json::object();
  // A constant, as are can_open_app and safe_for_self_check further down: none of the three
  // depends on what the check found.
  json["applicable"] = true;
  json["overall_level"] = toUtf8(nameOf(overallLevel));
  json["overall_label"] = toUtf8(labelOf(overallLevel));
  json["platform"] = toUtf8(platform);
  json["app_version"] = toUtf8(appVersion);
  json["build_number"] = toUtf8(buildNumber);
  json["channel"] = toUtf8(channel);
  json["api_base"] = toUtf8(apiBase);
  json["legal_site_base"] = toUtf8(legalSiteBase);
  json["layout_mode"] = toUtf8(layoutMode);
  json["exe_path"] = toUtf8(exePath);
  json["working_directory"] = toUtf8(workingDirectory);
  json["installer_root_exists"] = installerRootExists;
  json["installer_files"] = presenceMap(installerFiles);
  json["portable_files"] = presenceMap(portableFiles);
  json["service_exe_exists"] = serviceExeExists;
  json["tunnel_dll_exists"] = tunnelDllExists;
  json["wireguard_dll_exists"] = wireguardDllExists;
  json["cleanup_script_exists"] = cleanupScriptExists;
  json["parent_service_state"] = toUtf8(parentServiceState);
  json["active_service_state"] = toUtf8(activeServiceState);
  // This field, is_admin and is_rdp_session have three states, so a reader must allow for "not
  // known" besides true and false.
  json["pipe_available"] = jsonOptional(pipeAvailable);
  json["ipc_phase"] = jsonText(ipcPhase);
  json["is_admin"] = jsonOptional(isAdmin);
  json["is_rdp_session"] = jsonOptional(isRdpSession);
  json["route_summary"] = toUtf8(routeSummary);
  json["dns_summary"] = toUtf8(dnsSummary);
  json["can_open_app"] = true;
  json["service_installed"] = serviceInstalled;
  json["required_files_present"] = requiredFilesPresent;
  json["safe_for_self_check"] = true;
  json["ready_for_connection_test"] = readyForConnectionTest;
  json["items"] = jsonList(items);
  json["errors"] = jsonList(errors);
  json["warnings"] = jsonList(warnings);
  json["ok"] = ok();
  json["checked_at_utc"] = toUtf8(platform::formatIso(checkedAtUtc));
  json["service_exe_path"] = toUtf8(serviceExePath);
  json["tunnel_dll_path"] = toUtf8(tunnelDllPath);
  json["wireguard_dll_path"] = toUtf8(wireguardDllPath);
  return json;
}

// Gives a full path, so PATH is not searched for the program. An empty result means that no folder
// is known, and runCommand then runs nothing.
QString powerShellCommandPath() {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small; on
  // success it returns the length without the terminator, which fromWCharArray uses below.
  if (length == 0 || length > MAX_PATH) return {};
  return QString::fromWCharArray(folder, static_cast<qsizetype>(length)) +
         QStringLiteral("\\WindowsPowerShell\\v1.0\\powershell.exe");
#else
  const QString folder = BuildSettings::text(BuildSettings::standinBinDir);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/powershell");
#endif
}

// Prints one line for each of at most three interfaces, in the form "Ethernet=first,second".
// summariseDnsOutput relies on this line-by-line form when it joins the lines.
QString dnsSummaryCommand() {
  return QStringLiteral(
      "Get-DnsClientServerAddress -AddressFamily IPv4 | Select-Object -First 3 InterfaceAlias,ServerAddresses | "
      "ForEach-Object { $_.InterfaceAlias + '=' + ($_.ServerAddresses -join ',') }");
}

QString runtimeCheckRingText(const WindowsRuntimeCheckResult& r) {
  // The call with several strings fills %1 to %5 in one pass; each count then takes the lowest
  // marker left, so errors must come before warnings to land in %6 and %7.
  return QStringLiteral("level=%1 layout=%2 parent=%3 active=%4 pipe=%5 errors=%6 warnings=%7")
      .arg(nameOf(r.overallLevel), r.layoutMode, r.parentServiceState, r.activeServiceState, boolText(r.pipeAvailable))
      .arg(r.errors.size())
      .arg(r.warnings.size());
}

QString summariseRouteOutput(const QString& output) {
  QStringList kept;
  for (const QString& line : outputLines(output)) {
    // Of seven matching lines the first five are kept. The match may be anywhere in a line, and
    // kept lines retain their column spacing.
    if (kept.size() == 5) break;
    if (line.contains(QLatin1String("0.0.0.0"))) kept.append(line);
  }
  return kept.join(QStringLiteral("; "));
}

QString summariseDnsOutput(const QString& output) {
  // Trimming first keeps the final line break from adding an empty entry: "a=x\r\nb=y\r\n" becomes
  // "a=x; b=y", and blank output becomes an empty text.
  return outputLines(platform::trimWs(output)).join(QStringLiteral("; "));
}

WindowsRuntimeCheckService::Seams WindowsRuntimeCheckService::Seams::defaults() {
  // Static, so the runner is still there for the service after this call returns. The base
  // addresses are read here once, whereas the release metadata is passed as a function and asked
  // for at each check.
  static platform::ProcessCommandRunner commands;
  return Seams{WindowsServiceSeams::defaults(),
               commands,
               &WindowsRuntimeCheckService::_defaultIpcStatusProbe,
               &AppReleaseMetadata::instance,
               AppConfig::resolveBaseUrl(),
               BuildSettings::text(BuildSettings::legalSiteBase),
               platform::utcNow};
}

WindowsRuntimeCheckService::WindowsRuntimeCheckService(Seams seams) : seams_(std::move(seams)) {}

WindowsRuntimeCheckService& WindowsRuntimeCheckService::instance() {
  static WindowsRuntimeCheckService service;
  return service;
}

QCoro::Task<std::optional<Json>> WindowsRuntimeCheckService::_defaultIpcStatusProbe() {
  auto& plugin = tarnwick_windows_vpn::TarnwickWindowsVpnPlatform::instance();
  // A fresh id for each probe, "runtime-check-" and a random UUID, so that a probe does not reuse
  // the session of an earlier one.
  const QString session = QStringLiteral("runtime-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  platform::Attempt<Json> reply = co_await platform::attempt(registeredStatus(plugin, session));
  // A failed probe is logged rather than passed on; value is then empty, and the caller sees an
  // absent reply.
  if (reply.error) {
    platform::handleError(
        reply.error, [](const std::exception& e) { qCInfo(lcRuntimeCheck) << "status probe failed:" << e.what(); },
        [] {});
  }
  std::optional<Json> status = std::move(reply.value);
  co_return status;
}

QString WindowsRuntimeCheckService::installRoot() const {
  const PathStyle style = seams_.service.pathStyle;
  const QString fallback = style == PathStyle::windows ? QStringLiteral("C:\\Program Files") : QStringLiteral("/opt");
  // The fallback serves only when the variable is absent. With "C:\Program Files" the root becomes
  // "C:\Program Files\Tarnwick".
  const QString programFiles = seams_.service.environment.value(QStringLiteral("PROGRAMFILES")).value_or(fallback);
  return joinPath(style, programFiles, {QStringLiteral("Tarnwick")});
}

QString WindowsRuntimeCheckService::portableBase() const {
  const PathStyle style = seams_.service.pathStyle;
  // The parent of the working directory, not of the program's folder: started in "D:\kit\app" it
  // is "D:\kit", so "D:\kit\service" is searched. Normalising removes the ".." from the paths
  // built on it.
  return normalisePath(style, joinPath(style, _resolveWorkingDirectory(), {QStringLiteral("..")}));
}

QString WindowsRuntimeCheckService::_resolveWorkingDirectory() const {
  return seams_.service.processInfo.currentDirectory();
}

// The first match wins: the installation root, then a service folder beside the program, then the
// portable folder. All three service files are taken from the one folder chosen, so files of
// different layouts are not mixed.
WindowsLayoutPaths WindowsRuntimeCheckService::_resolveActiveLayout() const {
  const PathStyle style = seams_.service.pathStyle;
  const QString root = installRoot();
  const QString program = seams_.service.processInfo.programPath();
  const QString programFolder = parentFolder(style, program);
  auto layoutIn = [style](QString mode, const QString& folder) {
    return WindowsLayoutPaths{std::move(mode), joinPath(style, folder, {kServiceExe}),
                              joinPath(style, folder, {kTunnelDll}), joinPath(style, folder, {kWireguardDll})};
  };
  const QString installedService = joinPath(style, root, {kServiceFolder});
  // A program running from the root selects the installer layout even when the service executable
  // is missing there. The gap then shows up as missing required files instead of sending the
  // search on to another layout.
  if (samePath(style, programFolder, root) || isInsideFolder(style, program, root) ||
      pathExists(joinPath(style, installedService, {kServiceExe}))) {
    return layoutIn(QStringLiteral("installer"), installedService);
  }
  const QString besideProgram = joinPath(style, programFolder, {kServiceFolder});
  if (pathExists(joinPath(style, besideProgram, {kServiceExe}))) {
    // A copy outside the installation root that has its own service folder is also treated as
    // "installer", so a missing service is an error for it too.
    return layoutIn(QStringLiteral("installer"), besideProgram);
  }
  const QString portable = joinPath(style, portableBase(), {kServiceFolder});
  if (pathExists(joinPath(style, portable, {kServiceExe}))) return layoutIn(QStringLiteral("portable"), portable);
  // No service executable was found, but the paths still point beside the program, so the report
  // can show where the files were looked for and the file check has something to test.
  return layoutIn(QStringLiteral("unknown"), besideProgram);
}

QCoro::Task<QString> WindowsRuntimeCheckService::_queryServiceState(QString serviceName) {
  const platform::Attempt<QString> output = co_await platform::attempt(seams_.service.sc.query(serviceName));
  // A query that fails gives "error" and not "not_installed", so it is not mistaken for a service
  // known to be missing.
  QString state = output.value ? parseWindowsScQueryState(*output.value) : QStringLiteral("error");
  co_return state;
}

// An absent result covers three cases alike: no program path, a command that did not start, and
// one that ran out of time. The readers below turn it into "unknown" or an empty summary.
QCoro::Task<std::optional<QString>> WindowsRuntimeCheckService::runCommand(QString program, QStringList args) {
  if (program.isEmpty()) co_return std::nullopt;  // no system folder: nothing is run
  co_return co_await runOnce(seams_.commands, std::move(program), std::move(args));
}

QCoro::Task<std::optional<bool>> WindowsRuntimeCheckService::_detectIsAdmin() {
  QStringList args{QStringLiteral("/groups")};
  const std::optional<QString> output =
      co_await runCommand(systemCommandPath(QStringLiteral("whoami")), std::move(args));
  if (!output) co_return std::nullopt;
  // Looks for the SID of the built-in Administrators group, because the group's name changes with
  // the language of Windows. Without output the answer stays unknown rather than false.
  std::optional<bool> admin = output->toUpper().contains(QLatin1String("S-1-5-32-544"));
  co_return admin;
}

std::optional<bool> WindowsRuntimeCheckService::_detectRdpSession() const {
  const std::optional<QString> session = seams_.service.environment.value(QStringLiteral("SESSIONNAME"));
  if (!session) return std::nullopt;
  // A session named "RDP-Tcp#3" gives true and "Console" gives false; an unset variable has
  // already returned as unknown.
  return session->toUpper().startsWith(QLatin1String("RDP-"));
}

QCoro::Task<QString> WindowsRuntimeCheckService::_readRouteSummary() {
  QStringList args{QStringLiteral("print")};
  const std::optional<QString> output =
      co_await runCommand(systemCommandPath(QStringLiteral("route")), std::move(args));
  // No output and output without a matching line both end as an empty summary, so an empty text
  // does not prove that there is no default route.
  if (!output) co_return QString();
  co_return summariseRouteOutput(*output);
}

QCoro::Task<QString> WindowsRuntimeCheckService::_readDnsSummary() {
  // -NoProfile keeps the user's profile scripts from running, which could add their own lines to
  // the output or use up the time limit.
  QStringList args{QStringLiteral("-NoProfile"), QStringLiteral("-Command"), dnsSummaryCommand()};
  const std::optional<QString> output = co_await runCommand(powerShellCommandPath(), std::move(args));
  if (!output) co_return QString();
  co_return summariseDnsOutput(*output);
}

namespace {

const QString kIpcLabel = QStringLiteral("named pipe / IPC status");

// The items and messages of the two service states.
void addServiceStateItems(WindowsRuntimeCheckResult& r, bool installerMode) {
  using Level = WindowsRuntimeCheckLevel;
  using Message = WindowsRuntimeCheckMessage;
  const bool parentMissing = r.parentServiceState == QLatin1String("not_installed");
  r.items.push_back(item(QStringLiteral("parent_service"), QString::fromLatin1(kTunnelServiceName),
                         serviceLevel(r.parentServiceState, installerMode), r.parentServiceState,
                         parentMissing ? std::optional<QString>(Message::serviceMissing().code) : std::nullopt));
  // Outside the installer layout a missing service puts its code on the item but adds no message,
  // so it does not raise the overall level; serviceInstalled still keeps the result from being
  // ready.
  if (parentMissing && installerMode) {
    r.errors.push_back(Message::serviceMissing());
  } else if (r.parentServiceState == QLatin1String("stopped")) {
    // Only a warning, as the service may well be stopped while there is no connection. Other
    // states besides "running" show on the item alone.
    r.warnings.push_back(Message::serviceStopped());
  }

  // Absence is the good state here, the reverse of the parent service: any other state, "running"
  // included, adds the leftover warning.
  if (r.activeServiceState == QLatin1String("not_installed")) {
    r.items.push_back(item(QStringLiteral("active_service"), QString::fromLatin1(kActiveTunnelServiceName), Level::ok,
                           r.activeServiceState));
  } else {
    r.items.push_back(item(QStringLiteral("active_service"), QString::fromLatin1(kActiveTunnelServiceName),
                           Level::warning, r.activeServiceState, Message::activeLeftover().code));
    r.warnings.push_back(Message::activeLeftover());
  }
}

// The IPC item of a running parent service, from its status reply (none when it failed).
void addIpcStatusItem(WindowsRuntimeCheckResult& r, const std::optional<Json>& reply) {
  using Level = WindowsRuntimeCheckLevel;
  using Message = WindowsRuntimeCheckMessage;
  if (isWindowsIpcPipeAvailable(reply)) {
    // contains() comes first because the const operator[] must not be used on a missing key. The
    // pointer refers into reply and is used only while reply is unchanged.
    const Json* phase = reply->contains("phase") ? &(*reply)["phase"] : nullptr;
    r.items.push_back(item(QStringLiteral("ipc_status"), kIpcLabel, Level::ok, platform::textForm(phase)));
    r.pipeAvailable = true;
    // A missing or null phase leaves ipcPhase absent, although the item above is still added with
    // the text form as its detail.
    if (phase && !phase->is_null()) r.ipcPhase = platform::textForm(phase);
  } else {
    r.warnings.push_back(Message::ipcUnavailable());
    r.items.push_back(
        item(QStringLiteral("ipc_status"), kIpcLabel, Level::warning, std::nullopt, Message::ipcUnavailable().code));
    r.pipeAvailable = false;
  }
}

// The administrator and remote desktop items.
void addSessionItems(WindowsRuntimeCheckResult& r) {
  using Level = WindowsRuntimeCheckLevel;
  using Message = WindowsRuntimeCheckMessage;
  // Reported for information only: the level is ok whether the answer is true, false or unknown.
  r.items.push_back(item(QStringLiteral("admin"), QStringLiteral("running as administrator"), Level::ok,
                         r.isAdmin ? boolText(r.isAdmin) : QStringLiteral("unknown")));
  const QString rdpLabel = QStringLiteral("remote desktop session");
  // Unknown counts as no remote session when the level is chosen; the detail below keeps "unknown"
  // apart from "false".
  if (r.isRdpSession.value_or(false)) {
    r.warnings.push_back(Message::rdpWarning());
    r.items.push_back(item(QStringLiteral("rdp"), rdpLabel, Level::warning, std::nullopt, Message::rdpWarning().code));
  } else {
    r.items.push_back(item(QStringLiteral("rdp"), rdpLabel, Level::ok,
                           r.isRdpSession ? QStringLiteral("false") : QStringLiteral("unknown")));
  }
}

}  // namespace

WindowsRuntimeCheckResult WindowsRuntimeCheckService::_newCheckResult() const {
  // Held for the whole function, so version, build and channel come from the same metadata object.
  const std::shared_ptr<const AppReleaseMetadata> release = seams_.release();
  WindowsRuntimeCheckResult r;
  r.platform = QStringLiteral("windows");
  r.appVersion = release->version();
  r.buildNumber = release->build();
  r.channel = release->channel();
  r.apiBase = seams_.apiBase;
  r.legalSiteBase = seams_.legalSiteBase;
  r.exePath = seams_.service.processInfo.programPath();
  r.workingDirectory = _resolveWorkingDirectory();
  return r;
}

void WindowsRuntimeCheckService::_checkInstalledFiles(WindowsRuntimeCheckResult& r) const {
  const PathStyle style = seams_.service.pathStyle;
  const QString root = installRoot();
  const QString installedService = joinPath(style, root, {kServiceFolder});
  const QString installedTools = joinPath(style, root, {QStringLiteral("tools")});
  const QString portableService = joinPath(style, portableBase(), {kServiceFolder});
  auto presence = [this](const QString& name, const QString& folder) {
    WindowsFilePresence file;
    file.name = name;
    file.exists = pathExists(joinPath(seams_.service.pathStyle, folder, {name}));
    return file;
  };
  // The order of these entries is relied on: installerRootExists reads positions 0 and 1, and
  // _checkActiveLayout reads position 4 as the cleanup script. Add further files at the end.
  r.installerFiles.push_back(presence(kRunnerExe, root));
  r.installerFiles.push_back(presence(kServiceExe, installedService));
  r.installerFiles.push_back(presence(kTunnelDll, installedService));
  r.installerFiles.push_back(presence(kWireguardDll, installedService));
  r.installerFiles.push_back(presence(kCleanupScript, installedTools));
  for (const QString& name : {kServiceExe, kTunnelDll, kWireguardDll}) {
    r.portableFiles.push_back(presence(name, portableService));
  }
  // The runner or the service executable being found is enough, even if the test of the root
  // itself fails.
  r.installerRootExists = pathExists(root) || r.installerFiles[0].exists || r.installerFiles[1].exists;
}

// Must run after _checkInstalledFiles, which fills the installerFiles entry read here. The
// returned flag decides whether addServiceStateItems treats a missing service as an error.
bool WindowsRuntimeCheckService::_checkActiveLayout(WindowsRuntimeCheckResult& r) const {
  using Level = WindowsRuntimeCheckLevel;
  using Message = WindowsRuntimeCheckMessage;
  const WindowsLayoutPaths layout = _resolveActiveLayout();
  const bool installerMode = layout.mode == QLatin1String("installer");
  r.layoutMode = layout.mode;
  r.serviceExePath = layout.serviceExePath;
  r.tunnelDllPath = layout.tunnelDllPath;
  r.wireguardDllPath = layout.wireguardDllPath;
  r.serviceExeExists = pathExists(layout.serviceExePath);
  r.tunnelDllExists = pathExists(layout.tunnelDllPath);
  r.wireguardDllExists = pathExists(layout.wireguardDllPath);
  // The script is looked for under installRoot() even when the layout was found beside the
  // program; other layouts report false.
  r.cleanupScriptExists = installerMode && r.installerFiles[4].exists;

  r.items.push_back(item(QStringLiteral("platform"), QStringLiteral("platform"), Level::ok, QStringLiteral("windows")));
  r.items.push_back(item(QStringLiteral("layout_mode"), QStringLiteral("layout_mode"), Level::ok, layout.mode));

  // All three files are needed. One or several missing give the same single error, and the
  // separate flags tell which.
  r.requiredFilesPresent = r.serviceExeExists && r.tunnelDllExists && r.wireguardDllExists;
  if (r.requiredFilesPresent) {
    r.items.push_back(item(QStringLiteral("required_files"), QStringLiteral("required service files"), Level::ok));
  } else {
    r.errors.push_back(Message::fileMissing());
    r.items.push_back(item(QStringLiteral("required_files"), QStringLiteral("required service files"), Level::error,
                           std::nullopt, Message::fileMissing().code));
  }
  return installerMode;
}

// The coroutine goes on using this object after each wait, so the service must outlive the
// returned task.
QCoro::Task<WindowsRuntimeCheckResult> WindowsRuntimeCheckService::runNonDestructiveCheck() {
  using Level = WindowsRuntimeCheckLevel;
  WindowsRuntimeCheckResult r = _newCheckResult();
  _checkInstalledFiles(r);
  const bool installerMode = _checkActiveLayout(r);

  // The two queries run one after the other, and both states must be set before
  // addServiceStateItems reads them.
  r.parentServiceState = co_await _queryServiceState(QString::fromLatin1(kTunnelServiceName));
  r.activeServiceState = co_await _queryServiceState(QString::fromLatin1(kActiveTunnelServiceName));
  const bool parentMissing = r.parentServiceState == QLatin1String("not_installed");
  addServiceStateItems(r, installerMode);

  // The probe is made only when the service is known to be running. Otherwise the item is skipped
  // without a warning and pipeAvailable stays absent.
  if (r.parentServiceState == QLatin1String("running")) {
    platform::Attempt<std::optional<Json>> probed = co_await platform::attempt([&] { return seams_.ipcStatusProbe(); });
    // There are two ways to have no reply: the probe threw, so value is empty, or it returned an
    // absent reply. Both are passed on as nullopt.
    const std::optional<Json> reply = probed.value ? std::move(*probed.value) : std::nullopt;
    addIpcStatusItem(r, reply);
  } else {
    r.items.push_back(
        item(QStringLiteral("ipc_status"), kIpcLabel, Level::skipped, QStringLiteral("parent service not running")));
  }

  r.isAdmin = co_await _detectIsAdmin();
  r.isRdpSession = _detectRdpSession();
  addSessionItems(r);

  r.routeSummary = co_await _readRouteSummary();
  r.dnsSummary = co_await _readDnsSummary();

  r.serviceInstalled = !parentMissing;
  // Warnings do not stand in the way, but a missing service does, even where it added no error: in
  // a portable layout errors can be empty while serviceInstalled is false.
  r.readyForConnectionTest = r.requiredFilesPresent && r.serviceInstalled && r.errors.empty();
  // The message lists decide, not the levels of the items: one error and two warnings give error,
  // and two warnings alone give warning. Nothing may add messages after this line.
  r.overallLevel = !r.errors.empty() ? Level::error : !r.warnings.empty() ? Level::warning : Level::ok;
  r.checkedAtUtc = seams_.clock();

  // Written last, because the text reads the overall level and the final counts.
  seams_.service.ringLog.line(QStringLiteral("windows_runtime_check"), runtimeCheckRingText(r));
  co_return r;
}

}  // namespace brisvale
