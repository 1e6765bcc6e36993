/*
 * Builds the text diagnostic report, writes it to a file and hands that file to a share sheet.
 * Data comes in through a DiagnosticReportSeams object: the builder awaits its readers and
 * assembles one JSON snapshot, to which the service adds the cached profile, the ring log and the
 * event journal. Joining and the last redaction pass work on moved values, so they can run on a
 * worker thread. Sensitive values are reduced in stages: probe addresses are masked or hashed as
 * the snapshot is built, profile values are replaced by key name during the join, and the finished
 * text goes through the line rules once more. Writing and sharing take the text as given, so it
 * has to come from buildText first.
 */
#include "reporting/diagnostic_log_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <stdexcept>

#include "config/build_settings.h"
#include "diagnostics/connect_diagnostic_privacy.h"
#include "diagnostics/diagnostic_redaction.h"
#include "platform/async/live_task.h"
#include "platform/async/off_thread.h"
#include "platform/core/text.h"
#include "services/app_config.h"
#include "services/cache/device_identity_service.h"
#include "services/recent_profile_cache.h"
#include "services/windows/native_vpn_service.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_node_switch_diagnostics.h"
#include "services/windows/windows_single_instance_diagnostics.h"
#include "services/windows/windows_vpn_connect_diagnostics.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace brisvale {

Q_LOGGING_CATEGORY(lcReport, "brisvale.reporting.report", QtWarningMsg)

using platform::Json;
using platform::nameOf;
using platform::toUtf8;

namespace {

using Privacy = ConnectDiagnosticPrivacy;

// Gives a copy of the value, and null both for a missing key and for a value that is not an
// object. Callers can therefore chain lookups on replies of unknown shape without checking first.
Json member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? Json(nullptr) : *it;
}

// A text member that may be missing or null; any other type is a fault of the caller's data.
std::optional<QString> optionalTextMember(const Json& object, const char* key) {
  const Json value = member(object, key);
  if (value.is_null()) return std::nullopt;
  // The key name goes into the message but the value does not, so the error text cannot carry an
  // address. With {"exit_ip": 5} this throws; with {"exit_ip": null} or {} the caller gets no
  // value.
  if (!value.is_string()) throw std::invalid_argument(std::string("probe value is not text: ") + key);
  return platform::fromUtf8(value.get<std::string>());
}

// Null stands for two cases that the report does not tell apart: no status at all, and a status
// without this key.
Json statusValue(const std::optional<Json>& status, const char* key) {
  return status ? member(*status, key) : Json(nullptr);
}

// Replaces `target` by `source` without following a link at `target`.
bool replaceFile(const QString& source, const QString& target) {
#ifdef _WIN32
  // The converted path strings are temporaries that live until the end of the full expression, so
  // the raw pointers stay valid during the call. The replace flag is needed because the move
  // otherwise fails when the target exists.
  return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(source).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()),
                     MOVEFILE_REPLACE_EXISTING) != 0;
#else
  // A rename acts on the directory entry, so a link at the target is itself replaced. It works
  // within one file system, which is why writeReport puts its temporary file in the target's own
  // folder.
  return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
#endif
}

// The folder exists, is a real folder (not a link) and only its owner may enter it.
void ensurePrivateFolder(const QString& folder) {
  // An empty path means that no writable location was found; it is refused here before any path is
  // built from it.
  if (folder.isEmpty()) throw std::runtime_error("no folder for the report");
  if (!QDir().mkpath(folder)) throw std::runtime_error("report folder cannot be created");
#ifndef _WIN32
  // mkpath also succeeds when the path already exists, so an existing link or plain file is ruled
  // out separately.
  const QFileInfo info(folder);
  if (info.isSymLink() || !info.isDir()) throw std::runtime_error("report folder is not a folder");
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The permissions are read back through a new QFileInfo instead of relying on the result of
  // setPermissions. A file system that ignores the change is noticed here, and the report is
  // refused if any group or other bit remains.
  if (QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::WriteOther | QFile::ExeOther)) {
    throw std::runtime_error("report folder is readable by others");
  }
#endif
}

