#pragma once

#include <QString>

#include <optional>

namespace brisvale {

// What the connection controller tells the connect-attempt recorder about a line switch in
// progress.
struct ConnectDiagnosticContext {
  std::optional<QString> oldNodeId;
  // The previous line's group ("domestic" or "international") on a line switch.
  std::optional<QString> oldLineId;
  bool isSwitchingNode = false;
  // "first_connect", "same_region_switch", "cn_to_cn", "cn_to_overseas",
  // "overseas_to_overseas" or "overseas_to_cn".
  QString switchType = QStringLiteral("first_connect");
  std::optional<qint64> oldTunnelStopMs;
  std::optional<qint64> waitAfterDisconnectMs;

  // The context of an attempt that is no line switch.
  static ConnectDiagnosticContext firstConnect() { return {}; }

  bool operator==(const ConnectDiagnosticContext&) const = default;
};

}  // namespace brisvale
