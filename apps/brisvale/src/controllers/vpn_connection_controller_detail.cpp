/*
 * Gives the controller's sources one shared form for session ids, phase tests, elapsed times and
 * logged errors, and defines the logging category that the header declares.
 */
#include "controllers/vpn_connection_controller_detail.h"

#include <QUuid>

#include "connection_rules/connection_failure_rules.h"
#include "diagnostics/diagnostic_ring_log.h"

Q_LOGGING_CATEGORY(lcVpnController, "brisvale.controllers.vpn", QtInfoMsg)

namespace brisvale::detail {

QString newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool isConnectedPhase(VpnConnectionPhase phase) {
  return phase == VpnConnectionPhase::connected || phase == VpnConnectionPhase::connectedDegraded;
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

qint64 msSince(const platform::Scheduler& scheduler, std::chrono::steady_clock::time_point start) {
  // The cast drops the fraction: 1999 microseconds give 1. The monotonic clock keeps changes of
  // the wall clock out of the result.
  return std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.monotonicNow() - start).count();
}

void logIgnored(DiagnosticRingLog& ringLog, const QString& tag, const QString& what, const std::exception_ptr& error) {
  // Converted once, so that the warning and the ring log carry the same text.
  const QString text = connectErrorText(error);
  qCWarning(lcVpnController) << what << "failed:" << text;
  ringLog.line(tag, what + QStringLiteral(" ignored_error=") + text);
}

}  // namespace brisvale::detail