// Writes to a uniquely named temporary file and then renames it, so the final name does not show a
// half-written report. Every failure is thrown as std::runtime_error, and the temporary file is
// removed when temp goes out of scope.
void writeReport(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  ensurePrivateFolder(folder);
  QTemporaryFile temp(folder + QStringLiteral("/.vpn-diagnostics-XXXXXX"));
  if (!temp.open()) throw std::runtime_error("report file cannot be created");
  // A short write counts as a failure, and the flush brings out errors that buffering would
  // otherwise hide until after the rename.
  if (temp.write(bytes) != bytes.size() || !temp.flush()) throw std::runtime_error("report file cannot be written");
  temp.close();
  if (!replaceFile(temp.fileName(), path)) throw std::runtime_error("report file cannot be renamed into place");
  // Comes after the successful rename on purpose: set earlier, a failed rename would leave the
  // temporary file behind.
  temp.setAutoRemove(false);
}

// The order matters: the backend is initialised, then its stage is refreshed, and then the status
// is queried, so the reply is read after the refresh. An exception from any step passes to the
// caller.
QCoro::Task<std::optional<Json>> readNativeStatus(NativeVpnService& native) {
  co_await native.ensureInitialized();
  co_await native.refreshStageFromNative();
  std::optional<Json> status = co_await native.queryStatus();
  co_return status;
}

// Any failure on the way reads as no status.
QCoro::Task<std::optional<Json>> defaultNativeStatus() {
  platform::Attempt<std::optional<Json>> read =
      co_await platform::attempt(readNativeStatus(NativeVpnService::instance()));
  std::optional<Json> status;
  // Two levels of optional are involved: the outer one says whether the read succeeded, the inner
  // one whether the backend had a status. Both empty cases end as no status.
  if (read.value) status = std::move(*read.value);
  co_return status;
}

// Unlike the status read, this one lets exceptions through, so a self-check that throws ends the
// whole report.
QCoro::Task<WindowsRuntimeCheckResult> defaultRuntimeCheck() {
  co_return co_await WindowsRuntimeCheckService::instance().runNonDestructiveCheck();
}

QCoro::Task<std::optional<Json>> defaultCachedProfile() { co_return co_await RecentProfileCache::instance().loadRaw(); }

QCoro::Task<PackageInfo> defaultPackageInfo() { co_return co_await packageInfoSource().read(); }

void appendJson(QStringList& lines, const Json& value) { lines.append(platform::jsonToQString(value, 2)); }

}  // namespace

// Works as an allow-list: a key not named here is dropped, so a new probe field stays out of the
// report until it is added. Listed keys missing from the input appear as null, which keeps the
// shape steady. "diagnostics" is the exception and is left out unless it is an object.
std::optional<Json> DiagnosticSnapshotSanitizer::sanitizeProbe(const std::optional<Json>& probe) {
  if (!probe || !probe->is_object()) return std::nullopt;
  const Json& p = *probe;
  Json out = Json::object();
  for (const char* key : {"node_id", "target", "ok", "failure_kind"}) out[key] = member(p, key);
  out["exit_ip"] = platform::jsonText(Privacy::maskIpv4(optionalTextMember(p, "exit_ip")));
  for (const char* key : {"backend_status", "external_status", "domestic_status", "checked_at", "display_latency_ms",
                          "exit_country", "exit_region", "geo_lookup_failed", "route_purpose"}) {
    out[key] = member(p, key);
  }
  const Json diagnostics = member(p, "diagnostics");
  if (diagnostics.is_object()) out["diagnostics"] = sanitizeProbeDiagnostics(diagnostics);
  return out;
}

// The endpoint appears as a hash under another key, "endpoint_host_hash", and the raw "endpoint"
// value is not copied. The exit address is masked in the same way as in sanitizeProbe.
Json DiagnosticSnapshotSanitizer::sanitizeProbeDiagnostics(const Json& d) {
  Json out = Json::object();
  out["node_id"] = member(d, "node_id");
  out["endpoint_host_hash"] = platform::jsonText(Privacy::hashEndpointHost(optionalTextMember(d, "endpoint")));
  for (const char* key : {"port", "target_type", "vpn_stage", "tunnel_running", "backend_api_ok",
                          "backend_api_latency_ms", "domestic_site_ok", "exit_ip_ok"}) {
    out[key] = member(d, key);
  }
  out["exit_ip"] = platform::jsonText(Privacy::maskIpv4(optionalTextMember(d, "exit_ip")));
  for (const char* key : {"dns_ok", "failure_kind", "failure_stage", "user_message"}) out[key] = member(d, key);
  return out;
}

