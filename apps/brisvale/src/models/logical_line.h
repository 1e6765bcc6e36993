#pragma once

#include <QList>
#include <QString>

#include "models/candidate_attempt.h"
#include "models/node_line_v2.h"

namespace brisvale {

// A line reduced to what the picker and the connection controller need.
struct LogicalLine {
  QString id;
  QString countryName;
  QString region;
  QString regionName;
  QList<CandidateAttempt> attempts;  // in the order of the answer

  // Entry points without a node id are dropped.
  static LogicalLine fromV2(const NodeLineV2& line);

  bool operator==(const LogicalLine&) const = default;
};

}  // namespace brisvale
