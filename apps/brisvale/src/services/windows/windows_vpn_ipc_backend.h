#pragma once

#include <QString>

#include <optional>

#include "services/windows/vpn_platform_backend.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_vpn_parent_service.h"
#include "tarnwick_windows_vpn/src/tarnwick_windows_vpn_platform.h"

namespace brisvale {

// The Windows backend: reaches the tunnel service only through the plug-in's "ipc" channel.
// Before every status query and connect it makes sure the service runs and answers; once it
// registers a random session nonce; it publishes each reply's stage and raises
// WindowsVpnIpcFailure when the service cannot be reached (after a refused connect it registers
// a fresh nonce, see startWithProfile). GUI thread only; no lock (two
// overlapping first calls both check and both register; the nonce made last is kept).
class WindowsVpnIpcBackend final : public VpnPlatformBackend {
 public:
  // All three must outlive the backend.
  explicit WindowsVpnIpcBackend(tarnwick_windows_vpn::TarnwickWindowsVpnPlatform& platform =
                                    tarnwick_windows_vpn::TarnwickWindowsVpnPlatform::instance(),
                                WindowsVpnParentService& parentService = WindowsVpnParentService::instance(),
                                WindowsAdminBypassDiagnostics& adminBypass = WindowsAdminBypassDiagnostics::instance());
  WindowsVpnIpcBackend(const WindowsVpnIpcBackend&) = delete;
  WindowsVpnIpcBackend& operator=(const WindowsVpnIpcBackend&) = delete;

  QString backendName() const override { return QStringLiteral("WindowsVpnIpcBackend"); }

  // The readiness check, then the session registration, once per backend.
  QCoro::Task<void> ensureInitialized() override;
  // Fails with the readiness failure, StateError (a refused connect, or a request that would
  // name a configuration path), WindowsVpnIpcFailure ("pipe_unavailable") or a channel error.
  // A connect the service refuses (other than a denied permission or the plug-in's transport
  // failure) is sent once more under a freshly registered session: a service that restarted
  // no longer knows the old one.
  QCoro::Task<void> startWithProfile(VpnProfile profile) override;
  // Sends the disconnect (reason + ":force" when forced) without any check; an unsuccessful
  // reply is not an error.
  QCoro::Task<void> stop(bool force, QString reason) override;
  // The readiness check, the registration when not done yet, then the enriched status reply.
  QCoro::Task<std::optional<platform::Json>> queryStatus() override;
  QCoro::Task<void> refreshStageFromNative() override;
  QCoro::Task<TunnelStage> currentStage() override;
  TunnelStageStream& stageStream() override { return stages_; }

  const std::optional<QString>& sessionNonce() const { return sessionNonce_; }
  bool isInitialized() const { return initialized_; }

 private:
  QCoro::Task<void> ensureParentServiceReady();
  // One connect request; the enriched reply, remembered for the route guard, its stage published.
  QCoro::Task<platform::Json> sendConnect(platform::Json transport, QString nonce);
  void applyStageFromResponse(const platform::Json& reply);

  tarnwick_windows_vpn::TarnwickWindowsVpnPlatform& platform_;
  WindowsVpnParentService& parentService_;
  WindowsAdminBypassDiagnostics& adminBypass_;
  TunnelStageStream stages_;
  std::optional<QString> sessionNonce_;
  bool initialized_ = false;
};

}  // namespace brisvale