// The two base addresses are resolved once, here, and stay fixed for the life of the returned
// object. The function members look up their services at each call and so report current values.
DiagnosticReportSeams DiagnosticReportSeams::defaults() {
  DiagnosticReportSeams s;
  s.packageInfo = defaultPackageInfo;
  s.nativeStatus = defaultNativeStatus;
  s.invocationCounters = [] {
    const NativeVpnService& native = NativeVpnService::instance();
    return std::pair<qint64, qint64>(native.stopVpnInvocations(), native.startWithProfileInvocations());
  };
  s.runtimeCheck = defaultRuntimeCheck;
  s.cachedProfile = defaultCachedProfile;
  s.windowsRecords = [](const std::optional<Json>& status) {
    return std::vector<std::optional<Json>>{WindowsAdminBypassDiagnostics::instance().snapshotFields(status),
                                            WindowsVpnConnectDiagnostics::instance().snapshotFields(),
                                            WindowsNodeSwitchDiagnostics::instance().snapshotFields(),
                                            WindowsSingleInstanceDiagnostics::instance().snapshotFields()};
  };
  s.deviceId = [] { return DeviceIdentityService::instance().deviceId(); };
  s.osVersion = [] { return QSysInfo::prettyProductName(); };
  s.ringLog = &DiagnosticRingLog::instance();
  s.events = &DiagnosticEvents::instance();
  s.apiBase = AppConfig::resolveBaseUrl();
  s.legalSiteBase = BuildSettings::text(BuildSettings::legalSiteBase);
  s.clock = platform::utcNow;
  return s;
}

// The MIME type, text and subject are unnamed because the desktop handler has no use for them.
QCoro::Task<void> DesktopShareSheet::shareFile(QString path, QString, QString, QString) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    throw std::runtime_error("the report file cannot be opened");
  }
  // Makes the function a coroutine, so a failure to open the file reaches the caller through the
  // awaited task.
  co_return;
}

