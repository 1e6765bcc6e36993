#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "models/help_center_models.h"
#include "models/submit_ticket_prefill.h"

namespace brisvale {

// The form after a prefill arrived: the category "connect_failed", the title the prefill's
// subject, and the description "最近连接错误：" + the last error when the description is blank
// and there is an error (a description with text is kept).
struct TicketFormFill {
  QString category;
  QString title;
  QString description;
  bool operator==(const TicketFormFill&) const = default;
};
TicketFormFill applyTicketPrefill(const SubmitTicketPrefill& prefill, const QString& description);

// The lines of the context card ("节点：", "线路：", "最近错误：", "版本：" version " · "
// platform); empty (no card) without a prefill or when it has neither a node nor an error.
QStringList ticketContextLines(const std::optional<SubmitTicketPrefill>& prefill);

// The new ticket: the title and description trimmed, the chosen category, the context of the
// prefill (every field as text, empty ones too) and the platform "windows".
CreateSupportTicketRequest newTicketRequest(const SubmitTicketPrefill& prefill, const QString& title,
                                            const QString& category, const QString& description);

}  // namespace brisvale
