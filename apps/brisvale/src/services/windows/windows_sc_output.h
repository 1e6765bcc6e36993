#pragma once

#include <QString>

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// The Windows tunnel service and its per-connection service while a tunnel is up.
inline constexpr const char* kTunnelServiceName = "TarnwickVpnTunnel";
inline constexpr const char* kActiveTunnelServiceName = "TarnwickVpnTunnel$Active";

// The state of a service from `sc query` output (standard output, "\n", standard error):
// "not_installed" for the markers "DOES NOT EXIST", "1060" or "OPENFAILED"; "error" when both
// "FAILED" and "ERROR" appear; else the word of the first "STATE : <n> <WORD>" line in lower
// case ("running", "stopped", "start_pending", ...); "unknown" without one. Only these markers
// are relied on: the rest of the wording varies with the Windows language.
QString parseWindowsScQueryState(const QString& output);
// The service does not exist ("DOES NOT EXIST", "1060" or "OPENFAILED").
bool isWindowsScServiceAbsent(const QString& output);
bool isWindowsScServiceDeletePending(const QString& output);
// `sc start` counts as done when it exited with 0 or says the service already runs (1056).
bool isWindowsScStartAccepted(int exitCode, const QString& output);
// The readiness probe's verdict on the plug-in's own reply map: "ok" is the boolean true.
bool isWindowsIpcPipeAvailable(const std::optional<platform::Json>& pluginReply);

}  // namespace brisvale
