/*
 * Reduces a version-2 line to its names and connection attempts, one for each candidate that has a
 * node id, in the answer's order.
 */
#include "models/logical_line.h"

namespace brisvale {

LogicalLine LogicalLine::fromV2(const NodeLineV2& line) {
  LogicalLine logical{line.id, line.countryName, line.region, line.regionName, {}};
  logical.attempts.reserve(line.candidates.size());
  for (const NodeCandidateV2& candidate : line.candidates) {
    if (candidate.nodeId.isEmpty()) continue;
    logical.attempts.append(CandidateAttempt::fromV2(candidate, line.id));
  }
  return logical;
}

}  // namespace brisvale
