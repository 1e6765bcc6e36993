#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "models/help_center_models.h"
#include "platform/state/provider.h"

namespace brisvale {

class HelpCenterApiService;

// The help-centre requests the support screens make, as replaceable calls (tests hold the
// answers open or point them at the backend simulator). Each call keeps its client alive until
// it ends; failures are HelpCenterApiException or any other error, as the client throws them.
struct HelpCenterSeams {
  std::function<QCoro::Task<AnnouncementsPage>()> fetchAnnouncements;
  std::function<QCoro::Task<SupportTicketsPage>()> fetchMyTickets;
  std::function<QCoro::Task<SupportTicketDetail>(qint64 ticketId)> fetchTicketDetail;
  std::function<QCoro::Task<SupportTicketReply>(QString body, qint64 ticketId)> replyTicket;
  std::function<QCoro::Task<SupportTicketSummary>(CreateSupportTicketRequest request)> createTicket;

  // The calls of one client.
  static HelpCenterSeams of(std::shared_ptr<HelpCenterApiService> service);
};

// The calls of helpCenterApiServiceProvider's client.
extern const platform::Provider<HelpCenterSeams> helpCenterSeamsProvider;

}  // namespace brisvale
