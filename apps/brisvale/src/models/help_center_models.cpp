#include "models/help_center_models.h"

#include "models/account_json.h"
#include "platform/core/text.h"

namespace brisvale {

namespace aj = account_json;
using platform::Json;

AnnouncementItem AnnouncementItem::fromJson(const Json& object) {
  const Json& map = aj::asMap(object);
  AnnouncementItem item;
  item.title = aj::textOr(map, "title", {});
  item.body = aj::textOr(map, "body", {});
  item.severity = aj::textOr(map, "severity", QStringLiteral("info"));
  item.pinned = aj::flag(map, "pinned");
  return item;
}

AnnouncementsPage AnnouncementsPage::fromJson(const Json& object) {
  AnnouncementsPage page;
  for (const Json* item : aj::objectItems(aj::asMap(object), "announcements")) {
    page.announcements.append(AnnouncementItem::fromJson(*item));
  }
  return page;
}

SupportTicketSummary SupportTicketSummary::fromJson(const Json& object, platform::UtcTime now) {
  const Json& map = aj::asMap(object);
  SupportTicketSummary ticket;
  ticket.id = aj::lenientInt(map, "id").value_or(0);
  ticket.ticketNo = aj::textOr(map, "ticket_no", {});
  ticket.subject = aj::textOr(map, "subject", {});
  ticket.category = aj::textOr(map, "category", QStringLiteral("other"));
  ticket.status = aj::textOr(map, "status", QStringLiteral("open"));
  ticket.updatedAt = aj::time(map, "updated_at").value_or(now);
  return ticket;
}

SupportTicketsPage SupportTicketsPage::fromJson(const Json& object, platform::UtcTime now) {
  SupportTicketsPage page;
  for (const Json* item : aj::objectItems(aj::asMap(object), "tickets")) {
    page.tickets.append(SupportTicketSummary::fromJson(*item, now));
  }
  return page;
}

SupportTicketReply SupportTicketReply::fromJson(const Json& object) {
  const Json& map = aj::asMap(object);
  SupportTicketReply reply;
  reply.authorRole = aj::textOr(map, "author_role", QStringLiteral("user"));
  reply.body = aj::textOr(map, "body", {});
  return reply;
}

SupportTicketDetail SupportTicketDetail::fromJson(const Json& answer) {
  const Json& map = aj::asMap(answer);
  const Json& ticket = aj::objectAt(map, "ticket");
  SupportTicketDetail detail;
  detail.ticketNo = aj::textOr(ticket, "ticket_no", {});
  detail.subject = aj::textOr(ticket, "subject", {});
  detail.category = aj::textOr(ticket, "category", QStringLiteral("other"));
  detail.status = aj::textOr(ticket, "status", QStringLiteral("open"));
  detail.lastConnectError = aj::text(ticket, "last_connect_error");
  for (const Json* reply : aj::objectItems(map, "replies")) detail.replies.append(SupportTicketReply::fromJson(*reply));
  return detail;
}

Json CreateSupportTicketRequest::toJson() const {
  Json body = Json::object();
  body["subject"] = platform::jsonText(subject);
  body["category"] = platform::jsonText(category);
  body["body"] = platform::jsonText(this->body);
  body["app_version"] = platform::jsonText(appVersion);
  body["platform"] = platform::jsonText(platform);
  body["device_id"] = platform::jsonText(deviceId);
  body["node_id"] = platform::jsonText(nodeId);
  body["line_id"] = platform::jsonText(lineId);
  body["last_connect_error"] = platform::jsonText(lastConnectError);
  return body;
}

}  // namespace brisvale
