#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/help_center_models.h"

namespace brisvale {

// One reply of the conversation: "官方客服" for the author role exactly "admin" (its card has
// the accent border), else "我".
struct TicketReplyView {
  QString author;
  QString body;
  bool official = false;
  bool operator==(const TicketReplyView&) const = default;
};

// What the ticket detail shows of a ticket.
struct TicketDetailView {
  QString subject;
  QString ticketNo;
  QString status;
  QString category;                      // ticketCategoryLabel
  std::optional<QString> lastErrorLine;  // "最近错误：" + the error, when it is not empty
  QList<TicketReplyView> replies;
  bool canReply = true;  // else the closing note stands in place of the reply box
  bool operator==(const TicketDetailView&) const = default;
};
TicketDetailView ticketDetailView(const SupportTicketDetail& ticket);

}  // namespace brisvale
