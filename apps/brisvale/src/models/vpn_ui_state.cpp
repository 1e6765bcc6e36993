/*
 * Derives new connection states from old ones and turns a state into what the user sees.
 * copyWith() applies a patch to a copy; displayStateFor() reduces phase and failure reason to a
 * display state, and displayStatusLine() picks the sentence for it. Nothing here changes an
 * existing state, so the results depend on the state's fields and, for a slow profile request, on
 * the time.
 */
#include "models/vpn_ui_state.h"

#include <chrono>

#include "platform/async/scheduler.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

using Phase = VpnConnectionPhase;
using Reason = ConnectionFailureReason;
using Display = ConnectionDisplayState;

// Whole seconds a profile request may run before the status line calls it slow.
constexpr qint64 kSlowProfileSeconds = 15;

// For fields that may be absent. Both arguments must agree on T, so an optional field fits just
// this overload and a plain field just the next one. A patch can set such a field but not empty
// it; that is what the clear flags are for.
template <typename T>
void apply(std::optional<T>& field, const std::optional<T>& value) {
  if (value) field = *value;
}

template <typename T>
void apply(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

}  // namespace

VpnUiState VpnUiState::copyWith(const VpnUiStatePatch& patch) const {
  VpnUiState next = *this;
  apply(next.phase, patch.phase);
  apply(next.message, patch.message);
  apply(next.lastError, patch.lastError);
  apply(next.userNotice, patch.userNotice);
  apply(next.sessionId, patch.sessionId);
  apply(next.lastConnectedAt, patch.lastConnectedAt);
  apply(next.lastSelfCheck, patch.lastSelfCheck);
  apply(next.lastResultSummary, patch.lastResultSummary);
  apply(next.fallbackDiagnostics, patch.fallbackDiagnostics);
  apply(next.nativeTunnelRunning, patch.nativeTunnelRunning);
  apply(next.systemVpnActive, patch.systemVpnActive);
  apply(next.failedButTunnelRunning, patch.failedButTunnelRunning);
  apply(next.lastFailureAfterNativeStart, patch.lastFailureAfterNativeStart);
  apply(next.connectGeneration, patch.connectGeneration);
  apply(next.failureReason, patch.failureReason);
  apply(next.profileRequestStartedAt, patch.profileRequestStartedAt);
  // The clear flags come after all values so that they win: a patch with lastError "x" and
  // clearError true leaves lastError absent. Moved above the values, they would lose.
  if (patch.clearError) next.lastError.reset();
  if (patch.clearUserNotice) next.userNotice.reset();
  if (patch.clearSelfCheck) next.lastSelfCheck.reset();
  if (patch.clearFallbackDiagnostics) next.fallbackDiagnostics.reset();
  if (patch.clearProfileStartedAt) next.profileRequestStartedAt.reset();
  if (patch.clearTunnelFields) {
    next.nativeTunnelRunning.reset();
    next.systemVpnActive.reset();
    next.failedButTunnelRunning = false;
    next.lastFailureAfterNativeStart = false;
  }
  return next;
}

bool VpnUiState::isBusy() const {
  // The message is tested before the phase, so even idle, connected or failed counts as busy while
  // its text has one of these phrases. Rewording such a message therefore changes what isBusy()
  // returns.
  if (message && (message->contains(u"切换节点") || message->contains(u"切换线路"))) return true;
  // No default branch, so compilers that warn about unhandled enum values point here when a phase
  // is added.
  switch (phase) {
    case Phase::preparing:
    case Phase::requestingProfile:
    case Phase::profileReady:
    case Phase::connecting:
    case Phase::verifying:
    case Phase::disconnecting:
      return true;
    case Phase::idle:
    case Phase::connected:
    case Phase::connectedDegraded:
    case Phase::failed:
      break;
  }
  return false;
}

