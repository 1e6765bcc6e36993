#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The running record of line switches: every key recorded in the process, the latest value of
// each, in the order keys were first recorded. In memory only; GUI thread only.
class WindowsNodeSwitchDiagnostics final {
 public:
  using Clock = std::function<platform::UtcTime()>;

  explicit WindowsNodeSwitchDiagnostics(Clock clock = platform::utcNow);
  WindowsNodeSwitchDiagnostics(const WindowsNodeSwitchDiagnostics&) = delete;
  WindowsNodeSwitchDiagnostics& operator=(const WindowsNodeSwitchDiagnostics&) = delete;

  static WindowsNodeSwitchDiagnostics& instance();

  // Adds the given members to the record; a key already there gets the new value in its place.
  void record(const platform::Json& fields);

  // A random version-4 UUID in its 36-character form.
  static QString newAttemptId();

  // A switch begins. roundIndex: the switches begun in the process including this one;
  // sequence: the controller's switch sequence number.
  void beginAttempt(const QString& attemptId, const std::optional<QString>& exitIpBeforeSwitch,
                    const QString& phaseBeforeSwitch, const std::optional<QString>& fromNodeId, qint64 roundIndex,
                    qint64 sequence, const QString& targetNodeId);
  void recordCompleted(qint64 durationMs);
  // A later switch or a cancel took over from this attempt.
  void recordSuperseded(const QString& attemptId);

  // A copy of the record; absent when nothing was recorded.
  std::optional<platform::Json> snapshotFields() const;

 private:
  QString nowText() const;

  Clock clock_;
  platform::Json record_ = platform::Json::object();
};

}  // namespace brisvale
