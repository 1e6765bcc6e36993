/*
 * Defines the providers through which the diagnostics screens reach the connection state, the
 * selection, the log service, the runtime check, the stored profile and the device identity. Some
 * deliver values that follow another provider; others deliver a function or an object that does
 * its work only when called. An unreadable profile ends here as a logged warning and an empty
 * result.
 */
#include "pages/diagnostics/diagnostics_sources.h"

#include <QLoggingCategory>

#include <exception>

#include "controllers/vpn_connection_controller.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "providers/selected_node_provider.h"
#include "reporting/diagnostic_log_service.h"
#include "services/cache/device_identity_service.h"
#include "services/cache/preference_store_source.h"
#include "services/recent_profile_cache.h"

Q_LOGGING_CATEGORY(lcDiagnosticsSources, "brisvale.pages.diagnostics", QtWarningMsg)

namespace brisvale {

namespace {

// Holds no state and forwards to the log service, looking up its instance on each call.
class LogServiceReportSource final : public DiagnosticReportSource {
 public:
  QCoro::Task<QString> buildText(std::optional<QString> currentNodeId, std::optional<QString> targetNodeId,
                                 VpnUiState state) override {
    return DiagnosticLogService::instance().buildText(std::move(currentNodeId), std::move(targetNodeId),
                                                      std::move(state));
  }
  QCoro::Task<void> shareText(QString text) override {
    return DiagnosticLogService::instance().shareText(std::move(text));
  }
};

// The cache is a local of this coroutine, so it stays alive until loadRaw completes. Returning the
// task of loadRaw directly would destroy the cache while the task could still be using it.
QCoro::Task<std::optional<platform::Json>> loadRecentProfile(PreferenceStoreSource* source) {
  RecentProfileCache cache(*source);
  std::optional<platform::Json> profile = co_await cache.loadRaw();
  co_return profile;
}

// The store source is borrowed for the process (or the test) and outlives the read.
QCoro::Task<std::optional<platform::Json>> readRecentProfile(PreferenceStoreSource* source) {
  // A store that cannot be opened reads as no profile.
  platform::Attempt<std::optional<platform::Json>> read = co_await platform::attempt(loadRecentProfile(source));
  // The failure is logged here because the caller receives the same empty result as for a store
  // without a profile.
  if (read.error) {
    platform::handleError(read.error, [](const std::exception& error) {
      qCWarning(lcDiagnosticsSources) << "recent profile unreadable:" << error.what();
    });
  }
  std::optional<platform::Json> profile = read.value ? std::move(*read.value) : std::nullopt;
  co_return profile;
}

}  // namespace

const platform::Provider<VpnUiState> diagnosticsConnectionStateProvider{
    QStringLiteral("diagnosticsConnectionStateProvider"),
    [](platform::Ref& ref) { return ref.watch(vpnConnectionControllerProvider); }};

const platform::Provider<std::optional<NodeInfo>> diagnosticsSelectedNodeProvider{
    QStringLiteral("diagnosticsSelectedNodeProvider"),
    [](platform::Ref& ref) { return ref.watch(selectedNodeProvider); }};

const platform::Provider<DiagnosticReportSource*> diagnosticReportSourceProvider{
    QStringLiteral("diagnosticReportSourceProvider"), [](platform::Ref&) -> DiagnosticReportSource* {
      // A function-local static is created on the first read and lives until the process ends, so
      // the pointer stays valid for a copy or share that outlasts its page.
      static LogServiceReportSource source;
      return &source;
    }};

const platform::Provider<WindowsRuntimeCheckRunner> windowsRuntimeCheckRunnerProvider{
    QStringLiteral("windowsRuntimeCheckRunnerProvider"), [](platform::Ref&) -> WindowsRuntimeCheckRunner {
      // Reading the provider starts no check; each call of the returned function starts one.
      return [] { return WindowsRuntimeCheckService::instance().runNonDestructiveCheck(); };
    }};

const platform::Provider<CachedProfileReader> cachedProfileReaderProvider{
    QStringLiteral("cachedProfileReaderProvider"), [](platform::Ref& ref) -> CachedProfileReader {
      // Watching the source means that a changed store source yields a new reader. A reader
      // already handed out keeps the pointer it captured.
      PreferenceStoreSource* source = ref.watch(preferenceStoreSourceProvider);
      return [source] { return readRecentProfile(source); };
    }};

const platform::Provider<DeviceFacts> diagnosticsDeviceFactsProvider{
    QStringLiteral("diagnosticsDeviceFactsProvider"), [](platform::Ref& ref) {
      const DeviceIdentityService* identity = ref.watch(deviceIdentityServiceProvider);
      DeviceFacts facts;
      // The identity is asked for its values only once it is initialised. Until then both facts
      // stay empty, and the technical text shows "-" for them.
      if (identity != nullptr && identity->isInitialized()) {
        facts.deviceId = identity->deviceId();
        facts.deviceName = identity->displayName();
      }
      return facts;
    }};

}  // namespace brisvale
