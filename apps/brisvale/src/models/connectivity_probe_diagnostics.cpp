/*
 * Gives the probe's breakdown two output forms from the same fields: the JSON object that
 * ConnectivityProbeResult::toJson nests under "diagnostics", and the short line of marks that ends
 * ConnectivityProbeResult::summary.
 */
#include "models/connectivity_probe_diagnostics.h"

#include "models/json_optional.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::nameOf;

namespace {

QChar mark(bool ok) { return ok ? QChar(0x2713) : QChar(0x2717); }

}  // namespace

platform::Json ConnectivityProbeDiagnostics::toJson() const {
  using platform::jsonText;
  platform::Json json = platform::Json::object();
  json["node_id"] = jsonText(nodeId);
  json["endpoint"] = jsonText(endpoint);
  // An empty optional still writes its key, with null, so a reader can tell an unknown port or
  // latency from a real 0.
  json["port"] = jsonOptional(port);
  json["target_type"] = jsonText(targetType);
  json["vpn_stage"] = jsonText(tunnelStage);
  json["tunnel_running"] = jsonOptional(tunnelRunning);
  json["system_vpn_active"] = jsonOptional(systemVpnActive);
  json["backend_api_ok"] = backendApiOk;
  json["backend_api_latency_ms"] = jsonOptional(backendApiLatencyMs);
  json["domestic_site_ok"] = domesticSiteOk;
  json["domestic_site_latency_ms"] = jsonOptional(domesticSiteLatencyMs);
  json["exit_ip_ok"] = exitIpOk;
  json["exit_ip"] = jsonText(exitIp);
  json["exit_ip_latency_ms"] = jsonOptional(exitIpLatencyMs);
  json["dns_ok"] = dnsOk;
  json["dns_latency_ms"] = jsonOptional(dnsLatencyMs);
  json["failure_kind"] = jsonText(nameOf(failureKind));
  json["failure_stage"] = jsonText(failureStage);
  json["user_message"] = jsonText(userMessage);
  json["raw_details"] = jsonText(rawDetails);
  return json;
}

// The flags start as false, so a check whose flag was never set shows the same cross as one that
// failed. Latencies are left out of the line.
QString ConnectivityProbeDiagnostics::probeBreakdownLine() const {
  return QStringLiteral("backend=") + mark(backendApiOk) + QStringLiteral(" domestic=") + mark(domesticSiteOk) +
         QStringLiteral(" exit=") + mark(exitIpOk) + QStringLiteral(" dns=") + mark(dnsOk);
}

}  // namespace brisvale