// Parameters by value: the coroutine keeps its own copies; seams outlives it.
QCoro::Task<Json> DiagnosticPackageBuilder::collectSnapshot(std::optional<QString> currentNodeId,
                                                            std::optional<QString> targetNodeId, VpnUiState state,
                                                            const DiagnosticReportSeams& seams) {
  // The readers run one after another, and an exception from any of them ends the snapshot. The
  // counters are read last, after the self-check has finished.
  const PackageInfo package = co_await seams.packageInfo();
  const std::optional<Json> status = co_await seams.nativeStatus();
  const WindowsRuntimeCheckResult check = co_await seams.runtimeCheck();
  const Json checkJson = check.toDiagnosticJson();
  const auto [stops, starts] = seams.invocationCounters();

  Json s = Json::object();
  s["device_id_hash"] = toUtf8(Privacy::hashId(seams.deviceId()));
  s["app_version"] = toUtf8(package.version);
  s["app_build"] = toUtf8(package.buildNumber);
  s["build_number"] = toUtf8(package.buildNumber);
  s["app_channel"] = std::string(BuildSettings::channel);
  s["platform"] = "windows";
  s["os_version"] = toUtf8(seams.osVersion());
  s["api_base"] = toUtf8(seams.apiBase);
  s["legal_site_base"] = toUtf8(seams.legalSiteBase);
  s["current_node_id"] = platform::jsonText(currentNodeId);
  s["target_node_id"] = platform::jsonText(targetNodeId);
  s["phase"] = toUtf8(nameOf(state.phase));
  // This key is left out when there is no session, whereas most other missing values are written
  // as null.
  if (state.sessionId && !state.sessionId->isEmpty()) s["session_id_hash"] = toUtf8(Privacy::hashId(*state.sessionId));
  s["message"] = platform::jsonText(state.message);
  s["last_error"] = state.lastError ? Json(toUtf8(DiagnosticEvents::shortError(*state.lastError))) : Json(nullptr);
  s["last_result_summary"] = platform::jsonText(state.lastResultSummary);
  if (state.lastSelfCheck) {
    const ConnectivityProbeResult& probe = state.lastSelfCheck->probe;
    s["self_check_summary"] = toUtf8(state.lastSelfCheck->summary());
    // sanitizeProbe gives no value for anything but an object, and the report then shows null.
    s["probe"] = DiagnosticSnapshotSanitizer::sanitizeProbe(probe.toJson()).value_or(Json(nullptr));
    s["probe_diagnostics"] = DiagnosticSnapshotSanitizer::sanitizeProbeDiagnostics(probe.diagnostics.toJson());
    s["probe_breakdown"] = toUtf8(probe.diagnostics.probeBreakdownLine());
  } else {
    s["self_check_summary"] = nullptr;
    s["probe"] = nullptr;
    s["probe_diagnostics"] = nullptr;
    s["probe_breakdown"] = nullptr;
  }
  s["unified_state"] = statusValue(status, "unified_state");
  s["plugin_stage"] = statusValue(status, "plugin_stage");
  s["tunnel_running"] = statusValue(status, "tunnel_running");
  s["node_name_native"] = statusValue(status, "node_name");
  s["native_last_error_code"] = statusValue(status, "last_error_code");
  const Json lastMessage = statusValue(status, "last_error_message");
  // Null is kept as JSON null instead of being turned into text, so a missing message stays
  // distinct from a real one.
  s["native_last_error_message"] = lastMessage.is_null()
                                       ? Json(nullptr)
                                       : Json(toUtf8(DiagnosticEvents::shortError(platform::textForm(lastMessage))));
  s["stopVpn_invocations"] = stops;
  s["startWithProfile_invocations"] = starts;
  s["collected_at_utc"] = toUtf8(platform::formatIso(seams.clock()));

  // An existing key keeps its place and takes the record's value; new keys follow.
  for (const std::optional<Json>& record : seams.windowsRecords(status)) {
    if (!record || !record->is_object()) continue;
    for (const auto& [key, value] : record->items()) s[key] = value;
  }

  // Set after the records are merged, so a record with the same key cannot replace the self-check
  // result.
  s["windows_runtime_check"] = checkJson;
  Json summary = Json::object();
  for (const char* key : {"overall_level", "overall_label", "layout_mode", "parent_service_state",
                          "active_service_state", "service_exe_exists", "tunnel_dll_exists", "wireguard_dll_exists",
                          "pipe_available", "ready_for_connection_test"}) {
    summary[key] = member(checkJson, key);
  }
  const Json warnings = member(checkJson, "warnings");
  const Json errors = member(checkJson, "errors");
  // A missing or non-array list counts as 0; three warnings give warnings_count 3.
  summary["warnings_count"] = warnings.is_array() ? warnings.size() : 0;
  summary["errors_count"] = errors.is_array() ? errors.size() : 0;
  s["windows_runtime_check_summary"] = std::move(summary);
  co_return s;
}

DiagnosticLogService::DiagnosticLogService(const DiagnosticReportSeams& seams, ShareSheet& share, QString reportFolder)
    : seams_(seams), share_(share), reportFolder_(reportFolder.isEmpty() ? defaultReportFolder() : reportFolder) {}

DiagnosticLogService& DiagnosticLogService::instance() {
  // The service keeps references to the two statics above it. Declaring them first means they are
  // built before it and destroyed after it.
  static const DiagnosticReportSeams seams = DiagnosticReportSeams::defaults();
  static DesktopShareSheet share;
  static DiagnosticLogService service(seams, share);
  return service;
}

Json DiagnosticLogService::_redactJson(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, inner] : value.items()) {
      const QString lower = platform::fromUtf8(key).toLower();
      // Matching is by substring on the lower-cased key, so "Peer_Pre_Shared_Key" and
      // "accessToken" both match. The whole value is replaced, including an object, an array or
      // null.
      const bool secret = lower.contains(QLatin1String("private")) || lower.contains(QLatin1String("pre_shared")) ||
                          lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("password")) ||
                          lower.contains(QLatin1String("authorization")) || lower.contains(QLatin1String("secret"));
      out[key] = secret ? Json("***") : _redactJson(inner);
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& inner : value) out.push_back(_redactJson(inner));
    return out;
  }
  // Strings under ordinary keys still go through the line rules, while numbers, booleans and null
  // are returned unchanged.
  if (value.is_string()) return toUtf8(redactDiagnosticLine(platform::fromUtf8(value.get<std::string>())));
  return value;
}

