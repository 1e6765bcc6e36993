/*
 * Builds the client's view of a node candidate and answers how to show it. fromV2 splits the
 * endpoint label into host and port and ranks the candidate by port; the other methods work on the
 * stored fields.
 */
#include "models/candidate_attempt.h"

#include "models/endpoint_label.h"
#include "platform/core/text.h"

namespace brisvale {

CandidateAttempt CandidateAttempt::fromV2(const NodeCandidateV2& candidate, const QString& lineId) {
  const std::optional<int> port = endpointLabelPort(candidate.endpointLabel);
  int priority = 50;
  // Without a readable port the priority stays 50, behind every candidate that has one. On
  // "cn-shenzhen" port 443 gives 10 and 51820 gives 20; on other lines it is the reverse.
  if (port) {
    const int preferred = lineId == u"cn-shenzhen" ? 443 : 51820;
    priority = *port == preferred ? 10 : 20;
  }
  // Designated initialisers must follow the order in which the members are declared, so reordering
  // the struct means reordering this list.
  return CandidateAttempt{
      .candidateId = candidate.candidateId,
      .nodeId = candidate.nodeId,
      .name = candidate.name,
      .country = candidate.country,
      .region = candidate.region,
      .regionName = candidate.regionName,
      .host = endpointLabelHost(candidate.endpointLabel),
      .port = port,
      .endpointLabel = candidate.endpointLabel,
      .priority = priority,
      .status = candidate.status,
      .health = candidate.health,
      .label = candidate.label,
      .selectable = candidate.selectable,
      .recommended = candidate.recommended,
      .warning = candidate.warning,
      .healthReason = candidate.healthReason,
      .failureKind = candidate.failureKind,
      .successRateRecent = candidate.successRateRecent,
      .latencyMsRecent = candidate.latencyMsRecent,
  };
}

QString CandidateAttempt::endpointDisplay() const {
  if (host && port) return *host + u':' + QString::number(*port);
  if (!endpointLabel.isEmpty()) return endpointLabel;
  return nodeId;
}

bool CandidateAttempt::isTestingTab() const { return status == u"testing" || label == u"测试" || label == u"连接异常"; }

// Not exclusive with isTestingTab: an unselectable candidate with status "testing" satisfies both.
bool CandidateAttempt::isMaintenanceTab() const {
  return !selectable || status == u"maintenance" || status == u"deprecated" || status == u"failed";
}

bool CandidateAttempt::needsConfirm() const { return selectable && warning && !platform::isBlank(*warning); }

}  // namespace brisvale
