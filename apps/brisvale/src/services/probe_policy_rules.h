#pragma once

#include <QString>

#include "models/connectivity_probe_failure_kind.h"
#include "models/route_purpose.h"

namespace brisvale {

// The findings of one probe that the decision table reads.
struct ProbePolicyFlags {
  bool allTimedOut = false;
  bool backendOk = false;
  bool backendTimedOut = false;
  bool dnsOk = false;
  bool domesticOk = false;
  bool domesticTimedOut = false;
  bool exitOk = false;
  bool exitTimedOut = false;
};

struct ProbePolicyVerdict {
  ConnectivityProbeFailureKind kind = ConnectivityProbeFailureKind::none;
  bool ok = false;
  QString userMessage;

  bool operator==(const ProbePolicyVerdict&) const = default;
};

// The probe's fixed decision table: the first matching row of the purpose's table.
class ProbePolicyRules final {
 public:
  static ProbePolicyVerdict evaluate(const ProbePolicyFlags& flags, RoutePurpose purpose);
};

}  // namespace brisvale
