/*
 * Gathers the context of a new ticket from three providers and the package information, then
 * combines them into one prefill. Only the package read can suspend, and its failure is logged and
 * costs no more than the version text.
 */
#include "pages/support/submit_ticket_prefill.h"

#include <QLoggingCategory>

#include "controllers/vpn_connection_controller.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "providers/selected_node_provider.h"

Q_LOGGING_CATEGORY(lcTicketPrefill, "brisvale.pages.support.ticket_prefill", QtWarningMsg)

namespace brisvale {

QCoro::Task<SubmitTicketPrefill> buildSubmitTicketPrefill(platform::ProviderContainer& container,
                                                          PackageInfoSource& package) {
  // Everything of the container is read before the wait.
  const std::optional<QString> lastError = container.read(vpnConnectionControllerProvider).lastError;
  const std::optional<NodeInfo> node = container.read(selectedNodeProvider);
  const QString deviceId = container.read(currentDeviceIdProvider);
  // attempt() hands a failure back as a value instead of throwing, so the coroutine goes on and
  // `version` stays empty.
  const platform::Attempt<PackageInfo> info = co_await platform::attempt(package.read());
  QString version;
  if (info.value) {
    version = info.value->version;
  } else {
    // Two handlers are needed because a thrown object that is not a std::exception has no what()
    // to log.
    platform::handleError(
        info.error,
        [](const std::exception& error) {
          qCWarning(lcTicketPrefill) << "the package version could not be read:" << error.what();
        },
        [] { qCWarning(lcTicketPrefill) << "the package version could not be read"; });
  }

  SubmitTicketPrefill prefill = SubmitTicketPrefill::from(lastError, node, version, deviceId);
  co_return prefill;
}

}  // namespace brisvale
