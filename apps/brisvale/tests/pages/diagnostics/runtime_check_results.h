/*
 * Fills two fixed self-check results by hand, without asking the system anything. The broken one
 * starts as a copy of the healthy one and overwrites what differs, so a change to the healthy
 * result also reaches the broken one wherever it is not overwritten. Findings are held both as
 * separate fields and as item rows, and nothing derives one from the other, so an edit to one
 * usually needs the same edit in the other. Both return a new value each time, which lets a test
 * change its own copy, for example to set another overall level.
 */
#pragma once

// Self-check results for the screen's tests and screenshots.

#include "services/windows/windows_runtime_check_service.h"

namespace brisvale::testing {

// An installed layout with everything in place: overall ok, the pipe answering.
inline WindowsRuntimeCheckResult healthyRuntimeCheck() {
  using L = WindowsRuntimeCheckLevel;
  WindowsRuntimeCheckResult r;
  r.overallLevel = L::ok;
  r.platform = QStringLiteral("windows");
  r.appVersion = QStringLiteral("windows-poc-full-20260626");
  r.buildNumber = QStringLiteral("2026062601");
  r.channel = QStringLiteral("windows_full_tunnel_internal");
  r.layoutMode = QStringLiteral("installer");
  r.serviceExeExists = r.tunnelDllExists = r.wireguardDllExists = true;
  // The parent service runs while the per-connection one is not installed and the phase is
  // disconnected: with no connection up, that is the healthy combination, not a missing part.
  r.parentServiceState = QStringLiteral("running");
  r.activeServiceState = QStringLiteral("not_installed");
  r.pipeAvailable = true;
  r.ipcPhase = QStringLiteral("disconnected");
  r.isAdmin = false;
  // Each row holds key, label, level, optional detail and optional code. The view prints a row as
  // "platform: ok (windows)" and drops the brackets when there is no detail, as for the required
  // files. Tests rely on positions, so new rows belong after the third.
  r.items = {
      {QStringLiteral("platform"), QStringLiteral("platform"), L::ok, QStringLiteral("windows"), std::nullopt},
      {QStringLiteral("layout_mode"), QStringLiteral("layout_mode"), L::ok, QStringLiteral("installer"), std::nullopt},
      {QStringLiteral("required_files"), QStringLiteral("required service files"), L::ok, std::nullopt, std::nullopt},
      {QStringLiteral("parent_service"), QStringLiteral("TarnwickVpnTunnel"), L::ok, QStringLiteral("running"),
       std::nullopt},
      {QStringLiteral("active_service"), QStringLiteral("TarnwickVpnTunnel$Active"), L::ok,
       QStringLiteral("not_installed"), std::nullopt},
      {QStringLiteral("ipc_status"), QStringLiteral("named pipe / IPC status"), L::ok, QStringLiteral("disconnected"),
       std::nullopt},
      {QStringLiteral("admin"), QStringLiteral("running as administrator"), L::ok, QStringLiteral("false"),
       std::nullopt},
      {QStringLiteral("rdp"), QStringLiteral("remote desktop session"), L::ok, QStringLiteral("false"), std::nullopt},
  };
  return r;
}

// A portable layout missing its service files, the service not installed, the pipe down, a
// leftover per-connection service and a remote-desktop session: two errors, three warnings.
inline WindowsRuntimeCheckResult brokenRuntimeCheck() {
  using L = WindowsRuntimeCheckLevel;
  WindowsRuntimeCheckResult r = healthyRuntimeCheck();
  r.overallLevel = L::error;
  r.layoutMode = QStringLiteral("installer");
  r.serviceExeExists = false;
  // tunnelDllExists is not touched and stays true from the healthy copy, so two of the three files
  // are missing.
  r.wireguardDllExists = false;
  r.parentServiceState = QStringLiteral("not_installed");
  r.activeServiceState = QStringLiteral("stopped");
  r.pipeAvailable = false;
  // Cleared because the healthy copy brought "disconnected" along, and a pipe that does not answer
  // reports no phase.
  r.ipcPhase.reset();
  r.isRdpSession = true;
  // The page test expects the cards in exactly this order, the two errors and then the three
  // warnings, so reordering either list changes its expected titles.
  r.errors = {WindowsRuntimeCheckMessage::fileMissing(), WindowsRuntimeCheckMessage::serviceMissing()};
  r.warnings = {WindowsRuntimeCheckMessage::activeLeftover(), WindowsRuntimeCheckMessage::ipcUnavailable(),
                WindowsRuntimeCheckMessage::rdpWarning()};
  // Replaces the whole list from the healthy copy. Every row that is not ok carries a code: two at
  // error level and three at warning level, matching the messages above.
  r.items = {
      {QStringLiteral("platform"), QStringLiteral("platform"), L::ok, QStringLiteral("windows"), std::nullopt},
      {QStringLiteral("layout_mode"), QStringLiteral("layout_mode"), L::ok, QStringLiteral("installer"), std::nullopt},
      {QStringLiteral("required_files"), QStringLiteral("required service files"), L::error, std::nullopt,
       QStringLiteral("W-RUNTIME-FILE-MISSING")},
      {QStringLiteral("parent_service"), QStringLiteral("TarnwickVpnTunnel"), L::error, QStringLiteral("not_installed"),
       QStringLiteral("W-RUNTIME-SERVICE-MISSING")},
      {QStringLiteral("active_service"), QStringLiteral("TarnwickVpnTunnel$Active"), L::warning,
       QStringLiteral("stopped"), QStringLiteral("W-RUNTIME-ACTIVE-LEFTOVER")},
      {QStringLiteral("ipc_status"), QStringLiteral("named pipe / IPC status"), L::warning, std::nullopt,
       QStringLiteral("W-RUNTIME-IPC-UNAVAILABLE")},
      {QStringLiteral("admin"), QStringLiteral("running as administrator"), L::ok, QStringLiteral("unknown"),
       std::nullopt},
      {QStringLiteral("rdp"), QStringLiteral("remote desktop session"), L::warning, std::nullopt,
       QStringLiteral("W-RUNTIME-RDP-WARNING")},
  };
  return r;
}

}  // namespace brisvale::testing
