#pragma once

// A fault soak of the connection engine. The real controller over the real chain of
// connection_chain.h, with the tunnel-service simulator as a process of its own (so it can be
// killed and started again), is driven through a seeded random sequence of connects, cancels,
// disconnects, line switches and reconnects while faults come in at seeded moments: the backend
// answering 5xx, stalling, closing or answering nonsense to the profile request; the service never
// answering, answering garbage (or repeating the request, keys and all), refusing a stop,
// keeping its per-connection service, or dying mid-connect and coming back. After every step the
// published state is checked (soakChecks below).
//
// The seed fixes the sequence of operations and faults; the moments are counted in pipe
// connections or phases reached, not in time, so a seed replays the same sequence. The checks
// hold whatever the timing.

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

#include "connection_chain.h"
#include "models/vpn_connection_phase.h"

namespace brisvale::testing {

enum class SoakOperation { connect, disconnect, switchLine, reconnectCurrent, prepareForPicker, failurePanelStop };

// A second press while the operation runs (queued behind it by the controller's lock).
enum class SoakAction { none, cancel, disconnect, switchLine };

enum class SoakFault {
  none,
  backendServerError,   // the profile request answers 5xx with a plain body
  backendStall,         // ... never answers (the client's profile limit ends it)
  backendClose,         // ... closes without an answer
  backendMalformed,     // ... answers 200 with a body that is no JSON
  serviceNeverAnswers,  // pipe connections that get no reply
  serviceGarbage,       // ... that get bytes that are no JSON
  serviceEcho,          // ... refused with the request repeated, keys and all
  serviceRefusesStop,   // disconnect refused: the tunnel keeps running
  serviceLingers,       // the per-connection service outlives the stop
  serviceCrash,         // the service process dies when a pipe connection comes in
  serviceKilled,        // the service process is killed when the state reaches a phase
};

struct SoakFaultSpec {
  SoakFault kind = SoakFault::none;
  int after = 0;  // pipe connections served as usual before the first failing one
  int count = 1;  // pipe connections that fail
  int every = 1;  // ... each one, or every second, third one
  int param = 0;  // the 5xx status; the linger kind (0 forever, 1 delete pending, 2 some queries)
  VpnConnectionPhase at = VpnConnectionPhase::connecting;  // serviceKilled: when
  int restartDelayMs = 0;                                  // crash and kill: time down

  QString describe() const;
};

struct SoakStep {
  SoakOperation operation = SoakOperation::connect;
  QString line;  // the line to connect or switch to

  SoakAction action = SoakAction::none;
  VpnConnectionPhase actionAt = VpnConnectionPhase::preparing;  // pressed when the state first reaches it
  QString actionLine;                                           // the line of a switch press

  // None, one, or a burst of two of different sorts (backend, pipe, stop, death).
  std::vector<SoakFaultSpec> faults;

  bool hasFault(SoakFault kind) const;
  QString describe() const;
};

// The steps of one seed (the lines are those of the backend's sample network).
std::vector<SoakStep> soakPlan(quint32 seed, int steps);

struct SoakRunResult {
  int steps = 0;                   // steps run and checked
  std::optional<QString> failure;  // the first check that failed, with the step
  QStringList log;                 // one line per step: the plan and what it ended in
};

struct SoakPaths {
  QString pluginLibrary;   // the built tarnwick_windows_vpn_plugin
  QString scProgram;       // the built devstack sc stand-in
  QString serviceProgram;  // the built tunnel-service-sim
};

// Runs one seed in a world of its own; stops after `steps` steps, at the first failed check, or
// once `deadline` has passed (after the step under way).
SoakRunResult runSoak(const SoakPaths& paths, quint32 seed, int steps,
                      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

}  // namespace brisvale::testing
