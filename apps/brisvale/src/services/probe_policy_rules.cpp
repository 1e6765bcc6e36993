/*
 * Turns the flags of a connectivity probe into a verdict made of a failure kind, a reachable flag
 * and a message. evaluate() picks one of three rule tables by route purpose. In each table the
 * first matching row returns, so rows rely on what earlier ones ruled out and cannot be reordered
 * freely.
 */
#include "services/probe_policy_rules.h"

namespace brisvale {

namespace {

using Kind = ConnectivityProbeFailureKind;

const QString kNoHandshake = QStringLiteral("线路未就绪，可能未完成握手，请切换线路");
const QString kDnsFailed = QStringLiteral("DNS 解析异常，可尝试切换线路");

ProbePolicyVerdict failed(Kind kind, const QString& message) { return {kind, false, message}; }

// A reachable line: the backend only decides whether its kind is clean.
ProbePolicyVerdict reachable(bool backendOk, const QString& message) {
  return {backendOk ? Kind::none : Kind::backendTimeout, true, message};
}

ProbePolicyVerdict outbound(const ProbePolicyFlags& f) {
  if (f.allTimedOut) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  if (!f.backendOk && !f.dnsOk && !f.exitOk) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  if (f.exitOk && !f.dnsOk) return failed(Kind::dnsTimeout, kDnsFailed);
  // Just the backend answered here: the two rows above took the cases of a failed backend and of a
  // working exit.
  if (!f.dnsOk) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  // With the backend down the line still counts as reachable, but its kind is backendTimeout.
  if (f.exitOk) return reachable(f.backendOk, QStringLiteral("已连接 · 国际线路可用"));
  return failed(Kind::partialConnectivity, QStringLiteral("国际线路出口不可用，请切换线路"));
}

// The exit flag plays no part here; the domestic check decides in its place.
ProbePolicyVerdict china(const ProbePolicyFlags& f) {
  const QString chinaFailed = QStringLiteral("中国线路访问异常，请切换线路");
  if (f.dnsOk && f.domesticOk) return reachable(f.backendOk, QStringLiteral("已连接 · 中国线路可用"));
  if (f.domesticOk) return failed(Kind::dnsTimeout, kDnsFailed);
  if (f.dnsOk && f.allTimedOut) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  if (f.dnsOk) return failed(Kind::partialConnectivity, chinaFailed);
  return failed(Kind::noHandshakeSuspected, chinaFailed);
}

ProbePolicyVerdict testing(const ProbePolicyFlags& f) {
  const QString exitFailed = QStringLiteral("线路出口不可用，请切换线路");
  if (f.allTimedOut) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  if (!f.backendOk && !f.domesticOk && !f.exitOk) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  if (!f.dnsOk && (f.domesticOk || f.exitOk)) return failed(Kind::dnsTimeout, kDnsFailed);
  if (!f.dnsOk) return failed(Kind::noHandshakeSuspected, kNoHandshake);
  if (f.exitOk && f.domesticOk) return reachable(f.backendOk, QStringLiteral("已连接 · 线路可用"));
  if (!f.exitOk && (f.domesticOk || f.backendOk)) return failed(Kind::partialConnectivity, exitFailed);
  // From here on DNS and the exit are ok and the domestic check is not, as the rows above return
  // in the other cases. The timeout flags tell the rest apart.
  if (f.backendTimedOut && !f.domesticTimedOut && !f.exitTimedOut) {
    return failed(Kind::backendTimeout, QStringLiteral("服务检测异常，请稍后重试。"));
  }
  if (f.domesticTimedOut && f.backendOk) {
    return failed(Kind::domesticTimeout, QStringLiteral("线路验证超时，请重试或切换线路"));
  }
  // Only a direct call reaches this row: a probe never finds the exit ok and timed out at once.
  if (f.exitTimedOut && (f.domesticOk || f.backendOk)) return failed(Kind::partialConnectivity, exitFailed);
  return failed(Kind::noHandshakeSuspected, kNoHandshake);
}

}  // namespace

ProbePolicyVerdict ProbePolicyRules::evaluate(const ProbePolicyFlags& flags, RoutePurpose purpose) {
  switch (purpose) {
    case RoutePurpose::outbound:
      return outbound(flags);
    case RoutePurpose::unknownCn:
    case RoutePurpose::returnCn:
    case RoutePurpose::domesticCn:
      return china(flags);
    case RoutePurpose::testing:
      // Leaves the switch for the return below, which also covers a value outside the enumerators.
      // With no default label, compilers can warn about a new purpose without a case.
      break;
  }
  return testing(flags);
}

}  // namespace brisvale
