/*
 * Turns a snapshot of inputs into "label: value" lines without reading a provider or keeping
 * state. The fixed facts come first, and the cached profile's entries follow, each passing through
 * the key-based masking.
 */
#include "pages/diagnostics/debug_diagnostics_text.h"

#include <QStringList>

#include <array>
#include <string_view>

#include "platform/core/enum_names.h"
#include "platform/core/text.h"
#include "platform/core/utc_time.h"

namespace brisvale {

using platform::nameOf;

namespace {

// Parts must be lower case, as they are sought in a lowered key. The array size must equal the
// number of entries: a larger size would leave an empty part, which every key contains, and so
// mask every value.
constexpr std::array<std::string_view, 6> kSecretKeyParts{"private",  "pre_shared",    "token",
                                                          "password", "authorization", "secret"};

// Only a missing value becomes a dash; a present but empty string stays empty.
QString orDash(const std::optional<QString>& value) { return value ? *value : QStringLiteral("-"); }

QString serverKeyPrefix(const std::optional<platform::Json>& profile) {
  if (!profile || !profile->is_object()) return QStringLiteral("-");
  const auto key = profile->find("server_public_key");
  if (key == profile->end()) return QStringLiteral("-");
  const QString text = platform::textForm(*key);
  // A text of 7 characters reads "-", while one of 8 or more gives its first 8.
  return text.size() >= 8 ? text.left(8) : QStringLiteral("-");
}

}  // namespace

// The key decides before the value is looked at: "Access_Token" is lowered, contains "token" and
// gives "***", even when the value is null. "server_public_key" contains none of the parts and
// keeps its value.
QString debugRedactedValue(const std::string& key, const platform::Json* value) {
  const QString lower = platform::fromUtf8(key).toLower();
  for (const std::string_view part : kSecretKeyParts) {
    if (lower.contains(QLatin1String(part.data(), static_cast<qsizetype>(part.size())))) return QStringLiteral("***");
  }
  return platform::textForm(value);
}

QString debugDiagnosticsText(const DebugDiagnosticsInputs& in) {
  const VpnUiState& s = in.state;
  const std::optional<SelfCheckResult>& check = s.lastSelfCheck;
  QStringList lines{
      QStringLiteral("device_id: ") + orDash(in.device.deviceId),
      QStringLiteral("device_name: ") + orDash(in.device.deviceName),
      QStringLiteral("selected node_id: ") + orDash(in.selectedNodeId),
      QStringLiteral("phase: ") + nameOf(s.phase),
      QStringLiteral("session_id: ") + orDash(s.sessionId),
      QStringLiteral("last_error: ") + orDash(s.lastError),
      QStringLiteral("last_connected_at: ") +
          (s.lastConnectedAt ? platform::formatIso(*s.lastConnectedAt) : QStringLiteral("-")),
      QStringLiteral("last_summary: ") + orDash(s.lastResultSummary),
      QStringLiteral("self_check: ") + (check ? check->summary() : QStringLiteral("-")),
      QStringLiteral("self_check_exit_ip: ") + (check ? orDash(check->exitIp) : QStringLiteral("-")),
      QStringLiteral("self_check_detail: ") + (check ? check->detail : QStringLiteral("-")),
      QStringLiteral("server_public_key (first 8): ") + serverKeyPrefix(in.cachedProfile),
      QStringLiteral("--- cached profile ---"),
  };
  // Without a profile, or with one that is not an object, the marker stays the last line.
  if (in.cachedProfile && in.cachedProfile->is_object()) {
    for (const auto& [key, value] : in.cachedProfile->items()) {
      lines.append(platform::fromUtf8(key) + QStringLiteral(": ") + debugRedactedValue(key, &value));
    }
  }
  return lines.join(u'\n');
}

}  // namespace brisvale
