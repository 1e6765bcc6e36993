#include "services/windows/windows_vpn_ipc_backend.h"

#include <QLoggingCategory>
#include <QUuid>

#include "platform/core/lenient.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "services/windows/windows_vpn_ipc_protocol.h"

namespace brisvale {

Q_LOGGING_CATEGORY(lcIpcBackend, "brisvale.services.windows.ipc_backend", QtWarningMsg)

using platform::Json;

namespace {

// A refusal that the service itself sent, other than a denied permission: it may be refusing a
// session it no longer knows. The plug-in's own failure replies say nothing of the session.
bool mayBeUnknownSession(const Json& reply) {
  const QString error = platform::readText(platform::field(reply, "error")).value_or(QString());
  if (error == QLatin1String("pipe_unavailable") || error == QLatin1String("pipe_write_failed") ||
      error == QLatin1String("pipe_read_failed")) {
    return false;
  }
  return platform::readText(platform::field(reply, "phase")).value_or(QString()) != QLatin1String("denied");
}

}  // namespace

WindowsVpnIpcBackend::WindowsVpnIpcBackend(tarnwick_windows_vpn::TarnwickWindowsVpnPlatform& platform,
                                           WindowsVpnParentService& parentService,
                                           WindowsAdminBypassDiagnostics& adminBypass)
    : platform_(platform), parentService_(parentService), adminBypass_(adminBypass) {}

QCoro::Task<void> WindowsVpnIpcBackend::ensureParentServiceReady() {
  // The probe reads the plug-in's own map: no enrichment, no stage.
  WindowsVpnParentService::IpcStatusProbe probe = [this]() { return platform_.status(); };
  co_await parentService_.ensureReadyForIpc(std::move(probe));
}

QCoro::Task<void> WindowsVpnIpcBackend::ensureInitialized() {
  if (initialized_) co_return;
  co_await ensureParentServiceReady();
  const QString nonce = QUuid::createUuid().toString(QUuid::WithoutBraces);
  sessionNonce_ = nonce;
  // The call is sent before this frame suspends: the nonce made last is registered last.
  co_await platform_.registerSession(nonce);
  initialized_ = true;
}

QCoro::Task<std::optional<Json>> WindowsVpnIpcBackend::queryStatus() {
  co_await ensureParentServiceReady();
  co_await ensureInitialized();
  const Json reply = co_await platform_.status();
  Json enriched = WindowsAdminBypassDiagnostics::enrichIpcResponse(reply);
  applyStageFromResponse(enriched);
  co_return enriched;
}

QCoro::Task<void> WindowsVpnIpcBackend::refreshStageFromNative() { co_await queryStatus(); }

QCoro::Task<TunnelStage> WindowsVpnIpcBackend::currentStage() {
  const std::optional<Json> status = co_await queryStatus();
  if (!status) co_return TunnelStage::disconnected;
  co_return tunnelStageFromPhase(platform::field(*status, "phase"));
}

// The profile is taken by value: the caller's may be gone before the reply comes.
QCoro::Task<void> WindowsVpnIpcBackend::startWithProfile(VpnProfile profile) {
  co_await ensureParentServiceReady();
  co_await ensureInitialized();
  const QString nonce = sessionNonce_.value_or(QString());
  if (WindowsVpnIpcProtocol::containsForbiddenPathKeys(WindowsVpnIpcProtocol::connectRequest(profile, nonce))) {
    throw StateError(QString::fromLatin1("IPC connect must not include config paths"));
  }
  stages_.publish(TunnelStage::connecting);
  const Json transport = WindowsVpnIpcProtocol::profileToTransportMap(profile);
  Json enriched = co_await sendConnect(transport, nonce);
  if (!platform::readFlag(platform::field(enriched, "ok")) && mayBeUnknownSession(enriched)) {
    // A service that restarted (or that another registration replaced this one at) refuses the
    // session for good: register a fresh one and ask once more.
    qCInfo(lcIpcBackend) << "connect refused; registering a new session and trying once more";
    initialized_ = false;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sessionNonce_ = fresh;
    co_await platform_.registerSession(fresh);
    initialized_ = true;
    enriched = co_await sendConnect(transport, fresh);
  }
  if (platform::readFlag(platform::field(enriched, "ok"))) co_return;

  const QString error = platform::readText(platform::field(enriched, "error")).value_or(QString());
  if (error == QLatin1String("pipe_unavailable")) throw WindowsVpnIpcFailure::ipcUnavailable(error);
  const QString message = platform::readText(platform::field(enriched, "message")).value_or(error);
  qCInfo(lcIpcBackend) << "connect refused by the service, error:" << error;
  throw StateError(message.isEmpty() ? QString::fromLatin1("connect failed") : message);
}

QCoro::Task<Json> WindowsVpnIpcBackend::sendConnect(Json transport, QString nonce) {
  const Json reply = co_await platform_.connect(std::move(transport), nonce);
  Json enriched = WindowsAdminBypassDiagnostics::enrichIpcResponse(reply);
  adminBypass_.rememberConnectResponse(enriched);
  applyStageFromResponse(enriched);
  co_return enriched;
}

QCoro::Task<void> WindowsVpnIpcBackend::stop(bool force, QString reason) {
  const QString sent = force ? reason + QString::fromLatin1(":force") : reason;
  const Json reply = co_await platform_.disconnect(sent);
  const Json enriched = WindowsAdminBypassDiagnostics::enrichIpcResponse(reply);
  adminBypass_.recordFromResponse(enriched, QString::fromLatin1("disconnect"));
  applyStageFromResponse(enriched);
}

void WindowsVpnIpcBackend::applyStageFromResponse(const Json& reply) {
  if (const platform::Json* phase = platform::field(reply, "phase")) stages_.publish(tunnelStageFromPhase(phase));
}

}  // namespace brisvale
