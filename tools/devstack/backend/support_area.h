#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "platform/core/json.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {

// The support endpoints of the simulated backend:
//   GET  /api/announcements?limit&offset            "announcements"   (no credential)
//   GET  /api/support/tickets?limit&offset          "support_tickets"
//   POST /api/support/tickets                       "support_ticket_create"
//   GET  /api/support/tickets/<id>                  "support_ticket_detail"
//   POST /api/support/tickets/<id>/replies          "support_ticket_reply"
//   GET  /api/app/update-check                      "update_check"    (no credential)
// The ticket endpoints need a bearer credential the simulator accepts (BackendState): without
// one 401 "err_auth_required", with another 401 "err_invalid_token". All signed-in users share
// one ticket desk; an unknown ticket id has no route. Error answers carry "error" (a readable
// text) and "code":
//   409 "err_ticket_closed"               a reply to a closed ticket
//   400 "err_help_center_url_forbidden"   a subject or body with a link
//   400 "err_help_center_html_forbidden"  a subject or body with markup
//   400 "err_invalid_request"             a blank subject or body
//   429 "err_support_ticket_rate_limited" a new ticket within the cool-down, with "retry_after"
// The update check decides by the release headers: an unsupported "X-App-Channel" gives
// "unsupported_channel", a build below the minimum "force_update", a test build past its expiry
// "expired", a build below the latest "update_available", else "up_to_date". Any endpoint fails
// on demand through BackendSimulator::failNext / setFault with the names above (503:
// serverError(503); malformed: malformedJson()).
class SupportArea final : public BackendArea {
 public:
  static constexpr const char* kAnnouncements = "announcements";
  static constexpr const char* kTickets = "support_tickets";
  static constexpr const char* kTicketCreate = "support_ticket_create";
  static constexpr const char* kTicketDetail = "support_ticket_detail";
  static constexpr const char* kTicketReply = "support_ticket_reply";
  static constexpr const char* kUpdateCheck = "update_check";
  // Seconds between two new tickets.
  static constexpr int kTicketCooldownSeconds = 30;

  struct Reply {
    qint64 id = 0;
    QString authorRole;  // "user", or "admin" for the support staff
    QString body;
    QDateTime createdAt;
  };

  struct Ticket {
    qint64 id = 0;
    QString ticketNo;
    QString subject;
    QString category;
    QString status = QStringLiteral("open");
    QString body;
    platform::Json context = platform::Json::object();  // app_version, platform, device ids, ...
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<Reply> replies;
  };

  // What the update check answers, compared with the request's "X-App-Build".
  struct Release {
    QString latestVersion = QStringLiteral("windows-poc-full-20260626");
    qint64 latestBuild = 2026062601;
    qint64 minBuild = 0;
    QString releaseNotes = QStringLiteral("稳定性改进。");
    QString updateUrl = QStringLiteral("https://downloads.tarnwick.example/windows/latest");
    // A test build expires at this time (absent: never).
    std::optional<QDateTime> expiresAt;
    QSet<QString> channels{QStringLiteral("windows_full_tunnel_internal")};
  };

  // Two announcements (one pinned) and one answered ticket.
  SupportArea();

  void install(BackendRoutes& routes, BackendState& state) override;

  // Announcements as the answer lists them: JSON objects.
  void setAnnouncements(QList<platform::Json> announcements) { announcements_ = std::move(announcements); }
  Ticket* ticket(qint64 id);
  QList<Ticket>& tickets() { return tickets_; }
  // An agent's reply; a status given replaces the ticket's.
  void addAgentReply(qint64 ticketId, const QString& body, const std::optional<QString>& status = std::nullopt);
  // Forgets the time of the last new ticket (the cool-down restarts).
  void resetTicketCooldown() { lastCreateAt_.reset(); }
  // The last body a new ticket was created from, as received.
  const std::optional<platform::Json>& lastCreateBody() const { return lastCreateBody_; }

  Release& release() { return release_; }
  // A newer build than any the client has.
  void scriptNewerVersion(const QString& version, qint64 build);
  // The client's build expired at `at`.
  void scriptExpired(const QDateTime& at);
  // Replaces the whole update-check answer (odd forms); absent: decided from the headers.
  void setUpdateCheckBody(std::optional<platform::Json> body) { updateCheckBody_ = std::move(body); }

 private:
  using Handler = BackendRoutes::Handler;

  TestResponse listAnnouncements(const RecordedRequest& request) const;
  TestResponse listTickets(const RecordedRequest& request) const;
  TestResponse createTicket(const RecordedRequest& request);
  TestResponse ticketDetail(qint64 id) const;
  TestResponse reply(qint64 id, const RecordedRequest& request);
  TestResponse updateCheck(const RecordedRequest& request) const;
  // Wraps a handler of a ticket endpoint: answers 401 without an accepted credential.
  Handler authorized(Handler handler) const;
  // Adds the detail and reply routes of a ticket.
  void addTicketRoutes(qint64 id);

  BackendRoutes* routes_ = nullptr;
  BackendState* state_ = nullptr;
  QList<platform::Json> announcements_;
  QList<Ticket> tickets_;
  qint64 nextTicketId_ = 101;
  qint64 nextReplyId_ = 9001;
  std::optional<QDateTime> lastCreateAt_;
  std::optional<platform::Json> lastCreateBody_;
  Release release_;
  std::optional<platform::Json> updateCheckBody_;
};

}  // namespace devstack
