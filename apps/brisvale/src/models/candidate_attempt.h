#pragma once

#include <QString>

#include <optional>

#include "models/node_candidate_v2.h"

namespace brisvale {

// One entry point of a line as the client plans and shows it.
struct CandidateAttempt {
  QString candidateId;
  QString nodeId;
  QString name;
  QString country;
  QString region;
  QString regionName;
  std::optional<QString> host;
  std::optional<int> port;
  QString endpointLabel;
  int priority = 50;  // smaller first: 10, 20 or 50
  QString status;
  QString health;
  QString label;
  bool selectable = true;
  bool recommended = false;
  std::optional<QString> warning;
  std::optional<QString> healthReason;
  std::optional<QString> failureKind;
  std::optional<double> successRateRecent;
  std::optional<double> latencyMsRecent;

  static CandidateAttempt fromV2(const NodeCandidateV2& candidate, const QString& lineId);

  // host:port when both are known, else the label when not empty, else the node id.
  QString endpointDisplay() const;
  bool isTestingTab() const;
  bool isMaintenanceTab() const;
  // The picker asks the user to confirm a selectable entry point that carries a warning.
  bool needsConfirm() const;

  bool operator==(const CandidateAttempt&) const = default;
};

}  // namespace brisvale
