/*
 * Interprets the loosely typed status map of the tunnel service for the code that stops tunnels.
 * The flag and text readers absorb missing or mistyped members, and the idle test and log line are
 * built on them, so neither needs checks of its own.
 */
#include "controllers/tunnel_status_reading.h"

#include <QStringList>

#include "controllers/vpn_connection_controller_detail.h"
#include "platform/core/text.h"

namespace brisvale {

using detail::boolText;
using platform::Json;

bool statusLooksIdle(const std::optional<Json>& status) {
  if (!status) return true;
  // A true flag settles the answer before the stage is looked at. With the flag false,
  // "connecting" still means busy, while an empty or unlisted stage means idle.
  if (statusFlag(status, "tunnel_running")) return false;
  static const QStringList upStages{QStringLiteral("connected"), QStringLiteral("connecting"),
                                    QStringLiteral("wait_connection"), QStringLiteral("authenticating"),
                                    QStringLiteral("reconnect")};
  return !upStages.contains(statusText(status, "plugin_stage"));
}

bool statusFlag(const std::optional<Json>& status, const char* key) {
  if (!status || !status->is_object()) return false;
  const auto it = status->find(key);
  // The type is checked before conversion, so a number 1 or the string "true" reads as false.
  return it != status->end() && it->is_boolean() && it->get<bool>();
}

QString statusText(const std::optional<Json>& status, const char* key) {
  if (!status || !status->is_object()) return {};
  const auto it = status->find(key);
  if (it == status->end() || it->is_null()) return {};
  return platform::textForm(*it);
}

QString idleDescription(const std::optional<Json>& status) {
  // An empty node prints as "-", whereas an empty stage leaves nothing after "stage=".
  const QString node = statusText(status, "node_id");
  return QStringLiteral("tunnel_running=") + boolText(statusFlag(status, "tunnel_running")) +
         QStringLiteral(" backend=") + boolText(statusFlag(status, "backend_tunnel_running")) +
         QStringLiteral(" system_vpn=") + boolText(statusFlag(status, "system_vpn_active")) +
         QStringLiteral(" stage=") + statusText(status, "plugin_stage") + QStringLiteral(" node=") +
         (node.isEmpty() ? QStringLiteral("-") : node);
}

}  // namespace brisvale
