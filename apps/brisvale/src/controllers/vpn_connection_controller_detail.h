#pragma once

// Helpers shared by the connection controller's source files and its stop unit.

#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <exception>

#include "models/vpn_connection_phase.h"
#include "platform/async/scheduler.h"

Q_DECLARE_LOGGING_CATEGORY(lcVpnController)

namespace brisvale {

class DiagnosticRingLog;

namespace detail {

// The failure of a credential read on this device (no sign-out: the user signs in again).
inline const QString kReadTokenFailed = QStringLiteral("登录状态读取失败，请重新登录");

// A random version-4 UUID without braces.
QString newSessionId();
bool isConnectedPhase(VpnConnectionPhase phase);
QString boolText(bool value);
// Whole milliseconds of the scheduler's monotonic clock since `start`.
qint64 msSince(const platform::Scheduler& scheduler, std::chrono::steady_clock::time_point start);

// An error a run goes on after: a developer warning, and the ring-log line
// "<what> ignored_error=<text>" under `tag`.
void logIgnored(DiagnosticRingLog& ringLog, const QString& tag, const QString& what, const std::exception_ptr& error);

}  // namespace detail
}  // namespace brisvale
