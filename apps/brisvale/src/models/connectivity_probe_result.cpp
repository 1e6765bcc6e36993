/*
 * Renders a finished probe verdict for three readers: a sentence for the user, a JSON object for
 * diagnostics and one line of text. All three work from the stored fields and change nothing. The
 * user sentence comes from the breakdown when it has one, and otherwise from a fixed table that
 * looks at ok first, then at the route purpose, the target or the failure kind.
 */
#include "models/connectivity_probe_result.h"

#include "models/json_optional.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::nameOf;

namespace {

using Kind = ConnectivityProbeFailureKind;

// An absent number prints as "-", while a present 0 prints as "0", so the two stay distinct in the
// summary.
QString orDash(const std::optional<int>& value) { return value ? QString::number(*value) : QStringLiteral("-"); }

QString orDash(const std::optional<QString>& value) { return value ? *value : QStringLiteral("-"); }

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

const QString kChinaOk = QStringLiteral("已连接 · 中国线路可用");
const QString kInternationalOk = QStringLiteral("已连接 · 国际线路可用");

}  // namespace

// For an ok result the failure kind is ignored and a set route purpose outranks the target: target
// domestic with purpose outbound gives the international text. The target decides when no purpose
// is set.
QString legacyProbeUserMessage(const ConnectivityProbeResult& result) {
  if (result.ok) {
    if (!result.routePurpose) {
      return result.target == ConnectivityProbeTarget::domestic ? kChinaOk : kInternationalOk;
    }
    switch (*result.routePurpose) {
      case RoutePurpose::outbound:
        return kInternationalOk;
      case RoutePurpose::unknownCn:
      case RoutePurpose::returnCn:
      case RoutePurpose::domesticCn:
        return kChinaOk;
      case RoutePurpose::testing:
        return QStringLiteral("已连接 · 线路可用");
    }
    return kInternationalOk;
  }
  switch (result.failureKind) {
    case Kind::noNetwork:
      return QStringLiteral("本机当前没有可用网络，请先检查 Wi‑Fi 或移动网络。");
    case Kind::dns:
    case Kind::dnsTimeout:
      return QStringLiteral("DNS 解析异常，可尝试切换线路");
    case Kind::timeout:
    case Kind::noHandshakeSuspected:
    case Kind::tunnelNotReady:
      return QStringLiteral("线路未就绪，可能未完成握手，请切换线路");
    case Kind::partialConnectivity:
      return QStringLiteral("线路部分可用，出口检测失败，请稍后重试或切换线路");
    case Kind::backendUnreachable:
    case Kind::backendTimeout:
      return QStringLiteral("服务检测异常，请稍后重试。");
    case Kind::externalUnreachable:
    case Kind::exitTimeout:
      // An empty optional compares unequal to outbound, so a result without a purpose gets the
      // general wording.
      return result.routePurpose == RoutePurpose::outbound ? QStringLiteral("国际线路出口不可用，请切换线路")
                                                           : QStringLiteral("线路出口不可用，请切换线路");
    case Kind::domesticTimeout:
      return QStringLiteral("线路验证超时，请重试或切换线路");
    case Kind::limitedAvailability:
      return QStringLiteral("当前线路可用性受限，中国线路不保证 Google / YouTube 等境外服务可用。");
    // A failed result whose kind was left at none also ends up here and gets the general text
    // below.
    case Kind::none:
    case Kind::tunnelNoTraffic:
    case Kind::unknown:
      break;
  }
  return QStringLiteral("VPN 隧道已启动，但网络暂不可用。");
}

// The fallback is worked out per call and not stored, so the "user_message" in toJson stays empty
// when the breakdown has no message.
QString ConnectivityProbeResult::userMessage() const {
  return diagnostics.userMessage.isEmpty() ? legacyProbeUserMessage(*this) : diagnostics.userMessage;
}

platform::Json ConnectivityProbeResult::toJson() const {
  using platform::jsonText;
  platform::Json json = platform::Json::object();
  json["node_id"] = jsonText(nodeId);
  json["target"] = jsonText(nameOf(target));
  json["ok"] = ok;
  json["failure_kind"] = jsonText(nameOf(failureKind));
  json["exit_ip"] = jsonText(exitIp);
  json["backend_status"] = jsonOptional(backendStatus);
  json["external_status"] = jsonOptional(externalStatus);
  json["domestic_status"] = jsonOptional(domesticStatus);
  json["checked_at"] = jsonText(platform::formatIso(checkedAt));
  json["detail"] = jsonText(detail);
  json["display_latency_ms"] = jsonOptional(displayLatencyMs);
  json["exit_country"] = jsonText(exitCountry);
  json["exit_region"] = jsonText(exitRegion);
  json["exit_city"] = jsonText(exitCity);
  json["exit_asn"] = jsonText(exitAsn);
  json["exit_isp"] = jsonText(exitIsp);
  json["geo_source"] = jsonText(geoSource);
  json["geo_lookup_failed"] = geoLookupFailed;
  json["diagnostics"] = diagnostics.toJson();
  // Unlike the other optional values, a missing purpose leaves its key out instead of writing
  // null.
  if (routePurpose) json["route_purpose"] = jsonText(nameOf(*routePurpose));
  return json;
}

// The labels backend=, domestic= and exit= occur twice: first with a status number or address,
// then with a mark from the breakdown line. With backendStatus 200 and backendApiOk true, the line
// holds "backend=200" and later "backend=✓".
QString ConnectivityProbeResult::summary() const {
  return QStringLiteral("node=") + nodeId + QStringLiteral(" target=") + nameOf(target) + QStringLiteral(" ok=") +
         boolText(ok) + QStringLiteral(" kind=") + nameOf(failureKind) + QStringLiteral(" backend=") +
         orDash(backendStatus) + QStringLiteral(" external=") + orDash(externalStatus) + QStringLiteral(" domestic=") +
         orDash(domesticStatus) + QStringLiteral(" exit=") + orDash(exitIp) + QStringLiteral(" latency_ms=") +
         orDash(displayLatencyMs) + QStringLiteral(" geo=") + orDash(geoSource) + QStringLiteral(" geo_failed=") +
         boolText(geoLookupFailed) + u' ' + diagnostics.probeBreakdownLine();
}

}  // namespace brisvale
