/*
 * Holds the form's rules as plain functions without widgets: what a prefill puts into the fields,
 * which context the user sees, and what is sent.
 */
#include "pages/support/submit_ticket_view.h"

namespace brisvale {

TicketFormFill applyTicketPrefill(const SubmitTicketPrefill& prefill, const QString& description) {
  TicketFormFill fill{QStringLiteral("connect_failed"), prefill.subject, description};
  // Trimming serves the test only. A description of spaces is replaced when there is an error, but
  // comes back unchanged when there is none.
  if (description.trimmed().isEmpty() && !prefill.lastConnectError.isEmpty()) {
    fill.description = QStringLiteral("最近连接错误：") + prefill.lastConnectError;
  }
  return fill;
}

QStringList ticketContextLines(const std::optional<SubmitTicketPrefill>& prefill) {
  // A line alone does not bring up the card: with only lineId set the result is empty.
  if (!prefill || (prefill->nodeId.isEmpty() && prefill->lastConnectError.isEmpty())) return {};
  QStringList lines;
  if (!prefill->nodeId.isEmpty()) lines.append(QStringLiteral("节点：") + prefill->nodeId);
  if (!prefill->lineId.isEmpty()) lines.append(QStringLiteral("线路：") + prefill->lineId);
  if (!prefill->lastConnectError.isEmpty()) lines.append(QStringLiteral("最近错误：") + prefill->lastConnectError);
  // Once there is a card, this line is always added, even with an empty version.
  lines.append(QStringLiteral("版本：%1 · %2").arg(prefill->appVersion, prefill->platform));
  return lines;
}

CreateSupportTicketRequest newTicketRequest(const SubmitTicketPrefill& prefill, const QString& title,
                                            const QString& category, const QString& description) {
  CreateSupportTicketRequest request;
  request.subject = title.trimmed();
  request.category = category;
  request.body = description.trimmed();
  request.appVersion = prefill.appVersion;
  // Set here and not taken from prefill.platform, which is used for the context line.
  request.platform = QStringLiteral("windows");
  request.deviceId = prefill.deviceId;
  request.nodeId = prefill.nodeId;
  request.lineId = prefill.lineId;
  request.lastConnectError = prefill.lastConnectError;
  return request;
}

}  // namespace brisvale
