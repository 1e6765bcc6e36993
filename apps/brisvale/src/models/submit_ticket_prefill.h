#pragma once

#include <QString>

#include <optional>

#include "models/node_info.h"

namespace brisvale {

// The connection context attached to a new support ticket (all texts, never absent).
struct SubmitTicketPrefill {
  QString category = QStringLiteral("connect_failed");
  QString subject;           // "连接异常：" + the last error, or "连接异常反馈"
  QString lastConnectError;  // trimmed; empty when none
  QString nodeId;            // the selected node's id; empty without one
  QString lineId;            // its source "line_id" as text, else its id; empty without a node
  QString appVersion;        // the package's own version; empty when it could not be read
  QString platform = QStringLiteral("windows");
  QString deviceId;

  // The prefill of the given context. A last error counts only when it is not blank.
  static SubmitTicketPrefill from(const std::optional<QString>& lastError, const std::optional<NodeInfo>& selectedNode,
                                  const QString& appVersion, const QString& deviceId);

  bool operator==(const SubmitTicketPrefill&) const = default;
};

}  // namespace brisvale
