#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

#include "diagnostics/connect_diagnostic_context.h"
#include "models/connectivity_probe_result.h"
#include "models/node_info.h"
#include "platform/async/lifetime.h"
#include "platform/async/scheduler.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {

class ConnectivitySource;

// One closed connect attempt, flat: identifiers hashed, the endpoint address masked, error
// texts redacted.
struct ConnectDiagnosticEvent {
  QString connectSessionId;
  QString appVersion;
  QString buildNumber;
  QString platform = QStringLiteral("windows");
  QString osVersion;
  QString deviceModel;
  QString networkType;  // "wifi", "cellular" or "unknown"
  QString userIdHash;
  QString deviceIdHash;
  platform::UtcTime createdAt{};
  QString nodeId;
  std::optional<QString> lineId;
  QString region;
  QString countryOrArea;
  std::optional<QString> endpointHostHash;
  std::optional<QString> endpointIpMasked;
  int endpointPort = 0;
  std::optional<QString> oldNodeId;
  std::optional<QString> oldLineId;
  bool isSwitchingNode = false;
  QString switchType;
  platform::UtcTime connectStartAt{};
  std::optional<qint64> fetchProfileMs;
  std::optional<qint64> buildConfigMs;
  std::optional<qint64> oldTunnelStopMs;
  std::optional<qint64> waitAfterDisconnectMs;
  std::optional<qint64> tunnelStartMs;
  std::optional<qint64> handshakeWaitMs;
  std::optional<qint64> networkProbeMs;
  qint64 totalConnectMs = 0;
  QString result;
  std::optional<QString> failureStage;
  std::optional<QString> errorCode;
  QString errorMessageSanitized;
  int retryCount = 0;
  std::optional<QString> firstAttemptResult;
  std::optional<QString> finalAttemptResult;
  bool successAfterRetry = false;
  std::optional<QString> probeType;
  std::optional<QString> probeTargetLabel;
  std::optional<QString> probeDnsResult;
  std::optional<int> probeHttpStatus;
  std::optional<int> probeLatencyMs;
  std::optional<QString> probeErrorSanitized;

  // The 44 keys in order; optional keys without a value are left out, "line_id" is null then.
  platform::Json toJson() const;

  bool operator==(const ConnectDiagnosticEvent&) const = default;
};

// The newest 50 events, oldest first, in memory only.
class ConnectDiagnosticStore final {
 public:
  static constexpr qsizetype kCapacity = 50;

  ConnectDiagnosticStore() = default;
  Q_DISABLE_COPY_MOVE(ConnectDiagnosticStore)

  static ConnectDiagnosticStore& instance();

  void add(ConnectDiagnosticEvent event);
  const QList<ConnectDiagnosticEvent>& events() const { return events_; }

 private:
  QList<ConnectDiagnosticEvent> events_;
};

// What the recorder reads about the client and the computer when it builds an event.
class ConnectDiagnosticEnvironment {
 public:
  virtual ~ConnectDiagnosticEnvironment() = default;

  virtual QString appVersion() const = 0;
  virtual QString buildNumber() const = 0;
  // Throws when the device identity is not loaded (no event is built then).
  virtual QString deviceId() const = 0;
  virtual QString osVersion() const = 0;
  // The computer's local host name.
  virtual QString deviceModel() const = 0;

  // The release metadata, the device identity service and the system's facts.
  static ConnectDiagnosticEnvironment& system();
};

// Times one connect attempt per connect session and turns each closed attempt into a
// ConnectDiagnosticEvent in the store. Operations on a session without an open attempt do
// nothing; none of them reports an error. GUI thread only.
class ConnectDiagnosticRecorder final {
 public:
  // Borrowed collaborators; each outlives the recorder. Without a clock the recorder asks
  // Scheduler::instance() at each use (the process instance outlives any scoped scheduler).
  explicit ConnectDiagnosticRecorder(ConnectDiagnosticStore& store = ConnectDiagnosticStore::instance(),
                                     ConnectDiagnosticEnvironment& environment = ConnectDiagnosticEnvironment::system(),
                                     ConnectivitySource& connectivity = defaultConnectivity());
  ConnectDiagnosticRecorder(ConnectDiagnosticStore& store, ConnectDiagnosticEnvironment& environment,
                            ConnectivitySource& connectivity, platform::Scheduler& clock);
  ~ConnectDiagnosticRecorder();
  Q_DISABLE_COPY_MOVE(ConnectDiagnosticRecorder)

