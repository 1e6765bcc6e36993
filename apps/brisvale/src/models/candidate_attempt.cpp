#include "models/candidate_attempt.h"

#include "models/endpoint_label.h"
#include "platform/core/text.h"

namespace brisvale {

CandidateAttempt CandidateAttempt::fromV2(const NodeCandidateV2& candidate, const QString& lineId) {
  CandidateAttempt a;
  a.candidateId = candidate.candidateId;
  a.nodeId = candidate.nodeId;
  a.name = candidate.name;
  a.country = candidate.country;
  a.region = candidate.region;
  a.regionName = candidate.regionName;
  a.host = endpointLabelHost(candidate.endpointLabel);
  a.port = endpointLabelPort(candidate.endpointLabel);
  if (!a.port) {
    a.priority = 50;
  } else if (lineId == u"cn-shenzhen") {
    a.priority = *a.port == 443 ? 10 : 20;
  } else {
    a.priority = *a.port == 51820 ? 10 : 20;
  }
  a.endpointLabel = candidate.endpointLabel;
  a.status = candidate.status;
  a.health = candidate.health;
  a.label = candidate.label;
  a.selectable = candidate.selectable;
  a.recommended = candidate.recommended;
  a.warning = candidate.warning;
  a.healthReason = candidate.healthReason;
  a.failureKind = candidate.failureKind;
  a.successRateRecent = candidate.successRateRecent;
  a.latencyMsRecent = candidate.latencyMsRecent;
  return a;
}

QString CandidateAttempt::endpointDisplay() const {
  if (host && port) return *host + u':' + QString::number(*port);
  if (!endpointLabel.isEmpty()) return endpointLabel;
  return nodeId;
}

bool CandidateAttempt::isTestingTab() const {
  return status == u"testing" || label == u"测试" || label == u"连接异常";
}

bool CandidateAttempt::isMaintenanceTab() const {
  return !selectable || status == u"maintenance" || status == u"deprecated" || status == u"failed";
}

bool CandidateAttempt::needsConfirm() const {
  return selectable && warning && !platform::isBlank(*warning);
}

}  // namespace brisvale
