#include "reporting/connect_diagnostic_recorder.h"

#include <QLoggingCategory>
#include <QSysInfo>

#include <chrono>

#include "config/app_release_metadata.h"
#include "diagnostics/connect_diagnostic_privacy.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/core/error_text.h"
#include "platform/core/text.h"
#include "services/cache/device_identity_service.h"
#include "services/connectivity_source.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcRecorder, "brisvale.reporting.connect", QtWarningMsg)

using platform::Json;

class SystemEnvironment final : public ConnectDiagnosticEnvironment {
 public:
  QString appVersion() const override { return AppReleaseMetadata::instance()->version(); }
  QString buildNumber() const override { return AppReleaseMetadata::instance()->build(); }
  QString deviceId() const override { return DeviceIdentityService::instance().deviceId(); }
  QString osVersion() const override { return QSysInfo::prettyProductName(); }
  QString deviceModel() const override { return QSysInfo::machineHostName(); }
};

using platform::jsonText;

void putOptional(Json& json, const char* key, const std::optional<QString>& value) {
  if (value) json[key] = jsonText(*value);
}
template <typename N>
void putOptional(Json& json, const char* key, const std::optional<N>& value) {
  if (value) json[key] = *value;
}

QString iso(platform::UtcTime time) { return platform::formatIso(time); }

// The failure stage a Windows bridge code names, none for the other codes.
std::optional<QString> stageOfRuntimeCode(const QString& code) {
  if (code == QLatin1String(WindowsRuntimeCode::serviceStartFailed)) return QStringLiteral("service_start_failed");
  if (code == QLatin1String(WindowsRuntimeCode::ipcUnavailable)) return QStringLiteral("ipc_unavailable");
  if (code == QLatin1String(WindowsRuntimeCode::serviceMissing)) return QStringLiteral("service_missing");
  return std::nullopt;
}

}  // namespace

Json ConnectDiagnosticEvent::toJson() const {
  Json json = Json::object();
  json["connect_session_id"] = jsonText(connectSessionId);
  json["app_version"] = jsonText(appVersion);
  json["build_number"] = jsonText(buildNumber);
  json["platform"] = jsonText(platform);
  json["os_version"] = jsonText(osVersion);
  json["device_model"] = jsonText(deviceModel);
  json["network_type"] = jsonText(networkType);
  json["user_id_hash"] = jsonText(userIdHash);
  json["device_id_hash"] = jsonText(deviceIdHash);
  json["created_at"] = jsonText(iso(createdAt));
  json["node_id"] = jsonText(nodeId);
  json["line_id"] = jsonText(lineId);
  json["region"] = jsonText(region);
  json["country_or_area"] = jsonText(countryOrArea);
  putOptional(json, "endpoint_host_hash", endpointHostHash);
  putOptional(json, "endpoint_ip_masked", endpointIpMasked);
  json["endpoint_port"] = endpointPort;
  putOptional(json, "old_node_id", oldNodeId);
  putOptional(json, "old_line_id", oldLineId);
  json["is_switching_node"] = isSwitchingNode;
  json["switch_type"] = jsonText(switchType);
  json["connect_start_at"] = jsonText(iso(connectStartAt));
  putOptional(json, "fetch_profile_ms", fetchProfileMs);
  putOptional(json, "build_config_ms", buildConfigMs);
  putOptional(json, "old_tunnel_stop_ms", oldTunnelStopMs);
  putOptional(json, "wait_after_disconnect_ms", waitAfterDisconnectMs);
  putOptional(json, "tunnel_start_ms", tunnelStartMs);
  putOptional(json, "handshake_wait_ms", handshakeWaitMs);
  putOptional(json, "network_probe_ms", networkProbeMs);
  json["total_connect_ms"] = totalConnectMs;
  json["result"] = jsonText(result);
  putOptional(json, "failure_stage", failureStage);
  putOptional(json, "error_code", errorCode);
  json["error_message_sanitized"] = jsonText(errorMessageSanitized);
  json["retry_count"] = retryCount;
  putOptional(json, "first_attempt_result", firstAttemptResult);
  putOptional(json, "final_attempt_result", finalAttemptResult);
  json["success_after_retry"] = successAfterRetry;
  putOptional(json, "probe_type", probeType);
  putOptional(json, "probe_target_label", probeTargetLabel);
  putOptional(json, "probe_dns_result", probeDnsResult);
  putOptional(json, "probe_http_status", probeHttpStatus);
  putOptional(json, "probe_latency_ms", probeLatencyMs);
  putOptional(json, "probe_error_sanitized", probeErrorSanitized);
  return json;
}