  static ConnectDiagnosticRecorder& instance();
  // The system's network-connectivity status.
  static ConnectivitySource& defaultConnectivity();

  // Opens an attempt, replacing any open attempt of the session.
  void beginAttempt(const QString& sessionId, const ConnectDiagnosticContext& context,
                    const std::optional<QString>& lineId, const NodeInfo& node, int retryCount,
                    const std::optional<QString>& userId);

  void markProfileDone(const QString& sessionId, qint64 ms);
  void markBuildConfigDone(const QString& sessionId, qint64 ms);
  void markTunnelStartDone(const QString& sessionId, qint64 ms);
  void markHandshakeWaitDone(const QString& sessionId, qint64 ms);
  void markProbeDone(const QString& sessionId, qint64 ms);

  void finishSuccess(const QString& sessionId, const std::optional<QString>& firstAttemptResult,
                     const ConnectivityProbeResult& probe, bool successAfterRetry);
  // finalAttemptResult defaults to "failed".
  void finishFailed(const QString& sessionId, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const QString& failureStage,
                    const std::optional<QString>& firstAttemptResult,
                    const std::optional<QString>& finalAttemptResult = std::nullopt,
                    const std::optional<ConnectivityProbeResult>& probe = std::nullopt);
  void finishCancelled(const QString& sessionId);
  // Drops the open attempt without an event.
  void abandonAttempt(const QString& sessionId);

  bool hasOpenAttempt(const QString& sessionId) const { return drafts_.contains(sessionId); }

  // The failure stage of an error: the three runtime failures of the platform backend by code,
  // then words of the error's text form ("ipc_unavailable", "permission_failed",
  // "old_tunnel_stop_failed", "tunnel_start_failed", "handshake_timeout", "unknown").
  static QString failureStageForError(const std::exception_ptr& error);

 private:
  struct AttemptDraft {
    QString sessionId;
    NodeInfo node;
    std::optional<QString> lineId;
    int retryCount = 0;
    ConnectDiagnosticContext context;
    platform::UtcTime startedAt{};
    std::chrono::steady_clock::time_point startedMonotonic{};
    std::optional<QString> userId;
    std::optional<qint64> fetchProfileMs;
    std::optional<qint64> buildConfigMs;
    std::optional<qint64> tunnelStartMs;
    std::optional<qint64> handshakeWaitMs;
    std::optional<qint64> networkProbeMs;
    std::optional<QString> result;
    std::optional<QString> failureStage;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    std::optional<ConnectivityProbeResult> probe;
    std::optional<QString> firstAttemptResult;
    std::optional<QString> finalAttemptResult;
    bool successAfterRetry = false;
  };

  AttemptDraft* draft(const QString& sessionId);
  // Removes the open attempt of the session and gives it.
  std::optional<AttemptDraft> takeDraft(const QString& sessionId);
  // Closes the open attempt of the draft's session and builds its event in the background.
  void finish(AttemptDraft closed);
  // Parameters by value: the finishing call has returned before the event is built.
  QCoro::Task<void> buildEvent(AttemptDraft draft);
  QCoro::Task<QString> networkType();
  ConnectDiagnosticEvent eventOf(const AttemptDraft& draft, const QString& deviceId, const QString& networkType,
                                 const QString& appVersion, const QString& buildNumber) const;

  ConnectDiagnosticStore& store_;
  ConnectDiagnosticEnvironment& environment_;
  ConnectivitySource& connectivity_;
  platform::Scheduler& clock() const { return clock_ ? *clock_ : platform::Scheduler::instance(); }

  platform::Scheduler* clock_ = nullptr;
  QHash<QString, AttemptDraft> drafts_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
