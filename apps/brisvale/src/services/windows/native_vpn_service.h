#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "models/vpn_profile.h"
#include "platform/core/json.h"
#include "services/windows/tunnel_stage.h"
#include "services/windows/vpn_platform_backend.h"

namespace brisvale {

// The one façade through which the client reaches the tunnel. The backend is made on first
// use and kept; errors of the backend reach the caller unchanged. GUI thread only; no lock
// (the connection controller serialises its own calls).
class NativeVpnService final {
 public:
  using BackendFactory = std::function<std::unique_ptr<VpnPlatformBackend>()>;

  // factory: makes the backend on first use (by default a WindowsVpnIpcBackend over the
  // plug-in platform's instance).
  explicit NativeVpnService(BackendFactory factory = defaultBackendFactory(),
                            DiagnosticRingLog& ringLog = DiagnosticRingLog::instance(),
                            DiagnosticEvents& events = DiagnosticEvents::instance());
  NativeVpnService(const NativeVpnService&) = delete;
  NativeVpnService& operator=(const NativeVpnService&) = delete;
  ~NativeVpnService();

  static NativeVpnService& instance();
  static BackendFactory defaultBackendFactory();

  // The backend's initialisation (readiness and session), once it has succeeded.
  QCoro::Task<void> ensureInitialized();
  // Counts the call, initialises, starts; a success writes the "startVpn" ring line and the
  // start record. A failure is traced and rethrown as it came.
  QCoro::Task<void> startWithProfile(VpnProfile profile);
  // Counts the call, writes the "stopVpn" line and the stop record, then the backend's stop.
  // Never initialises.
  QCoro::Task<void> stop(QString reason, bool force = false);
  QCoro::Task<std::optional<platform::Json>> queryStatus();
  QCoro::Task<void> refreshStageFromNative();
  QCoro::Task<TunnelStage> currentStage();
  // Connect with Qt::QueuedConnection (see TunnelStageStream).
  TunnelStageStream& stageStream();

  // The answers of other platforms' questions: fixed on this one.
  QCoro::Task<QString> queryNotificationPermission();
  QCoro::Task<platform::Json> queryVpnPermissionBlocker();
  QCoro::Task<void> openSystemVpnSettings();

  // Process-wide counters for the diagnostic report; never reset.
  qint64 startWithProfileInvocations() const { return startWithProfileInvocations_; }
  qint64 stopVpnInvocations() const { return stopVpnInvocations_; }
  bool isInitialized() const { return initialized_; }

 private:
  VpnPlatformBackend& backend();

  BackendFactory factory_;
  DiagnosticRingLog& ringLog_;
  DiagnosticEvents& events_;
  std::unique_ptr<VpnPlatformBackend> backend_;
  bool initialized_ = false;
  qint64 startWithProfileInvocations_ = 0;
  qint64 stopVpnInvocations_ = 0;
};

}  // namespace brisvale