ConnectDiagnosticStore& ConnectDiagnosticStore::instance() {
  static ConnectDiagnosticStore store;
  return store;
}

void ConnectDiagnosticStore::add(ConnectDiagnosticEvent event) {
  events_.append(std::move(event));
  while (events_.size() > kCapacity) events_.removeFirst();
}

ConnectDiagnosticEnvironment& ConnectDiagnosticEnvironment::system() {
  static SystemEnvironment environment;
  return environment;
}

ConnectDiagnosticRecorder::ConnectDiagnosticRecorder(ConnectDiagnosticStore& store,
                                                     ConnectDiagnosticEnvironment& environment,
                                                     ConnectivitySource& connectivity)
    : store_(store), environment_(environment), connectivity_(connectivity) {}

ConnectDiagnosticRecorder::ConnectDiagnosticRecorder(ConnectDiagnosticStore& store,
                                                     ConnectDiagnosticEnvironment& environment,
                                                     ConnectivitySource& connectivity, platform::Scheduler& clock)
    : store_(store), environment_(environment), connectivity_(connectivity), clock_(&clock) {}

ConnectDiagnosticRecorder::~ConnectDiagnosticRecorder() = default;

ConnectDiagnosticRecorder& ConnectDiagnosticRecorder::instance() {
  static ConnectDiagnosticRecorder recorder;
  return recorder;
}

ConnectivitySource& ConnectDiagnosticRecorder::defaultConnectivity() { return ConnectivitySource::system(); }

void ConnectDiagnosticRecorder::beginAttempt(const QString& sessionId, const ConnectDiagnosticContext& context,
                                             const std::optional<QString>& lineId, const NodeInfo& node, int retryCount,
                                             const std::optional<QString>& userId) {
  AttemptDraft draft;
  draft.sessionId = sessionId;
  draft.node = node;
  draft.lineId = lineId;
  draft.retryCount = retryCount;
  draft.context = context;
  draft.startedAt = clock().now();
  draft.startedMonotonic = clock().monotonicNow();
  draft.userId = userId;
  drafts_.insert(sessionId, std::move(draft));
}

ConnectDiagnosticRecorder::AttemptDraft* ConnectDiagnosticRecorder::draft(const QString& sessionId) {
  const auto it = drafts_.find(sessionId);
  return it == drafts_.end() ? nullptr : &it.value();
}

std::optional<ConnectDiagnosticRecorder::AttemptDraft> ConnectDiagnosticRecorder::takeDraft(const QString& sessionId) {
  const auto it = drafts_.find(sessionId);
  if (it == drafts_.end()) return std::nullopt;
  AttemptDraft taken = std::move(it.value());
  drafts_.erase(it);
  return taken;
}

void ConnectDiagnosticRecorder::markProfileDone(const QString& sessionId, qint64 ms) {
  if (AttemptDraft* d = draft(sessionId)) d->fetchProfileMs = ms;
}
void ConnectDiagnosticRecorder::markBuildConfigDone(const QString& sessionId, qint64 ms) {
  if (AttemptDraft* d = draft(sessionId)) d->buildConfigMs = ms;
}
void ConnectDiagnosticRecorder::markTunnelStartDone(const QString& sessionId, qint64 ms) {
  if (AttemptDraft* d = draft(sessionId)) d->tunnelStartMs = ms;
}
void ConnectDiagnosticRecorder::markHandshakeWaitDone(const QString& sessionId, qint64 ms) {
  if (AttemptDraft* d = draft(sessionId)) d->handshakeWaitMs = ms;
}
void ConnectDiagnosticRecorder::markProbeDone(const QString& sessionId, qint64 ms) {
  if (AttemptDraft* d = draft(sessionId)) d->networkProbeMs = ms;
}

