#pragma once

#include <QString>

#include "models/help_center_models.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// A ticket's update time in local time as month "/" day " " hour ":" minute ("3/3 09:05"):
// month and day without leading zeros, hour (0-23) and minute with two digits.
QString formatTicketTime(platform::UtcTime time);

// The texts of a ticket card of the list.
struct TicketCardView {
  QString subject;
  QString ticketNo;
  QString meta;  // category label " · " update time
  QString status;
  bool operator==(const TicketCardView&) const = default;
};
TicketCardView ticketCardView(const SupportTicketSummary& ticket);

}  // namespace brisvale
