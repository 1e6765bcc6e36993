#pragma once

#include <QString>
#include <optional>

#include "models/candidate_fallback_session_diagnostics.h"
#include "models/connection_display_state.h"
#include "models/connection_failure_reason.h"
#include "models/self_check_result.h"
#include "models/vpn_connection_phase.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The changes of one VpnUiState::copyWith, in field order: a given value replaces the field, an
// absent one keeps it; a clear flag wins over a value given for the same field.
struct VpnUiStatePatch {
  std::optional<VpnConnectionPhase> phase{};
  std::optional<QString> message{};
  std::optional<QString> lastError{};
  std::optional<QString> userNotice{};
  std::optional<QString> sessionId{};
  std::optional<platform::UtcTime> lastConnectedAt{};
  std::optional<SelfCheckResult> lastSelfCheck{};
  std::optional<QString> lastResultSummary{};
  std::optional<CandidateFallbackSessionDiagnostics> fallbackDiagnostics{};
  std::optional<bool> nativeTunnelRunning{};
  std::optional<bool> systemVpnActive{};
  std::optional<bool> failedButTunnelRunning{};
  std::optional<bool> lastFailureAfterNativeStart{};
  std::optional<int> connectGeneration{};
  std::optional<ConnectionFailureReason> failureReason{};
  std::optional<platform::UtcTime> profileRequestStartedAt{};
  bool clearError = false;
  bool clearUserNotice = false;
  bool clearSelfCheck = false;
  bool clearFallbackDiagnostics = false;
  bool clearProfileStartedAt = false;
  // nativeTunnelRunning and systemVpnActive absent, failedButTunnelRunning and
  // lastFailureAfterNativeStart false.
  bool clearTunnelFields = false;
};

// The one connection state of the application. Only the connection controller makes new ones
// (from initial() or with copyWith); everything else reads it.
struct VpnUiState {
  VpnConnectionPhase phase = VpnConnectionPhase::idle;
  std::optional<QString> message;     // status sentence for the user
  std::optional<QString> lastError;   // text of the last failure
  std::optional<QString> userNotice;  // one-off notice shown until dismissed
  std::optional<QString> sessionId;   // UUID of the run that owns the state
  std::optional<platform::UtcTime> lastConnectedAt;
  std::optional<SelfCheckResult> lastSelfCheck;
  std::optional<QString> lastResultSummary;
  std::optional<CandidateFallbackSessionDiagnostics> fallbackDiagnostics;  // always absent
  std::optional<bool> nativeTunnelRunning;  // as the tunnel service reported at the last failure
  std::optional<bool> systemVpnActive;
  bool failedButTunnelRunning = false;
  bool lastFailureAfterNativeStart = false;
  int connectGeneration = 0;
  ConnectionFailureReason failureReason = ConnectionFailureReason::none;
  std::optional<platform::UtcTime> profileRequestStartedAt;

  static VpnUiState initial() { return {}; }

  VpnUiState copyWith(const VpnUiStatePatch& patch) const;

  // A message with "切换节点" or "切换线路" (a line switch, or a failure that suggests one), or
  // one of the phases preparing, requestingProfile, profileReady, connecting, verifying and
  // disconnecting.
  bool isBusy() const;
  ConnectionDisplayState displayState() const;
  // The one status line of the main screen; `now` decides whether a profile request is slow.
  QString displayStatusLine(platform::UtcTime now) const;
  // As above, with the scheduler's current time.
  QString displayStatusLine() const;

  bool operator==(const VpnUiState&) const = default;
};

// The fixed mapping from a phase (and, for failed, the failure reason) to a display state.
ConnectionDisplayState displayStateFor(VpnConnectionPhase phase, ConnectionFailureReason reason);

}  // namespace brisvale