void ConnectDiagnosticRecorder::finishSuccess(const QString& sessionId,
                                              const std::optional<QString>& firstAttemptResult,
                                              const ConnectivityProbeResult& probe, bool successAfterRetry) {
  std::optional<AttemptDraft> taken = takeDraft(sessionId);
  if (!taken) return;
  AttemptDraft closed = std::move(*taken);
  closed.result = QStringLiteral("success");
  closed.failureStage.reset();
  closed.errorCode.reset();
  closed.errorMessage.reset();
  closed.probe = probe;
  closed.firstAttemptResult = firstAttemptResult;
  closed.finalAttemptResult = QStringLiteral("success");
  closed.successAfterRetry = successAfterRetry;
  finish(std::move(closed));
}

void ConnectDiagnosticRecorder::finishFailed(const QString& sessionId, const std::optional<QString>& errorCode,
                                             const std::optional<QString>& errorMessage, const QString& failureStage,
                                             const std::optional<QString>& firstAttemptResult,
                                             const std::optional<QString>& finalAttemptResult,
                                             const std::optional<ConnectivityProbeResult>& probe) {
  std::optional<AttemptDraft> taken = takeDraft(sessionId);
  if (!taken) return;
  AttemptDraft closed = std::move(*taken);
  closed.result = QStringLiteral("failed");
  closed.failureStage = failureStage;
  closed.errorCode = errorCode;
  closed.errorMessage = errorMessage;
  closed.probe = probe;
  closed.firstAttemptResult = firstAttemptResult;
  closed.finalAttemptResult = finalAttemptResult.value_or(QStringLiteral("failed"));
  closed.successAfterRetry = false;
  finish(std::move(closed));
}

void ConnectDiagnosticRecorder::finishCancelled(const QString& sessionId) {
  std::optional<AttemptDraft> taken = takeDraft(sessionId);
  if (!taken) return;
  AttemptDraft closed = std::move(*taken);
  closed.result = QStringLiteral("cancelled");
  closed.failureStage = QStringLiteral("unknown");
  closed.errorCode = QStringLiteral("user_cancelled");
  closed.finalAttemptResult = QStringLiteral("cancelled");
  finish(std::move(closed));
}

void ConnectDiagnosticRecorder::abandonAttempt(const QString& sessionId) { drafts_.remove(sessionId); }

void ConnectDiagnosticRecorder::finish(AttemptDraft closed) {
  platform::spawn(buildEvent(std::move(closed)), QStringLiteral("connect diagnostic event"));
}

QCoro::Task<void> ConnectDiagnosticRecorder::buildEvent(AttemptDraft draft) {
  const auto alive = lifetime_.token();
  QString appVersion;
  QString buildNumber;
  QString deviceId;
  try {
    appVersion = environment_.appVersion();
    buildNumber = environment_.buildNumber();
    deviceId = environment_.deviceId();
  } catch (const std::exception& e) {
    qCDebug(lcRecorder) << "no connect event:" << e.what();
    co_return;
  } catch (...) {
    co_return;
  }
  const QString network = co_await networkType();
  if (!alive) co_return;
  try {
    store_.add(eventOf(draft, deviceId, network, appVersion, buildNumber));
  } catch (const std::exception& e) {
    qCDebug(lcRecorder) << "no connect event:" << e.what();
  } catch (...) {
  }
}

QCoro::Task<QString> ConnectDiagnosticRecorder::networkType() {
  const platform::Attempt<QStringList> listed = co_await platform::attempt(connectivity_.connectionKinds());
  if (listed.error) co_return QStringLiteral("unknown");
  const QStringList& kinds = *listed.value;
  if (kinds.contains(QStringLiteral("wifi"))) co_return QStringLiteral("wifi");
  if (kinds.contains(QStringLiteral("mobile"))) co_return QStringLiteral("cellular");
  co_return QStringLiteral("unknown");
}

