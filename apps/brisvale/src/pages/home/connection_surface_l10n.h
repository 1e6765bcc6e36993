#pragma once

#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/vpn_ui_state.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The connection controller's fixed Chinese sentences (VpnUiState's message, lastError and
// userNotice, and its status line) as the user reads them, in Chinese or English. The screens
// never show those sentences directly. Texts are compared whole and case-sensitive; lengths
// count UTF-16 code units. Pure.

// The generic failure line: "当前线路连接失败，可尝试切换线路" / "This line failed to connect.
// Try switching lines."
QString genericLineFailure(const AppLocalizations& l10n);

// Any status or failure sentence of a connect: the test-line prefix kept (and put into the
// language), the known sentences translated, short unknown texts through
// localizeUserFacingStatusMessage, long or technical ones as the generic failure line.
QString localizeVpnConnectCopy(const AppLocalizations& l10n, const QString& text);
// The short failure text of a raw failure text (lastError, a probe's message).
QString localizeUserFacingStatusMessage(const AppLocalizations& l10n, const std::optional<QString>& raw);
// localizeVpnConnectCopy of the state's status line (at `now`, or the scheduler's time).
QString localizeDisplayStatusLine(const AppLocalizations& l10n, const VpnUiState& state);
QString localizeDisplayStatusLine(const AppLocalizations& l10n, const VpnUiState& state, platform::UtcTime now);
// The state's user notice (empty stays empty).
QString localizeUserNotice(const AppLocalizations& l10n, const QString& notice);
// The backup-entry and notice sentences; any other text comes back unchanged.
QString localizeCandidateFallbackMessage(const AppLocalizations& l10n, const QString& text);

}  // namespace brisvale
