#pragma once

#include <qcoro/qcorotask.h>

#include "config/package_info.h"
#include "models/submit_ticket_prefill.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The prefill of a new ticket from the running application: the connection state's last error
// and the selected node, read once (not watched), this installation's device identifier, and
// the package's own version (empty when it cannot be read). Never fails.
QCoro::Task<SubmitTicketPrefill> buildSubmitTicketPrefill(platform::ProviderContainer& container,
                                                          PackageInfoSource& package = packageInfoSource());

}  // namespace brisvale
