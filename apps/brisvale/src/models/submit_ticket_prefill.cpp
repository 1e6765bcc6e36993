/*
 * Gathers the context of a support ticket from the last connection error, the selected node and
 * the device. The trimmed error decides the subject, and the node supplies both ids.
 */
#include "models/submit_ticket_prefill.h"

#include "platform/core/text.h"

namespace brisvale {

SubmitTicketPrefill SubmitTicketPrefill::from(const std::optional<QString>& lastError,
                                              const std::optional<NodeInfo>& selectedNode, const QString& appVersion,
                                              const QString& deviceId) {
  SubmitTicketPrefill prefill;
  prefill.lastConnectError = lastError ? platform::trimWs(*lastError) : QString();
  prefill.subject = prefill.lastConnectError.isEmpty() ? QStringLiteral("连接异常反馈")
                                                       : QStringLiteral("连接异常：") + prefill.lastConnectError;
  if (selectedNode) {
    prefill.nodeId = selectedNode->id;
    // A selected node must carry a raw value, since it is dereferenced unchecked; that value
    // itself need not be an object.
    const platform::Json& raw = *selectedNode->raw;
    const auto found = raw.is_object() ? raw.find("line_id") : raw.end();
    // A JSON null counts as missing, so it also falls back to the node's id.
    const bool present = raw.is_object() && found != raw.end() && !found->is_null();
    const QString lineId = present ? platform::textForm(*found) : QString();
    // A blank line id names no line: the node stands for it.
    prefill.lineId = platform::isBlank(lineId) ? selectedNode->id : lineId;
  }
  prefill.appVersion = appVersion;
  prefill.deviceId = deviceId;
  return prefill;
}

}  // namespace brisvale
