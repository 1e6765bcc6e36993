/*
 * Keeps the newest record of each kind of connection event and turns the whole set into JSON and
 * back. Each record method builds an object stamped by the clock and hands it to store, which
 * replaces the slot and then calls the change hook. Slots and JSON keys are tied together by
 * position only. Loading bypasses store, so restoring a saved journal does not trigger the hook
 * that would write it out again.
 */
#include "diagnostics/diagnostic_events.h"

#include <QLoggingCategory>

#include "diagnostics/diagnostic_redaction.h"
#include "diagnostics/quiet_hook.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

Q_LOGGING_CATEGORY(lcEvents, "brisvale.diagnostics.events", QtWarningMsg)

constexpr qsizetype kShortErrorMax = 400;
// The 20 units between the two limits hold the mark: its fixed characters take 7, which leaves 13
// for the digits. A text of 1000 becomes 380 + 7 + 4 = 391, so shortening the result again changes
// nothing.
constexpr qsizetype kShortErrorKeep = 380;

// Must follow the order of Slot, whose value is the index. A missing entry would still compile and
// leave a null pointer at the end.
constexpr std::array<const char*, DiagnosticEvents::kSlotCount> kKeys = {
    "last_connect",  "last_reconnect", "last_node_switch_failure", "last_wait_down_timeout", "last_start_vpn",
    "last_stop_vpn", "last_probe"};

platform::Json text(const QString& value) { return platform::toUtf8(value); }

// An error text as the journal keeps it: redacted first, so the length mark counts what is kept.
platform::Json errorText(const QString& error) {
  return text(DiagnosticEvents::shortError(applyDiagnosticRedactionRules(error)));
}

}  // namespace

DiagnosticEvents::DiagnosticEvents(Clock clock) : clock_(std::move(clock)) {}

// Built on first use with the default clock; tests or other owners can construct their own journal
// with another one.
DiagnosticEvents& DiagnosticEvents::instance() {
  static DiagnosticEvents events;
  return events;
}

const char* DiagnosticEvents::jsonKey(Slot slot) { return kKeys[static_cast<std::size_t>(slot)]; }

QString DiagnosticEvents::shortError(const QString& text) {
  if (text.size() <= kShortErrorMax) {
    return text;
  }
  QString shortened = text.left(kShortErrorKeep);
  shortened.append(u"\u2026[len=").append(QString::number(text.size())).append(u']');
  return shortened;
}

platform::Json DiagnosticEvents::newRecord() const {
  platform::Json record = platform::Json::object();
  record["at"] = text(platform::formatIso(clock_()));
  return record;
}

void DiagnosticEvents::recordConnect(const QString& nodeId, const QString& outcome, const QString& sessionId,
                                     const std::optional<QString>& error) {
  platform::Json record = newRecord();
  record["session_id"] = text(sessionId);
  record["node_id"] = text(nodeId);
  record["outcome"] = text(outcome);
  if (error) {
    record["error"] = errorText(*error);
  }
  store(Slot::lastConnect, std::move(record));
}

void DiagnosticEvents::recordReconnect(const QString& fromNodeId, const QString& outcome,
                                       const QString& phaseWhenStarted, const QString& toNodeId) {
  platform::Json record = newRecord();
  record["from_node_id"] = text(fromNodeId);
  record["to_node_id"] = text(toNodeId);
  record["phase_when_started"] = text(phaseWhenStarted);
  record["outcome"] = text(outcome);
  store(Slot::lastReconnect, std::move(record));
}

void DiagnosticEvents::recordNodeSwitchFailure(const std::optional<QString>& lastError, const QString& reason,
                                               const QString& targetNodeId) {
  platform::Json record = newRecord();
  record["target_node_id"] = text(targetNodeId);
  record["reason"] = text(reason);
  if (lastError) {
    record["last_error"] = errorText(*lastError);
  }
  store(Slot::lastNodeSwitchFailure, std::move(record));
}

void DiagnosticEvents::recordStartVpn(qint64 invocations) {
  platform::Json record = newRecord();
  record["startWithProfile_invocations"] = invocations;
  record["attempt"] = 1;
  store(Slot::lastStartVpn, std::move(record));
}

void DiagnosticEvents::recordStopVpn(qint64 invocations, const QString& reason) {
  platform::Json record = newRecord();
  record["stopVpn_invocations"] = invocations;
  record["reason"] = text(reason);
  store(Slot::lastStopVpn, std::move(record));
}

void DiagnosticEvents::recordProbe(const QString& nodeId, bool ok, const QString& sessionId, const QString& summary) {
  platform::Json record = newRecord();
  record["session_id"] = text(sessionId);
  record["node_id"] = text(nodeId);
  record["ok"] = ok;
  record["summary"] = text(shortError(summary));
  store(Slot::lastProbe, std::move(record));
}

// Empty slots are written as null, so all seven keys are present and loadFromJson can take the
// result back as it is.
platform::Json DiagnosticEvents::toJson() const {
  platform::Json json = platform::Json::object();
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    json[kKeys[i]] = slots_[i];
  }
  return json;
}

// A value that is not an object changes no slot. When a single entry is bad, that slot and those
// after it keep what they held before: with a number under "last_start_vpn", the fifth key, four
// slots are loaded and three stay as they were.
bool DiagnosticEvents::loadFromJson(const platform::Json& json) {
  if (!json.is_object()) {
    return false;
  }
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const auto it = json.find(kKeys[i]);
    if (it == json.end() || it->is_null()) {
      slots_[i] = nullptr;
    } else if (it->is_object()) {
      slots_[i] = *it;
    } else {
      return false;
    }
  }
  return true;
}

// The hook runs once, after the last slot is emptied, so it never sees a half-cleared journal.
void DiagnosticEvents::clear() {
  for (platform::Json& slot : slots_) {
    slot = nullptr;
  }
  notifyChanged();
}

// The slot is replaced before the hook runs, because the hook gets no record:
// DiagnosticPersistence answers it by writing out the whole journal through toJson.
void DiagnosticEvents::store(Slot slot, platform::Json record) {
  slots_[static_cast<std::size_t>(slot)] = std::move(record);
  notifyChanged();
}

void DiagnosticEvents::notifyChanged() { detail::callQuietly(lcEvents, "journal change hook", onChanged_); }

}  // namespace brisvale
