/*
 * Sends the help-centre requests and turns the answers into models. Announcements go out through
 * send, the ticket calls through sendAuthorized, which applies the credential rules set in the
 * constructor. Each method awaits a JSON body and parses it; replyTicket and createTicket first
 * step into a named member of the answer. Transport failures are converted by _mapTransportError,
 * while exceptions from parsing pass to the caller as they are.
 */
#include "services/help_center_api_service.h"

#include <utility>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "services/backend_request.h"
#include "services/membership_api_service.h"

namespace brisvale {

using platform::HttpRequest;
using platform::Json;

namespace {

const platform::HttpQuery kFirstPage{{QStringLiteral("limit"), QStringLiteral("20")},
                                     {QStringLiteral("offset"), QStringLiteral("0")}};

// For id 7 this gives "/api/support/tickets/7", to which replyTicket adds "/replies". The id is
// not range-checked.
QString ticketPath(qint64 ticketId) { return QStringLiteral("/api/support/tickets/") + QString::number(ticketId); }

}  // namespace

HelpCenterApiService::HelpCenterApiService(AuthTokenStore& tokens, platform::HttpClientOptions options,
                                           platform::Scheduler& scheduler)
    : scheduler_(scheduler),
      sender_(tokens, std::move(options),
              {.mapFailure = &_mapTransportError,
               .missingCredential = &HelpCenterApiException::missingCredential,
               .emptyCredentialIsMissing = true}) {}

HelpCenterApiService::~HelpCenterApiService() = default;

QCoro::Task<AnnouncementsPage> HelpCenterApiService::fetchAnnouncements() {
  const Json body = co_await sender_.send(HttpRequest::get(QStringLiteral("/api/announcements")).withQuery(kFirstPage));
  co_return AnnouncementsPage::fromJson(body);
}

QCoro::Task<SupportTicketsPage> HelpCenterApiService::fetchMyTickets() {
  // Bound before the wait so that the code after it does not go through this object. The clock
  // itself is read only after the answer has arrived, so the time passed to the parser is that of
  // parsing and not of sending.
  platform::Scheduler& scheduler = scheduler_;
  const Json body =
      co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/support/tickets")).withQuery(kFirstPage));
  co_return SupportTicketsPage::fromJson(body, scheduler.now());
}

QCoro::Task<SupportTicketDetail> HelpCenterApiService::fetchTicketDetail(qint64 ticketId) {
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(ticketPath(ticketId)));
  co_return SupportTicketDetail::fromJson(body);
}

QCoro::Task<SupportTicketReply> HelpCenterApiService::replyTicket(QString body, qint64 ticketId) {
  // The text is sent as given, neither trimmed nor checked for being empty.
  const Json payload{{"body", platform::toUtf8(body)}};
  const Json answer = co_await sender_.sendAuthorized(
      HttpRequest::post(ticketPath(ticketId) + QStringLiteral("/replies")).withJson(payload));
  co_return SupportTicketReply::fromJson(platform::readObject(answer, "reply"));
}

QCoro::Task<SupportTicketSummary> HelpCenterApiService::createTicket(CreateSupportTicketRequest request) {
  platform::Scheduler& scheduler = scheduler_;
  // The payload is complete before the request is sent, so the wait does not depend on the request
  // object.
  const Json payload = request.toJson();
  const Json answer =
      co_await sender_.sendAuthorized(HttpRequest::post(QStringLiteral("/api/support/tickets")).withJson(payload));
  co_return SupportTicketSummary::fromJson(platform::readObject(answer, "ticket"), scheduler.now());
}

// The server's code and retry time are kept only together with a non-empty error text. With the
// text "slow down" and a retry time of 30, a 429 yields all of them; with an empty text it yields
// the transport's message and the status 429 alone.
HelpCenterApiException HelpCenterApiService::_mapTransportError(const platform::TransportError& failure) {
  const std::optional<int> status = failure.statusCode();
  if (const std::optional<backend_request::ErrorBody> body = backend_request::ErrorBody::of(failure)) {
    if (body->error && !body->error->isEmpty()) {
      return HelpCenterApiException(*body->error, body->code, status, body->retryAfter);
    }
  }
  // a body without an error text gives neither its code nor its retry time
  const QString message = failure.message().isEmpty() ? QStringLiteral("网络请求失败") : failure.message();
  return HelpCenterApiException(message, std::nullopt, status);
}

}  // namespace brisvale