QCoro::Task<DiagnosticReportParts> DiagnosticLogService::collectParts(std::optional<QString> currentNodeId,
                                                                      std::optional<QString> targetNodeId,
                                                                      VpnUiState state) {
  DiagnosticReportParts parts;
  parts.snapshot = co_await DiagnosticPackageBuilder::collectSnapshot(std::move(currentNodeId), std::move(targetNodeId),
                                                                      std::move(state), seams_);
  parts.cachedProfile = co_await seams_.cachedProfile();
  // Nothing suspends from here to the end, so the ring lines, the time and the journal belong to
  // one moment. The snapshot and the profile were read earlier.
  parts.ringLines = seams_.ringLog->snapshotLines();  // shared, not copied
  parts.generatedAt = seams_.clock();
  parts.events = seams_.events->toJson();
  co_return parts;
}

QString DiagnosticLogService::joinParts(const DiagnosticReportParts& parts) {
  QStringList lines;
  // There are 13 fixed entries plus either the ring lines or one "(empty)" entry, so 16 spare
  // places are enough. Each JSON block is a single entry although it spans several lines.
  lines.reserve(parts.ringLines.size() + 16);
  lines.append(QStringLiteral("# VPN diagnostic log"));
  lines.append(QStringLiteral("generated_at_utc=") + platform::formatIso(parts.generatedAt));
  lines.append(QString());
  lines.append(QStringLiteral("## snapshot.json"));
  appendJson(lines, parts.snapshot);
  lines.append(QString());
  lines.append(QStringLiteral("## events.json"));
  appendJson(lines, parts.events);
  lines.append(QString());
  lines.append(QStringLiteral("## cached_profile_redacted.json"));
  appendJson(lines, parts.cachedProfile ? _redactJson(*parts.cachedProfile) : Json(nullptr));
  lines.append(QString());
  lines.append(QStringLiteral("## recent_ring_log"));
  if (parts.ringLines.isEmpty()) {
    lines.append(QStringLiteral("(empty)"));
  } else {
    lines.append(parts.ringLines);
  }
  return lines.join(u'\n');
}

QCoro::Task<QString> DiagnosticLogService::buildText(std::optional<QString> currentNodeId,
                                                     std::optional<QString> targetNodeId, VpnUiState state) {
  DiagnosticReportParts parts =
      co_await collectParts(std::move(currentNodeId), std::move(targetNodeId), std::move(state));
  // The parts move to the worker, and their memory is released there.
  auto assemble = [parts = std::move(parts)] { return applyDiagnosticRedactionRules(joinParts(parts)); };
  co_return co_await platform::runOffThread(std::move(assemble));
}

// Colons are not allowed in Windows file names, so a time part such as 10:20:30.123 becomes
// 102030123. Two reports with the same stamp share a name, and the later one replaces the earlier.
QString DiagnosticLogService::reportFileName(platform::UtcTime time) {
  QString stamp = platform::formatIso(time);
  stamp.remove(u':');
  stamp.remove(u'.');
  return QStringLiteral("vpn-diagnostics-") + stamp + QStringLiteral(".txt");
}

QString DiagnosticLogService::defaultReportFolder() {
#ifdef _WIN32
  return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  // An empty result is passed on instead of becoming "/reports" at the file system root;
  // writeTextFile then refuses to write.
  return data.isEmpty() ? QString() : data + QStringLiteral("/reports");
#endif
}

QCoro::Task<QString> DiagnosticLogService::writeTextFile(QString text) {
  if (reportFolder_.isEmpty()) throw std::runtime_error("no folder for the report");
  const QString path = QDir(reportFolder_).filePath(reportFileName(seams_.clock()));
  writeReport(path, text.toUtf8());
  co_return path;
}

// The caption tells the user that the log is already redacted, yet no redaction happens here: pass
// text made by buildText. If writing fails, the exception leaves before the share sheet is opened.
QCoro::Task<void> DiagnosticLogService::shareText(QString text) {
  const QString path = co_await writeTextFile(std::move(text));
  co_await share_.shareFile(path, QStringLiteral("text/plain"), QStringLiteral("VPN 诊断日志（已脱敏）"),
                            QStringLiteral("VPN diagnostics"));
}

}  // namespace brisvale
