/*
 * Condenses one connectivity probe into a verdict for the connection state and prints it as a
 * one-line text. The verdict carries a full copy of the probe, so summary() can still name its
 * failure kind later.
 */
#include "models/self_check_result.h"

namespace brisvale {

using platform::nameOf;
using platform::qualifiedNameOf;

SelfCheckResult SelfCheckResult::fromProbe(const ConnectivityProbeResult& probe, bool expectedSafeMode,
                                           bool tunnelOpen) {
  SelfCheckResult check;
  check.tunnelReportedOpen = tunnelOpen;
  // Can differ from the probe: with probe.ok false and safe mode expected, reachOk is true while
  // check.probe.ok stays false.
  check.reachOk = probe.ok || expectedSafeMode;
  check.exitIp = probe.exitIp;
  if (check.reachOk) {
    check.severity = SelfCheckSeverity::ok;
  } else {
    check.severity = expectedSafeMode ? SelfCheckSeverity::warning : SelfCheckSeverity::error;
  }
  check.detail = probe.detail;
  check.probe = probe;
  return check;
}

QString SelfCheckResult::summary() const {
  const auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return QStringLiteral("tunnel=") + text(tunnelReportedOpen) + QStringLiteral(" reach=") + text(reachOk) +
         QStringLiteral(" exit=") + exitIp.value_or(QStringLiteral("-")) + QStringLiteral(" sev=") +
         qualifiedNameOf(severity) + QStringLiteral(" probe=") + nameOf(probe.failureKind);
}

}  // namespace brisvale
