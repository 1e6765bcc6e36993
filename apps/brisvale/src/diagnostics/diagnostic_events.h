#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The journal of the last event of each kind: seven slots, each null or the newest record of
// its kind (an ordered JSON object whose first key is "at"). GUI thread only.
class DiagnosticEvents final {
 public:
  enum class Slot {
    lastConnect,
    lastReconnect,
    lastNodeSwitchFailure,
    lastWaitDownTimeout,  // only restored, written out and cleared
    lastStartVpn,
    lastStopVpn,
    lastProbe,
  };
  static constexpr std::size_t kSlotCount = 7;

  using Clock = std::function<platform::UtcTime()>;
  using ChangeHook = std::function<void()>;

  explicit DiagnosticEvents(Clock clock = platform::utcNow);
  DiagnosticEvents(const DiagnosticEvents&) = delete;
  DiagnosticEvents& operator=(const DiagnosticEvents&) = delete;

  static DiagnosticEvents& instance();

  // Each record replaces its slot, then calls the change hook. Error texts are redacted
  // (without the line cap) and then shortened with shortError; "error" and "last_error" are
  // written only when a text is given.
  void recordConnect(const QString& nodeId, const QString& outcome, const QString& sessionId,
                     const std::optional<QString>& error = std::nullopt);
  void recordReconnect(const QString& fromNodeId, const QString& outcome, const QString& phaseWhenStarted,
                       const QString& toNodeId);
  void recordNodeSwitchFailure(const std::optional<QString>& lastError, const QString& reason,
                               const QString& targetNodeId);
  void recordStartVpn(qint64 invocations);
  void recordStopVpn(qint64 invocations, const QString& reason);
  void recordProbe(const QString& nodeId, bool ok, const QString& sessionId, const QString& summary);

  // {"last_connect", "last_reconnect", "last_node_switch_failure", "last_wait_down_timeout",
  //  "last_start_vpn", "last_stop_vpn", "last_probe"}, each its record or null.
  platform::Json toJson() const;
  // Restores the slots in key order: an object is taken, a missing key or null empties the
  // slot; any other value stops the load there (false), earlier slots keep what they took.
  // Does not call the change hook.
  bool loadFromJson(const platform::Json& json);
  // Empties every slot, then calls the change hook.
  void clear();

  // The slot's record, or null.
  const platform::Json& slot(Slot slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  static const char* jsonKey(Slot slot);

  // At most 400 code units: unchanged; longer: its first 380, "…[len=", its length and "]".
  static QString shortError(const QString& text);

  // The hook of the events file (onChanged); empty until the diagnostic files install it.
  void setOnChanged(ChangeHook hook) { onChanged_ = std::move(hook); }

 private:
  platform::Json newRecord() const;
  void store(Slot slot, platform::Json record);
  void notifyChanged();

  Clock clock_;
  std::array<platform::Json, kSlotCount> slots_;
  ChangeHook onChanged_;
};

}  // namespace brisvale
