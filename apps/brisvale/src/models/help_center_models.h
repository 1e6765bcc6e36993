#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "platform/core/json.h"
#include "platform/core/utc_time.h"

// The answers of the help centre (announcements and support tickets) as plain values with
// fixed defaults. Every fromJson takes any JSON value: an object is read, anything else reads
// as an empty object. A list member that is present but not a list throws
// platform::JsonTypeError; list elements that are not objects read as empty objects.
namespace brisvale {

struct AnnouncementItem {
  QString title;
  QString body;
  QString severity = QStringLiteral("info");  // free text
  bool pinned = false;                        // only the JSON value true

  static AnnouncementItem fromJson(const platform::Json& object);
  bool operator==(const AnnouncementItem&) const = default;
};

// The answer of "/api/announcements" ("total", "limit" and "offset" are not kept).
struct AnnouncementsPage {
  QList<AnnouncementItem> announcements;

  static AnnouncementsPage fromJson(const platform::Json& object);
  bool operator==(const AnnouncementsPage&) const = default;
};

// Categories: "connect_failed", "slow", "webpage_failed", "video_stuck", "disconnect",
// "account", "billing", "other". Statuses: "open", "in_progress", "waiting_user", "resolved",
// "closed". Any other value is passed through.
struct SupportTicketSummary {
  qint64 id = 0;
  QString ticketNo;
  QString subject;
  QString category = QStringLiteral("other");
  QString status = QStringLiteral("open");
  platform::UtcTime updatedAt{};

  // `now` stands in for a missing or unreadable "updated_at".
  static SupportTicketSummary fromJson(const platform::Json& object, platform::UtcTime now);
  bool operator==(const SupportTicketSummary&) const = default;
};

// The answer of "/api/support/tickets".
struct SupportTicketsPage {
  QList<SupportTicketSummary> tickets;

  static SupportTicketsPage fromJson(const platform::Json& object, platform::UtcTime now);
  bool operator==(const SupportTicketsPage&) const = default;
};

struct SupportTicketReply {
  QString authorRole = QStringLiteral("user");
  QString body;

  static SupportTicketReply fromJson(const platform::Json& object);
  bool operator==(const SupportTicketReply&) const = default;
};

// The answer of "/api/support/tickets/<id>": the ticket's fields from its "ticket" member, the
// replies from the top-level "replies" in the server's order.
struct SupportTicketDetail {
  QString ticketNo;
  QString subject;
  QString category = QStringLiteral("other");
  QString status = QStringLiteral("open");
  std::optional<QString> lastConnectError;
  QList<SupportTicketReply> replies;

  // True unless the status is exactly "closed".
  bool userCanReply() const { return status != QStringLiteral("closed"); }

  static SupportTicketDetail fromJson(const platform::Json& answer);
  bool operator==(const SupportTicketDetail&) const = default;
};

// The body of a new ticket.
struct CreateSupportTicketRequest {
  QString subject;
  QString category;
  QString body;
  std::optional<QString> appVersion;
  QString platform;
  QString deviceId;
  std::optional<QString> nodeId;
  std::optional<QString> lineId;
  std::optional<QString> lastConnectError;

  // Always all nine keys in this order, a missing value as null: "subject", "category",
  // "body", "app_version", "platform", "device_id", "node_id", "line_id",
  // "last_connect_error".
  platform::Json toJson() const;
  bool operator==(const CreateSupportTicketRequest&) const = default;
};

}  // namespace brisvale
