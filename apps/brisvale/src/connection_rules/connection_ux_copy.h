#pragma once

#include <QString>

#include <optional>

#include "models/connection_failure_reason.h"
#include "models/vpn_ui_state.h"

namespace brisvale {

// Readings of the connection state and its failure texts for the screens.
class ConnectionUxCopy final {
 public:
  // A message that speaks of switching the line ("切换线路", "切换节点", or the switch's stop
  // sentence); false without a message.
  static bool isSwitchingLine(const VpnUiState& state);

  // The short failure line of the main screen for a raw failure text: known service and
  // clean-up texts get their fixed sentence, long or technical texts the generic one, anything
  // else stays as it is (trimmed).
  static QString userFacingStatusMessage(const std::optional<QString>& raw);
};

// The failure reason of a connect that failed before the probe, read back from its failure text
// (an absent text counts as empty): a profile time-out, the probe's own sentences, a tunnel
// that did not start; profileError for everything else.
ConnectionFailureReason failureReasonFromMessage(const std::optional<QString>& text);

// Failure texts of a test line carry a prefix.
class VpnConnectUserCopy final {
 public:
  // "内测线路：" followed by the text.
  static QString testingPrefix(const QString& text);
};

}  // namespace brisvale
