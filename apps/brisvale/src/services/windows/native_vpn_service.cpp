/*
 * Routes tunnel calls to one backend that is created on demand, and adds counting and diagnostic
 * records around start and stop. A start passes through the initialisation first, then the
 * backend, and is recorded only if it succeeds; a stop is recorded first and then passed on. The
 * initialised state is shared by starts and status queries and stays set after a stop, so a later
 * start skips that step.
 */
#include "services/windows/native_vpn_service.h"

#include <QLoggingCategory>

#include "diagnostics/diagnostic_redaction.h"
#include "platform/async/live_task.h"
#include "platform/core/error_text.h"
#include "services/windows/windows_vpn_ipc_backend.h"

namespace brisvale {

Q_LOGGING_CATEGORY(lcNativeVpn, "brisvale.services.windows.native_vpn", QtWarningMsg)

using platform::Json;

NativeVpnService::NativeVpnService(BackendFactory factory, DiagnosticRingLog& ringLog, DiagnosticEvents& events)
    : factory_(std::move(factory)), ringLog_(ringLog), events_(events) {}

NativeVpnService::~NativeVpnService() = default;

NativeVpnService& NativeVpnService::instance() {
  static NativeVpnService service;
  return service;
}

NativeVpnService::BackendFactory NativeVpnService::defaultBackendFactory() {
  return [] { return std::make_unique<WindowsVpnIpcBackend>(); };
}

// Every path to the backend goes through here, so all callers share one instance and one stage
// stream. The factory must return a non-null backend. A factory that throws leaves backend_ empty,
// and the next call tries again.
VpnPlatformBackend& NativeVpnService::backend() {
  if (!backend_) backend_ = factory_();
  return *backend_;
}

QCoro::Task<void> NativeVpnService::ensureInitialized() {
  if (initialized_) {
    qCDebug(lcNativeVpn) << "NativeVpnService.ensureInitialized skip (already)";
    co_return;
  }
  VpnPlatformBackend& platformBackend = backend();
  qCDebug(lcNativeVpn).noquote() << QString::fromLatin1("NativeVpnService.ensureInitialized backend=") +
                                        platformBackend.backendName();
  co_await platformBackend.ensureInitialized();
  // Set only after the await has succeeded, so a failed initialisation is tried again by the next
  // call. Calls that overlap the first one still find it false and reach the backend too.
  initialized_ = true;
}

QCoro::Task<void> NativeVpnService::startWithProfile(VpnProfile profile) {
  // The number is kept in a local because another start may raise the counter while this one is
  // suspended; the records below must carry this call's own number.
  const qint64 invocation = ++startWithProfileInvocations_;
  qCDebug(lcNativeVpn).noquote() << QString::fromLatin1("vpn_op startWithProfile_invocations=%1").arg(invocation);
  // Failures of the initialisation propagate untraced; those of the start are traced first.
  co_await ensureInitialized();
  // The failure is returned as a value instead of being thrown, so it can be traced before it is
  // rethrown. The profile is passed without a move because nodeId is read from it afterwards.
  const std::exception_ptr failure = co_await platform::attempt(backend().startWithProfile(profile));
  if (!failure) {
    ringLog_.line(QString::fromLatin1("startVpn"), QString::fromLatin1("success node=") + profile.nodeId +
                                                       QString::fromLatin1(" inv=") + QString::number(invocation));
    events_.recordStartVpn(invocation);
  } else {
    // The error may carry the service's own text: redacted like a diagnostic line.
    qCDebug(lcNativeVpn).noquote() << QString::fromLatin1("NativeVpnService.startWithProfile err=") +
                                          redactDiagnosticLine(platform::describeError(failure));
    std::rethrow_exception(failure);
  }
}

QCoro::Task<void> NativeVpnService::stop(QString reason, bool force) {
  const qint64 invocation = ++stopVpnInvocations_;
  const QString flag = force ? QString::fromLatin1("true") : QString::fromLatin1("false");
  // The three-argument form of arg substitutes in one pass, so a reason that itself contains "%3"
  // is left as it is.
  qCDebug(lcNativeVpn).noquote() << QString::fromLatin1("vpn_op stopVpn_invocations=%1 reason=%2 force=%3")
                                        .arg(QString::number(invocation), reason, flag);
  ringLog_.line(QString::fromLatin1("stopVpn"),
                QString::fromLatin1("reason=%1 force=%2 inv=%3").arg(reason, flag, QString::number(invocation)));
  // Recorded before the backend is asked, so a stop that fails still leaves its trace. For
  // example, reason "user" with force is recorded as "user:force", while the ring line keeps the
  // two apart as "reason=user force=true".
  events_.recordStopVpn(invocation, force ? reason + QString::fromLatin1(":force") : reason);
  // The backend takes force first and the reason second, the reverse of this method's own order.
  co_await backend().stop(force, reason);
}

QCoro::Task<std::optional<Json>> NativeVpnService::queryStatus() {
  // A status query may be the first call of a run, so it initialises by itself; the stage calls
  // below go straight to the backend.
  co_await ensureInitialized();
  co_return co_await backend().queryStatus();
}

QCoro::Task<void> NativeVpnService::refreshStageFromNative() { co_await backend().refreshStageFromNative(); }

QCoro::Task<TunnelStage> NativeVpnService::currentStage() { co_return co_await backend().currentStage(); }

TunnelStageStream& NativeVpnService::stageStream() { return backend().stageStream(); }

QCoro::Task<QString> NativeVpnService::queryNotificationPermission() {
  co_return QString::fromLatin1("not_applicable");
}

QCoro::Task<Json> NativeVpnService::queryVpnPermissionBlocker() { co_return Json::object(); }

QCoro::Task<void> NativeVpnService::openSystemVpnSettings() { co_return; }

}  // namespace brisvale
