/*
 * Extracts the route-guard and administrator-route objects from service replies, writes short
 * ring-log lines about them and flattens them into report fields. A reply may carry these objects
 * directly or inside its "raw" text, so extraction first merges that text into the reply. The
 * route guard of the latest connect is remembered, and snapshotFields combines it with the
 * administrator-route data of a later status reply. Call rememberConnectResponse for a connect, as
 * recordFromResponse only logs and stores no guard.
 */
#include "services/windows/windows_admin_bypass_diagnostics.h"

#include <array>
#include <utility>

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;

namespace {

// A member as it is, null when absent.
Json valueOrNull(const Json& object, const char* key) {
  // The null keeps the field in the report, so a reader can tell a value the service did not send
  // from a field the report does not have.
  const Json* value = platform::field(object, key);
  return value ? *value : Json(nullptr);
}

QString flagText(const Json& object, const char* key) {
  return platform::readFlag(platform::field(object, key)) ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<Json> extractObject(const Json& reply, const char* key) {
  // The merge runs on each extraction, so callers may pass a plain or an already merged reply:
  // "raw" is kept, and merging it a second time gives the same result.
  const Json enriched = WindowsAdminBypassDiagnostics::enrichIpcResponse(reply);
  const Json* value = platform::field(enriched, key);
  if (!value || !value->is_object()) return std::nullopt;
  // Returned as a copy, since value points into the local merged object.
  return *value;
}

// Report field and the administrator-route key it is read from.
constexpr std::array<std::pair<const char*, const char*>, 9> kAdminBypassFields{{
    {"admin_bypass_enabled", "enabled"},
    {"admin_bypass_attempted", "attempted"},
    {"admin_bypass_applied", "applied"},
    {"admin_bypass_failure_reason", "failure_reason"},
    {"admin_bypass_selected_ips", "selected_admin_bypass_ips"},
    {"admin_bypass_selected_ip_entries", "selected_bypass_ip_entries"},
    {"admin_bypass_route_add_results_detail", "route_add_results_detail"},
    {"admin_bypass_required_enforced", "required_enforced"},
    {"admin_bypass_skipped_for_safe_mode", "skipped_for_safe_mode"},
}};

// Report field and the route-guard key it is read from.
constexpr std::array<std::pair<const char*, const char*>, 22> kRouteGuardFields{{
    {"poc_effective_disable_default_route", "effective_disable_default_route"},
    {"poc_process_env_disable_default_route", "process_env_TARNWICK_POC_DISABLE_DEFAULT_ROUTE"},
    {"poc_machine_env_disable_default_route", "machine_env_TARNWICK_POC_DISABLE_DEFAULT_ROUTE"},
    {"poc_user_env_disable_default_route", "user_env_TARNWICK_POC_DISABLE_DEFAULT_ROUTE"},
    {"poc_effective_auto_stop_seconds", "effective_auto_stop_seconds"},
    {"poc_process_env_auto_stop_seconds", "process_env_TARNWICK_POC_AUTO_STOP_SECONDS"},
    {"poc_machine_env_auto_stop_seconds", "machine_env_TARNWICK_POC_AUTO_STOP_SECONDS"},
    {"poc_user_env_auto_stop_seconds", "user_env_TARNWICK_POC_AUTO_STOP_SECONDS"},
    {"poc_env_read_failed", "poc_env_read_failed"},
    {"poc_generated_allowed_ips_before", "generated_allowed_ips_before"},
    {"poc_generated_allowed_ips_after", "generated_allowed_ips_after"},
    {"poc_default_routes_before_tunnel", "default_routes_before_tunnel"},
    {"poc_default_routes_after_tunnel", "default_routes_after_tunnel"},
    {"poc_rdp_routes_before_tunnel", "rdp_routes_before_tunnel"},
    {"poc_rdp_routes_after_tunnel", "rdp_routes_after_tunnel"},
    {"poc_route_guard_failed", "poc_route_guard_failed"},
    {"poc_default_route_detected", "poc_default_route_detected"},
    {"poc_offending_default_route", "offending_default_route"},
    {"poc_auto_stop_scheduled", "auto_stop_scheduled"},
    {"poc_auto_stop_seconds", "auto_stop_seconds"},
    {"poc_auto_stop_deadline_utc", "auto_stop_deadline_utc"},
    {"poc_route_guard_failure_reason", "failure_reason"},
}};

}  // namespace

WindowsAdminBypassDiagnostics::WindowsAdminBypassDiagnostics(DiagnosticRingLog& ringLog) : ringLog_(ringLog) {}

WindowsAdminBypassDiagnostics& WindowsAdminBypassDiagnostics::instance() {
  static WindowsAdminBypassDiagnostics diagnostics;
  return diagnostics;
}

Json WindowsAdminBypassDiagnostics::enrichIpcResponse(const Json& reply) {
  const Json* raw = platform::field(reply, "raw");
  // Without a text there is nothing to merge, and the reply goes back unchanged, as it does for
  // each failed check below.
  if (!raw || !raw->is_string()) return reply;
  const std::string& text = raw->get_ref<const std::string&>();
  const QString trimmed = platform::trimWs(platform::fromUtf8(text));
  // A cheap test that spares the parser plain messages and arrays. Trimming serves this test only;
  // the parser gets the full text, as JSON allows white space around a value.
  if (!trimmed.startsWith(u'{')) return reply;
  std::optional<Json> decoded = platform::tryParseJson(text);
  if (!decoded || !decoded->is_object()) return reply;
  Json enriched = reply;
  // Members of the text replace those of the same name in the reply. For example, a reply with
  // "ok" true whose raw text is {"ok":false,"admin_bypass":{}} ends with "ok" false and an added
  // "admin_bypass". The merge is shallow: a nested object is replaced whole.
  for (auto& [key, value] : decoded->items()) {
    // A "raw" member inside the text must not overwrite the outer one, or a second merge would
    // start from different text.
    if (key == "raw") continue;  // the text as the plug-in read it
    enriched[key] = std::move(value);
  }
  return enriched;
}

std::optional<Json> WindowsAdminBypassDiagnostics::extractPocRouteGuard(const Json& reply) {
  return extractObject(reply, "poc_route_guard");
}

std::optional<Json> WindowsAdminBypassDiagnostics::extractAdminBypass(const Json& reply) {
  return extractObject(reply, "admin_bypass");
}

bool WindowsAdminBypassDiagnostics::isSafeModeGuard(const std::optional<Json>& routeGuard) {
  // The presence test comes first because an empty optional must not be dereferenced; no guard
  // therefore means no safe mode.
  return routeGuard && platform::readFlag(platform::field(*routeGuard, "effective_disable_default_route"));
}

void WindowsAdminBypassDiagnostics::rememberConnectResponse(const Json& reply) {
  // Assigned even when the reply has no guard, so a new connect clears the guard of the one before
  // and snapshotFields falls back to the status reply.
  lastConnectRouteGuard_ = extractPocRouteGuard(reply);
  recordFromResponse(reply, QStringLiteral("connect"));
}

void WindowsAdminBypassDiagnostics::recordFromResponse(const Json& reply, const QString& event) {
  const Json enriched = enrichIpcResponse(reply);
  const std::optional<Json> guard = extractPocRouteGuard(enriched);
  const std::optional<Json> adminBypass = extractAdminBypass(enriched);
  // The two objects are logged independently: a reply with only one of them gives one line, and a
  // reply with neither writes nothing.
  if (guard) {
    ringLog_.line(QStringLiteral("poc_route_guard"),
                  QStringLiteral("event=") + event + QStringLiteral(" effective=") +
                      platform::textForm(platform::field(*guard, "effective_disable_default_route")) +
                      QStringLiteral(" allowed_after=") +
                      platform::textForm(platform::field(*guard, "generated_allowed_ips_after")) +
                      QStringLiteral(" default_after=") +
                      platform::textForm(platform::field(*guard, "default_routes_after_tunnel")));
  }
  if (adminBypass) {
    // Flags are reduced to true or false here, while the route-guard line above prints the values
    // in their text form. The label "ready_before" is shorter than the key it reads,
    // "routes_ready_before_tunnel".
    ringLog_.line(QStringLiteral("admin_bypass"),
                  QStringLiteral("event=") + event + QStringLiteral(" enabled=") + flagText(*adminBypass, "enabled") +
                      QStringLiteral(" applied=") + flagText(*adminBypass, "applied") +
                      QStringLiteral(" ready_before=") + flagText(*adminBypass, "routes_ready_before_tunnel"));
  }
}

std::optional<Json> WindowsAdminBypassDiagnostics::snapshotFields(const std::optional<Json>& statusReply) const {
  const std::optional<Json> adminBypass = statusReply ? extractAdminBypass(*statusReply) : std::nullopt;
  // The remembered guard wins over the one in the status reply. If the connect reported the
  // default route as disabled and a later status says otherwise, the report still shows the
  // connect's value until the next connect is remembered.
  const std::optional<Json> guard = lastConnectRouteGuard_ ? lastConnectRouteGuard_
                                    : statusReply          ? extractPocRouteGuard(*statusReply)
                                                           : std::nullopt;
  // An absent result means there is nothing to report, which differs from an object whose fields
  // are null.
  if (!adminBypass && !guard) return std::nullopt;

  Json fields = Json::object();
  if (adminBypass) {
    // These fields appear only when the object was found; without it they are left out, not set to
    // null. Both tables read a key named "failure_reason", and the distinct report names keep the
    // two values from overwriting each other.
    for (const auto& [field, key] : kAdminBypassFields) fields[field] = valueOrNull(*adminBypass, key);
  }
  if (guard) {
    for (const auto& [field, key] : kRouteGuardFields) fields[field] = valueOrNull(*guard, key);
    // Safe mode adds three fields that are otherwise missing, so their absence must not be read as
    // a full tunnel. With a remembered guard in safe mode and no status reply, the result holds
    // the 22 fields of the table plus these three, 25 in all.
    if (isSafeModeGuard(guard)) {
      fields["poc_safe_mode"] = true;
      fields["full_tunnel"] = false;
      fields["expected_public_ip_change"] = false;
      fields["poc_generated_allowed_ips_after"] = valueOrNull(*guard, "generated_allowed_ips_after");
    }
  }
  return fields;
}

}  // namespace brisvale
