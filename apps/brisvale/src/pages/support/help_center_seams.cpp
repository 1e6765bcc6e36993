/*
 * Adapts the help-centre client to a set of replaceable functions, one for each request. A call
 * passes through a small lambda into a coroutine that takes the client by shared pointer, awaits
 * the client's own task and returns its result; an exception from the client passes through to
 * whoever awaits.
 */
#include "pages/support/help_center_seams.h"

#include "providers/help_center_providers.h"
#include "services/help_center_api_service.h"

namespace brisvale {

namespace {

// The pointer is taken by value on purpose: the coroutine frame then owns a share of the client
// across the suspension. A reference could dangle once the caller's copy is gone.
QCoro::Task<AnnouncementsPage> announcements(std::shared_ptr<HelpCenterApiService> service) {
  AnnouncementsPage page = co_await service->fetchAnnouncements();
  co_return page;
}

QCoro::Task<SupportTicketsPage> tickets(std::shared_ptr<HelpCenterApiService> service) {
  SupportTicketsPage page = co_await service->fetchMyTickets();
  co_return page;
}

QCoro::Task<SupportTicketDetail> detail(std::shared_ptr<HelpCenterApiService> service, qint64 ticketId) {
  SupportTicketDetail ticket = co_await service->fetchTicketDetail(ticketId);
  co_return ticket;
}

QCoro::Task<SupportTicketReply> reply(std::shared_ptr<HelpCenterApiService> service, QString body, qint64 ticketId) {
  SupportTicketReply stored = co_await service->replyTicket(std::move(body), ticketId);
  co_return stored;
}

QCoro::Task<SupportTicketSummary> create(std::shared_ptr<HelpCenterApiService> service,
                                         CreateSupportTicketRequest request) {
  SupportTicketSummary ticket = co_await service->createTicket(std::move(request));
  co_return ticket;
}

}  // namespace

// The lambdas are not coroutines themselves. They pass copies of their capture on, so a request
// under way survives the destruction of the HelpCenterSeams it was started from.
HelpCenterSeams HelpCenterSeams::of(std::shared_ptr<HelpCenterApiService> service) {
  return {
      .fetchAnnouncements = [service] { return announcements(service); },
      .fetchMyTickets = [service] { return tickets(service); },
      .fetchTicketDetail = [service](qint64 ticketId) { return detail(service, ticketId); },
      .replyTicket = [service](QString body, qint64 ticketId) { return reply(service, std::move(body), ticketId); },
      .createTicket = [service](CreateSupportTicketRequest request) { return create(service, std::move(request)); },
  };
}

// A HelpCenterSeams copied out earlier goes on using the client it was built with.
const platform::Provider<HelpCenterSeams> helpCenterSeamsProvider{
    QStringLiteral("helpCenterSeamsProvider"),
    [](platform::Ref& ref) { return HelpCenterSeams::of(ref.watch(helpCenterApiServiceProvider)); }};

}  // namespace brisvale
