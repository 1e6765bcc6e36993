/*
 * Translates between tunnel stages and the service's text codes through one table indexed by the
 * enum's value. Both directions read the same table, so they cannot drift apart. The JSON overload
 * reduces its input to text and leaves the matching to the text overload.
 */
#include "services/windows/tunnel_stage.h"

#include <array>

namespace brisvale {

namespace {

// The order must be that of TunnelStage, counted from 0: index 4 holds "wait_connection" for
// waitingConnection and index 8 "prepare" for preparing. A new stage needs its code at the same
// position.
constexpr std::array<const char*, 11> kCodes{"connected",       "connecting",     "disconnecting", "disconnected",
                                             "wait_connection", "authenticating", "reconnect",     "no_connection",
                                             "prepare",         "denied",         "exiting"};

}  // namespace

QString tunnelStageCode(TunnelStage stage) {
  const auto index = static_cast<std::size_t>(stage);
  // A value outside the table gives a null string instead of reading past its end.
  return index < kCodes.size() ? QString::fromLatin1(kCodes[index]) : QString();
}

TunnelStage tunnelStageFromPhase(const std::optional<QString>& phase) {
  if (!phase) return TunnelStage::disconnected;
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (*phase == QLatin1String(kCodes[i])) return static_cast<TunnelStage>(i);
  }
  return TunnelStage::disconnected;
}

TunnelStage tunnelStageFromPhase(const platform::Json* phase) {
  if (!phase || !phase->is_string()) return TunnelStage::disconnected;
  return tunnelStageFromPhase(std::optional<QString>(QString::fromStdString(phase->get<std::string>())));
}

}  // namespace brisvale