ConnectDiagnosticEvent ConnectDiagnosticRecorder::eventOf(const AttemptDraft& draft, const QString& deviceId,
                                                          const QString& networkType, const QString& appVersion,
                                                          const QString& buildNumber) const {
  using Privacy = ConnectDiagnosticPrivacy;
  const NodeInfo& node = draft.node;
  ConnectDiagnosticEvent event;
  event.connectSessionId = draft.sessionId;
  event.appVersion = appVersion;
  event.buildNumber = buildNumber;
  event.osVersion = environment_.osVersion();
  event.deviceModel = environment_.deviceModel();
  event.networkType = networkType;
  event.userIdHash = Privacy::hashId(draft.userId.value_or(QString()));
  event.deviceIdHash = Privacy::hashId(deviceId);
  event.createdAt = clock().now();
  event.nodeId = node.id;
  event.lineId = draft.lineId;
  event.region = node.regionName.isEmpty() ? node.region : node.regionName;
  event.countryOrArea = node.country;
  event.endpointHostHash = Privacy::hashEndpointHost(node.endpointHost());
  event.endpointIpMasked = Privacy::maskIpv4(node.endpointIp);
  event.endpointPort = node.endpointPort();
  event.oldNodeId = draft.context.oldNodeId;
  event.oldLineId = draft.context.oldLineId;
  event.isSwitchingNode = draft.context.isSwitchingNode;
  event.switchType = draft.context.switchType;
  event.connectStartAt = draft.startedAt;
  event.fetchProfileMs = draft.fetchProfileMs;
  event.buildConfigMs = draft.buildConfigMs;
  event.oldTunnelStopMs = draft.context.oldTunnelStopMs;
  event.waitAfterDisconnectMs = draft.context.waitAfterDisconnectMs;
  event.tunnelStartMs = draft.tunnelStartMs;
  event.handshakeWaitMs = draft.handshakeWaitMs;
  event.networkProbeMs = draft.networkProbeMs;
  // Measured on the monotonic clock, so a change of the wall clock cannot make it negative.
  event.totalConnectMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock().monotonicNow() - draft.startedMonotonic).count();
  event.result = draft.result.value_or(QStringLiteral("failed"));
  event.failureStage = draft.failureStage;
  event.errorCode = draft.errorCode;
  event.errorMessageSanitized = Privacy::sanitizeErrorMessage(draft.errorMessage);
  event.retryCount = draft.retryCount;
  event.firstAttemptResult = draft.firstAttemptResult;
  event.finalAttemptResult = draft.finalAttemptResult;
  event.successAfterRetry = draft.successAfterRetry;
  if (draft.probe) {
    const ConnectivityProbeDiagnostics& probe = draft.probe->diagnostics;
    event.probeType = probe.targetType;
    event.probeTargetLabel = probe.targetType;
    event.probeDnsResult = probe.dnsOk ? QStringLiteral("ok") : QStringLiteral("fail");
    if (probe.backendApiOk || probe.domesticSiteOk || probe.exitIpOk) event.probeHttpStatus = 200;
    for (const std::optional<int>& latency :
         {probe.backendApiLatencyMs, probe.domesticSiteLatencyMs, probe.exitIpLatencyMs, probe.dnsLatencyMs}) {
      if (latency) {
        event.probeLatencyMs = latency;
        break;
      }
    }
    event.probeErrorSanitized = Privacy::sanitizeErrorMessage(probe.userMessage);
  }
  return event;
}

QString ConnectDiagnosticRecorder::failureStageForError(const std::exception_ptr& error) {
  if (error) {
    const std::optional<QString> platformStage = platform::handleError(
        error, [](const WindowsVpnIpcFailure& failure) { return stageOfRuntimeCode(failure.code()); },
        [] { return std::nullopt; });
    if (platformStage) return *platformStage;
  }
  const QString text = platform::describeError(error).toLower();
  if (text.contains(u"pipe_unavailable") || text.contains(u"w-runtime-ipc-unavailable")) {
    return QStringLiteral("ipc_unavailable");
  }
  if (text.contains(u"permission") || text.contains(u"denied")) return QStringLiteral("permission_failed");
  if (text.contains(u"native tunnel still running")) return QStringLiteral("old_tunnel_stop_failed");
  if (text.contains(u"tunnel") || text.contains(u"startvpn")) return QStringLiteral("tunnel_start_failed");
  if (text.contains(u"timeout") && text.contains(u"connected")) return QStringLiteral("handshake_timeout");
  return QStringLiteral("unknown");
}

}  // namespace brisvale
