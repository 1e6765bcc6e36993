/*
 * Makes the connect queue for one chosen node and the texts that go with working through it.
 * buildQueue turns the node into a single attempt, filling gaps in the node's data with defaults,
 * and pairs it with the node and a line id. The progress text and the log lines are built from
 * plain arguments and share no state with the queue.
 */
#include "connection_rules/candidate_fallback_planner.h"

#include <QLoggingCategory>

#include "connection_rules/connection_texts.h"
#include "platform/core/lenient.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcFallback, "brisvale.connection_rules.fallback", QtInfoMsg)

// The raw entry's text form; absent when missing or null (an empty text stays empty).
std::optional<QString> rawText(const NodeInfo& node, std::string_view key) {
  // node.raw must be set: it is dereferenced for every key looked up.
  return platform::readText(platform::field(*node.raw, key));
}

// Only an absent value becomes a dash: an empty text prints as nothing and a time of 0 prints as
// "0".
QString orDash(const std::optional<QString>& text) { return text ? *text : QStringLiteral("-"); }
QString orDash(std::optional<qint64> ms) { return ms ? QString::number(*ms) : QStringLiteral("-"); }

}  // namespace

QList<FallbackConnectTarget> CandidateFallbackPlanner::buildQueue(const NodeInfo& node) {
  return {targetFromNodeOnly(node)};
}

FallbackConnectTarget CandidateFallbackPlanner::targetFromNodeOnly(const NodeInfo& node) {
  CandidateAttempt attempt;
  // value_or falls back only when the entry is absent, so a candidate_id that is present but empty
  // stays empty; the name below is tested with isEmpty instead and then takes the node id.
  attempt.candidateId = rawText(node, "candidate_id").value_or(node.id);
  attempt.nodeId = node.id;
  attempt.name = node.name.isEmpty() ? node.id : node.name;
  attempt.country = node.country;
  attempt.host = node.endpointHost();
  attempt.port = node.endpointPort();
  attempt.endpointLabel = rawText(node, "endpoint_label").value_or(QString());
  attempt.priority = 50;
  attempt.status = QStringLiteral("public");
  attempt.health = node.presentationHealth.value_or(QStringLiteral("unknown"));
  attempt.label = node.presentationLabel.value_or(QString());
  attempt.selectable = node.presentationSelectable.value_or(true);
  attempt.recommended = node.presentationRecommended.value_or(false);
  return FallbackConnectTarget{node, attempt, rawText(node, "line_id").value_or(node.id)};
}

QString CandidateFallbackUiCopy::fallbackInProgress(int attempt, int total) {
  // With a total of 3, attempt 2 gives the numbered sentence ending in "2/3…".
  if (total <= 1) return ConnectionTexts::fallbackInProgress.toString();
  return ConnectionTexts::fallbackInProgressNumbered.toString() + QString::number(attempt) + u'/' +
         QString::number(total) + u'…';
}

void CandidateFallbackLog::attemptEnd(const QString& candidateId, const std::optional<QString>& failureKind,
                                      const QString& outcome, std::optional<qint64> probeMs,
                                      std::optional<qint64> profileMs, std::optional<qint64> waitConnectedMs,
                                      const QString& sessionId) {
  // The category starts at info level, so the debug line is neither built nor printed until a
  // logging rule enables it; noquote keeps Qt from adding quotes and escapes.
  qCDebug(lcFallback).noquote() << attemptEndLine(candidateId, failureKind, outcome, probeMs, profileMs,
                                                  waitConnectedMs, sessionId);
}

void CandidateFallbackLog::exhausted(const QString& attemptsSummary, const QString& sessionId) {
  qCDebug(lcFallback).noquote() << exhaustedLine(attemptsSummary, sessionId);
}

QString CandidateFallbackLog::attemptEndLine(const QString& candidateId, const std::optional<QString>& failureKind,
                                             const QString& outcome, std::optional<qint64> probeMs,
                                             std::optional<qint64> profileMs, std::optional<qint64> waitConnectedMs,
                                             const QString& sessionId) {
  // The three times are printed as profile, wait, probe but passed as probe, profile, wait; all
  // share one type, so a mix-up would still compile.
  return QStringLiteral("candidate_attempt_end session_id=") + sessionId + QStringLiteral(" candidate_id=") +
         candidateId + QStringLiteral(" outcome=") + outcome + QStringLiteral(" failure_kind=") + orDash(failureKind) +
         QStringLiteral(" profile_ms=") + orDash(profileMs) + QStringLiteral(" wait_connected_ms=") +
         orDash(waitConnectedMs) + QStringLiteral(" probe_ms=") + orDash(probeMs);
}

QString CandidateFallbackLog::exhaustedLine(const QString& attemptsSummary, const QString& sessionId) {
  return QStringLiteral("candidate_fallback_exhausted session_id=") + sessionId + QStringLiteral(" attempts_summary=") +
         attemptsSummary;
}

}  // namespace brisvale
