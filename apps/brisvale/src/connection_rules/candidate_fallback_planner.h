#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/candidate_attempt.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"

namespace brisvale {

// One entry of the connect queue.
struct FallbackConnectTarget {
  NodeInfo node;
  CandidateAttempt attempt;
  QString lineId;

  bool operator==(const FallbackConnectTarget&) const = default;
};

class CandidateFallbackPlanner final {
 public:
  // The connect queue of a node: exactly one target, made from the node alone (the other entry
  // points of its line are never added).
  static QList<FallbackConnectTarget> buildQueue(const NodeInfo& node);

 private:
  static FallbackConnectTarget targetFromNodeOnly(const NodeInfo& node);
};

class CandidateFallbackUiCopy final {
 public:
  // The status text while attempt `attempt` (from 1) of `total` starts; without numbers when
  // `total` is 1 or less.
  static QString fallbackInProgress(int attempt, int total);
};

// Developer-console traces of the connect queue; they write nothing else. A missing value
// prints as "-".
class CandidateFallbackLog final {
 public:
  static void attemptEnd(const QString& candidateId, const std::optional<QString>& failureKind, const QString& outcome,
                         std::optional<qint64> probeMs, std::optional<qint64> profileMs,
                         std::optional<qint64> waitConnectedMs, const QString& sessionId);
  static void exhausted(const QString& attemptsSummary, const QString& sessionId);

  // The lines the hooks above print.
  static QString attemptEndLine(const QString& candidateId, const std::optional<QString>& failureKind,
                                const QString& outcome, std::optional<qint64> probeMs, std::optional<qint64> profileMs,
                                std::optional<qint64> waitConnectedMs, const QString& sessionId);
  static QString exhaustedLine(const QString& attemptsSummary, const QString& sessionId);
};

}  // namespace brisvale
