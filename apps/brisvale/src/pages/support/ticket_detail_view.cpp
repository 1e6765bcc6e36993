/*
 * Turns a loaded support ticket into the strings and flags its detail screen shows, with labels
 * and prefixes already applied.
 */
#include "pages/support/ticket_detail_view.h"

#include "pages/support/help_center_labels.h"

namespace brisvale {

TicketDetailView ticketDetailView(const SupportTicketDetail& ticket) {
  TicketDetailView view;
  view.subject = ticket.subject;
  view.ticketNo = ticket.ticketNo;
  view.status = ticket.status;
  view.category = ticketCategoryLabel(ticket.category);
  // An error that is present but empty counts as absent, so lastErrorLine stays nullopt and no
  // bare prefix is shown.
  if (ticket.lastConnectError && !ticket.lastConnectError->isEmpty()) {
    view.lastErrorLine = QStringLiteral("最近错误：") + *ticket.lastConnectError;
  }
  for (const SupportTicketReply& reply : ticket.replies) {
    const bool official = reply.authorRole == u"admin";
    view.replies.append({official ? QStringLiteral("官方客服") : QStringLiteral("我"), reply.body, official});
  }
  view.canReply = ticket.userCanReply();
  return view;
}

}  // namespace brisvale
