/*
 * Merges switch events into one JSON object kept in memory. beginAttempt, recordCompleted and
 * recordSuperseded each build a small object and hand it to record, which lays it over what is
 * already there. No member is removed, so values of an earlier attempt stay until a later event
 * writes the same key.
 */
#include "services/windows/windows_node_switch_diagnostics.h"

#include <QUuid>

#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
using platform::jsonText;

WindowsNodeSwitchDiagnostics::WindowsNodeSwitchDiagnostics(Clock clock) : clock_(std::move(clock)) {}

WindowsNodeSwitchDiagnostics& WindowsNodeSwitchDiagnostics::instance() {
  static WindowsNodeSwitchDiagnostics diagnostics;
  return diagnostics;
}

void WindowsNodeSwitchDiagnostics::record(const Json& fields) {
  if (!fields.is_object()) return;
  Json next = record_;  // a new map each time: copies handed out stay as they were
  for (const auto& [key, value] : fields.items()) next[key] = value;
  // Replaced only once all members are merged, so an exception while copying leaves the previous
  // record whole.
  record_ = std::move(next);
}

QString WindowsNodeSwitchDiagnostics::newAttemptId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void WindowsNodeSwitchDiagnostics::beginAttempt(const QString& attemptId,
                                                const std::optional<QString>& exitIpBeforeSwitch,
                                                const QString& phaseBeforeSwitch,
                                                const std::optional<QString>& fromNodeId, qint64 roundIndex,
                                                qint64 sequence, const QString& targetNodeId) {
  Json fields = Json::object();
  fields["switch_attempt_id"] = jsonText(attemptId);
  fields["switch_sequence"] = sequence;
  fields["switch_round_index"] = roundIndex;
  fields["switch_requested"] = true;
  fields["switch_started_at"] = jsonText(nowText());
  fields["switch_from_node_id"] = jsonText(fromNodeId);
  // The target is written under three keys, which hold the same value right after a switch begins.
  fields["switch_to_node_id"] = jsonText(targetNodeId);
  fields["user_selected_node_id"] = jsonText(targetNodeId);
  fields["target_node_id"] = jsonText(targetNodeId);
  fields["phase_before_switch"] = jsonText(phaseBeforeSwitch);
  fields["exit_ip_before_switch"] = jsonText(exitIpBeforeSwitch);
  // The address stored above dates from before the switch; a later value for this flag can only
  // come through record().
  fields["exit_ip_stale"] = true;
  record(fields);
}

// Takes no attempt id: the time and duration belong to whichever attempt the record names at that
// moment.
void WindowsNodeSwitchDiagnostics::recordCompleted(qint64 durationMs) {
  Json fields = Json::object();
  fields["switch_completed_at"] = jsonText(nowText());
  fields["switch_duration_ms"] = durationMs;
  record(fields);
}

// Writes the given id into switch_attempt_id again, so its order relative to the next beginAttempt
// decides which attempt the record names.
void WindowsNodeSwitchDiagnostics::recordSuperseded(const QString& attemptId) {
  Json fields = Json::object();
  fields["switch_attempt_id"] = jsonText(attemptId);
  fields["switch_abort_reason"] = "user_cancelled_or_superseded";
  fields["switch_failure_stage"] = "user_cancelled_or_superseded";
  fields["switch_completed_at"] = jsonText(nowText());
  record(fields);
}

std::optional<Json> WindowsNodeSwitchDiagnostics::snapshotFields() const {
  // record_ starts as an empty object, so empty() means that no member has been recorded yet.
  if (record_.empty()) return std::nullopt;
  return record_;
}

QString WindowsNodeSwitchDiagnostics::nowText() const { return platform::formatIso(clock_()); }

}  // namespace brisvale
