#pragma once

#include <QString>

#include <optional>

#include "diagnostics/diagnostic_ring_log.h"
#include "platform/core/json.h"

namespace brisvale {

// What the tunnel service says in its replies about the route guard ("poc_route_guard") and the
// administrator routes ("admin_bypass"), the route guard of the last connect (the safe test mode)
// and the ring-log lines of both. Reply maps are JSON objects: the plug-in's "raw", "ok" and
// "phase", after enrichment also the members of the decoded reply. In memory only; GUI thread.
class WindowsAdminBypassDiagnostics final {
 public:
  explicit WindowsAdminBypassDiagnostics(DiagnosticRingLog& ringLog = DiagnosticRingLog::instance());
  WindowsAdminBypassDiagnostics(const WindowsAdminBypassDiagnostics&) = delete;
  WindowsAdminBypassDiagnostics& operator=(const WindowsAdminBypassDiagnostics&) = delete;

  static WindowsAdminBypassDiagnostics& instance();

  // When "raw" is a text whose first non-blank character is "{" and it decodes to an object:
  // a copy of the reply with every decoded member written over it (the plug-in's "raw" stays).
  // Otherwise, and when decoding fails, the reply unchanged. Enriching twice changes nothing.
  static platform::Json enrichIpcResponse(const platform::Json& reply);
  // The enriched reply's "poc_route_guard" / "admin_bypass" when it is an object.
  static std::optional<platform::Json> extractPocRouteGuard(const platform::Json& reply);
  static std::optional<platform::Json> extractAdminBypass(const platform::Json& reply);
  // True only for a guard whose "effective_disable_default_route" is the boolean true.
  static bool isSafeModeGuard(const std::optional<platform::Json>& routeGuard);

  // Every connect reply, successful or not: keeps its route guard (none clears it), then the
  // ring-log lines with the event "connect".
  void rememberConnectResponse(const platform::Json& reply);
  // Ring-log lines "poc_route_guard" and "admin_bypass" for the objects the reply carries.
  void recordFromResponse(const platform::Json& reply, const QString& event);

  std::optional<platform::Json> lastConnectRouteGuard() const { return lastConnectRouteGuard_; }
  bool isLastConnectSafeMode() const { return isSafeModeGuard(lastConnectRouteGuard_); }

  // The report's fields: the administrator-route fields of the status reply, the 22 "poc_"
  // fields of the remembered guard (or, without one, of the status reply's guard) and the
  // safe-mode fields; absent when there is neither object. statusReply: absent when the status
  // query failed.
  std::optional<platform::Json> snapshotFields(const std::optional<platform::Json>& statusReply) const;

 private:
  DiagnosticRingLog& ringLog_;
  std::optional<platform::Json> lastConnectRouteGuard_;
};

}  // namespace brisvale
