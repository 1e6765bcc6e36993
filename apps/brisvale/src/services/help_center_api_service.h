#pragma once

#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/help_center_models.h"
#include "platform/async/scheduler.h"
#include "platform/http/http_client.h"
#include "services/backend_client_options.h"
#include "services/backend_request.h"
#include "services/cache/auth_token_store.h"
#include "services/help_center_api_exception.h"

namespace brisvale {

// The HTTP client of the support backend: announcements, the user's tickets, a ticket with its
// replies, a reply and a new ticket. Only the first page (offset 0, at most 20) is asked for.
//
// Failures: an HTTP failure becomes HelpCenterApiException (_mapTransportError); a missing
// credential fails the four ticket calls with HelpCenterApiException::missingCredential()
// before anything is sent; an answer body that is present but not a JSON object, or a list
// member that is not a list, fails with platform::JsonTypeError. A 401 is only reported: this
// client never ends the session. Nothing is retried.
class HelpCenterApiService final {
 public:
  // `scheduler` gives the time of parsing (a ticket's default update time).
  explicit HelpCenterApiService(AuthTokenStore& tokens = AuthTokenStore::instance(),
                                platform::HttpClientOptions options = appBackendClientOptions(),
                                platform::Scheduler& scheduler = platform::Scheduler::instance());
  ~HelpCenterApiService();
  HelpCenterApiService(const HelpCenterApiService&) = delete;
  HelpCenterApiService& operator=(const HelpCenterApiService&) = delete;

  AuthTokenStore& tokenStore() const { return sender_.tokens(); }

  // GET "/api/announcements?limit=20&offset=0", without a credential.
  QCoro::Task<AnnouncementsPage> fetchAnnouncements();
  // GET "/api/support/tickets?limit=20&offset=0".
  QCoro::Task<SupportTicketsPage> fetchMyTickets();
  // GET "/api/support/tickets/<id>".
  QCoro::Task<SupportTicketDetail> fetchTicketDetail(qint64 ticketId);
  // POST "/api/support/tickets/<id>/replies" {"body": text}; the answer's "reply".
  QCoro::Task<SupportTicketReply> replyTicket(QString body, qint64 ticketId);
  // POST "/api/support/tickets" with the request's JSON; the answer's "ticket".
  QCoro::Task<SupportTicketSummary> createTicket(CreateSupportTicketRequest request);

 private:
  static HelpCenterApiException _mapTransportError(const platform::TransportError& failure);

  platform::Scheduler& scheduler_;
  // An empty credential counts as none.
  backend_request::Sender<HelpCenterApiException> sender_;
};

}  // namespace brisvale