// The phase decides alone except for failed, the one case that leaves the first switch and looks
// at the reason. A reason left over from an earlier failure thus has no effect on a connected or
// connecting state: connected with probeDns still gives connectedVerified.
ConnectionDisplayState displayStateFor(VpnConnectionPhase phase, ConnectionFailureReason reason) {
  switch (phase) {
    case Phase::idle:
    case Phase::disconnecting:
      return Display::disconnected;
    case Phase::preparing:
    case Phase::requestingProfile:
      return Display::configuring;
    case Phase::profileReady:
    case Phase::connecting:
      return Display::startingTunnel;
    case Phase::verifying:
      return Display::verifying;
    case Phase::connected:
    case Phase::connectedDegraded:
      return Display::connectedVerified;
    case Phase::failed:
      break;
  }
  switch (reason) {
    case Reason::profileTimeout:
      return Display::failedProfileTimeout;
    case Reason::probeNoHandshake:
    case Reason::probeTimeout:
      return Display::failedNoHandshake;
    case Reason::probeDns:
      return Display::failedDns;
    case Reason::probeExit:
    case Reason::networkUnavailable:
      return Display::failedNetwork;
    // A failure that is shown like a plain disconnect; its status line then comes from the
    // message, not from lastError.
    case Reason::shownAsDisconnected:
      return Display::disconnected;
    case Reason::none:
    case Reason::profileError:
    case Reason::tunnelStartFailed:
    case Reason::probeBackend:
      break;
  }
  return Display::failedOther;
}

ConnectionDisplayState VpnUiState::displayState() const { return displayStateFor(phase, failureReason); }

// States in progress, connected or disconnected prefer the trimmed message, failures prefer
// lastError as it stands, and each has a fixed sentence to fall back on. The choice follows the
// display state, not the phase.
QString VpnUiState::displayStatusLine(platform::UtcTime now) const {
  // The message without surrounding blanks, or the default when nothing remains.
  const auto trimmedMessageOr = [this](const QString& fallback) {
    if (message) {
      QString trimmed = platform::trimWs(*message);
      if (!trimmed.isEmpty()) return trimmed;
    }
    return fallback;
  };
  switch (displayState()) {
    case Display::disconnected:
      return trimmedMessageOr(QStringLiteral("未连接 · 选择线路后点击连接"));
    case Display::configuring:
      // Checked before the message, so a slow request replaces even a message that is set. Without
      // a start time the request is never called slow.
      if (profileRequestStartedAt) {
        // Whole seconds, truncated; a start in the future is never slow.
        const qint64 seconds = (now - *profileRequestStartedAt) / std::chrono::seconds(1);
        // After 14.9 seconds the division gives 14 and the normal text stays; from 15.0 seconds on
        // the slow text shows.
        if (seconds >= kSlowProfileSeconds) return QStringLiteral("节点配置下发较慢，请稍候…");
      }
      return trimmedMessageOr(QStringLiteral("正在配置线路…"));
    case Display::startingTunnel:
      return trimmedMessageOr(QStringLiteral("正在启动 VPN…"));
    case Display::verifying:
      return trimmedMessageOr(QStringLiteral("正在验证线路可用性…"));
    case Display::connectedVerified:
      return trimmedMessageOr(QStringLiteral("已连接 · 线路可用"));
    case Display::tunnelStartedVerifying:
      return QStringLiteral("隧道已启动，正在验证…");
    case Display::failedProfileTimeout:
      // The message is not consulted for the failures named here; just failedOther falls back to
      // it.
      return lastError.value_or(QStringLiteral("线路配置超时，请稍后重试或切换线路"));
    case Display::failedNoHandshake:
      return lastError.value_or(QStringLiteral("线路未就绪，可能未完成握手，请切换线路"));
    case Display::failedDns:
      return lastError.value_or(QStringLiteral("DNS 解析异常，可尝试切换线路"));
    case Display::failedNetwork:
      return lastError.value_or(QStringLiteral("网络不可用，请检查当前网络或切换线路"));
    case Display::failedOther:
      break;
  }
  // Order matters for the general failure: the error text, then the message untrimmed, then the
  // fixed sentence.
  if (lastError) return *lastError;
  return message.value_or(QStringLiteral("连接失败"));
}

QString VpnUiState::displayStatusLine() const { return displayStatusLine(platform::Scheduler::instance().now()); }

}  // namespace brisvale
