/*
 * Builds the texts of one ticket card from its summary: subject, number and status pass through
 * unchanged, while category and update time are joined into one text.
 */
#include "pages/support/my_tickets_view.h"

#include <QDateTime>

#include "pages/support/help_center_labels.h"

namespace brisvale {

QString formatTicketTime(platform::UtcTime time) {
  const QDateTime local = platform::toLocalDateTime(time);
  // The year is left out, so the same day and time of two years read alike.
  return QStringLiteral("%1/%2 %3:%4")
      .arg(local.date().month())
      .arg(local.date().day())
      .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
      .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

TicketCardView ticketCardView(const SupportTicketSummary& ticket) {
  return {ticket.subject, ticket.ticketNo,
          ticketCategoryLabel(ticket.category) + QStringLiteral(" · ") + formatTicketTime(ticket.updatedAt),
          ticket.status};
}

}  // namespace brisvale
