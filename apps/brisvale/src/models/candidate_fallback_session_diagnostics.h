#pragma once

namespace brisvale {

// A record of a connect that tried several entry points. Nothing creates one yet: the
// connection state's field for it is always absent.
struct CandidateFallbackSessionDiagnostics {
  bool operator==(const CandidateFallbackSessionDiagnostics&) const = default;
};

}  // namespace brisvale
