/*
 * Reads announcements and support tickets from JSON and writes the body of a new ticket. The page
 * readers walk their list and hand each element to the item's own fromJson, which fills absent
 * texts with defaults. No clock is read here: the caller's time is passed down through the page to
 * each ticket.
 */
#include "models/help_center_models.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;

AnnouncementItem AnnouncementItem::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  AnnouncementItem item;
  item.title = platform::readTextOr(map, "title", {});
  item.body = platform::readTextOr(map, "body", {});
  // This fallback repeats the member's initialiser in the header, as do those for category, status
  // and author role. Change both together, or an item read from an empty object would no longer
  // equal a default-constructed one.
  item.severity = platform::readTextOr(map, "severity", QStringLiteral("info"));
  item.pinned = platform::readFlag(map, "pinned");
  return item;
}

AnnouncementsPage AnnouncementsPage::fromJson(const Json& object) {
  AnnouncementsPage page;
  // An element that is no object still adds an item, with empty title and body and severity
  // "info", so the page keeps the length of the list.
  for (const Json* item : platform::readObjectItems(platform::objectOrEmpty(object), "announcements")) {
    page.announcements.append(AnnouncementItem::fromJson(*item));
  }
  return page;
}

SupportTicketSummary SupportTicketSummary::fromJson(const Json& object, platform::UtcTime now) {
  const Json& map = platform::objectOrEmpty(object);
  SupportTicketSummary ticket;
  ticket.id = platform::readInt(map, "id").value_or(0);
  ticket.ticketNo = platform::readTextOr(map, "ticket_no", {});
  ticket.subject = platform::readTextOr(map, "subject", {});
  ticket.category = platform::readTextOr(map, "category", QStringLiteral("other"));
  ticket.status = platform::readTextOr(map, "status", QStringLiteral("open"));
  ticket.updatedAt = platform::readTime(map, "updated_at").value_or(now);
  return ticket;
}

SupportTicketsPage SupportTicketsPage::fromJson(const Json& object, platform::UtcTime now) {
  SupportTicketsPage page;
  for (const Json* item : platform::readObjectItems(platform::objectOrEmpty(object), "tickets")) {
    // Every ticket gets the same time, so undated tickets of one page carry equal updatedAt
    // values.
    page.tickets.append(SupportTicketSummary::fromJson(*item, now));
  }
  return page;
}

SupportTicketReply SupportTicketReply::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  SupportTicketReply reply;
  reply.authorRole = platform::readTextOr(map, "author_role", QStringLiteral("user"));
  reply.body = platform::readTextOr(map, "body", {});
  return reply;
}

SupportTicketDetail SupportTicketDetail::fromJson(const Json& answer) {
  const Json& map = platform::objectOrEmpty(answer);
  const Json& ticket = platform::readObject(map, "ticket");
  SupportTicketDetail detail;
  detail.ticketNo = platform::readTextOr(ticket, "ticket_no", {});
  detail.subject = platform::readTextOr(ticket, "subject", {});
  detail.category = platform::readTextOr(ticket, "category", QStringLiteral("other"));
  detail.status = platform::readTextOr(ticket, "status", QStringLiteral("open"));
  // No fallback here: without this text the optional stays empty, while the fields above become
  // plain strings.
  detail.lastConnectError = platform::readText(ticket, "last_connect_error");
  for (const Json* reply : platform::readObjectItems(map, "replies"))
    detail.replies.append(SupportTicketReply::fromJson(*reply));
  return detail;
}

Json CreateSupportTicketRequest::toJson() const {
  Json body = Json::object();
  body["subject"] = platform::jsonText(subject);
  body["category"] = platform::jsonText(category);
  // The local JSON object hides the member of the same name, so this-> is needed to reach the
  // ticket's text.
  body["body"] = platform::jsonText(this->body);
  body["app_version"] = platform::jsonText(appVersion);
  // The argument is the member; before "::" the same name still means the namespace, because that
  // lookup ignores data members.
  body["platform"] = platform::jsonText(platform);
  body["device_id"] = platform::jsonText(deviceId);
  body["node_id"] = platform::jsonText(nodeId);
  body["line_id"] = platform::jsonText(lineId);
  body["last_connect_error"] = platform::jsonText(lastConnectError);
  return body;
}

}  // namespace brisvale
