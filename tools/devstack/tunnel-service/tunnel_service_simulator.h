#pragma once

// A stand-in for the Windows tunnel service "TarnwickVpnTunnel": it serves the service's pipe
// (one JSON request and one reply per connection), walks the connect stages, keeps the
// per-connection service "TarnwickVpnTunnel$Active" while a tunnel is up, answers the `sc`
// stand-in, and can be told to fail in each way the client handles. There is no real tunnel.
//
// Runs its own thread; every method is thread-safe. Tests drive it in-process; the
// `tunnel-service-sim` executable runs it for scripts/run with a control socket that the `sc`
// stand-in and `tunnel-service-sim ctl ...` talk to.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devstack {

inline constexpr const char* kServiceName = "TarnwickVpnTunnel";
inline constexpr const char* kActiveServiceName = "TarnwickVpnTunnel$Active";
inline constexpr const char* kServicePipeName = "\\\\.\\pipe\\TarnwickVpn";
inline constexpr const char* kControlPipeName = "\\\\.\\pipe\\TarnwickVpnDevstackControl";

// State of the parent service as `sc query` reports it. The pipe is served only while Running.
enum class ServiceState { NotInstalled, Stopped, StartPending, Running };

// What `sc start` does with a stopped parent service.
enum class StartBehaviour {
  Accept,    // START_PENDING for startPendingQueries queries, then RUNNING
  Refuse,    // "[SC] StartService FAILED 5" (access denied), stays stopped
  NeverRuns  // accepted, but stays START_PENDING
};

// Transport failures. NoPipe and Busy hold until cleared; the others apply to the next `count`
// connections (or all, count -1).
enum class TransportFailure {
  None,
  NoPipe,              // nothing listens on the pipe
  Busy,                // the pipe's queue is full: opening fails with ERROR_PIPE_BUSY
  Garbage,             // a reply that is not JSON
  Oversize,            // a reply message longer than 65,535 bytes
  CloseWithoutAnswer,  // reads the request and closes
  NeverAnswer,         // reads the request and keeps the connection open without replying
  EchoRequest          // a refusal whose message repeats the request as it came, keys included
};

// How a connect request is answered.
enum class ConnectOutcome {
  Success,          // ok, then the connect stages over the following status queries
  Denied,           // ok false, phase "denied", error and message
  ErrorOnly,        // ok false with an error code only
  ErrorAndMessage,  // ok false with error code and message
  Bare,             // ok false, neither error nor message
  PipeUnavailable   // ok false, error "pipe_unavailable"
};

// What happens to "TarnwickVpnTunnel$Active" after a disconnect.
enum class ActiveServiceLinger {
  None,          // gone at once
  Queries,       // STOP_PENDING for activeLingerQueries `sc query` calls, then gone
  Forever,       // stays RUNNING
  DeletePending  // stays, marked DELETE_PENDING
};

// Value of "effective_disable_default_route" in the route guard of the replies.
enum class SafeMode { Off, On, OnAsText, OnAsNumber };

struct ScResult {
  int exitCode = 0;
  std::string output;  // CRLF line ends, as sc prints them
};

// One pipe connection as the simulator saw it.
struct PipeExchange {
  std::string request;  // raw request bytes
  std::string op;       // "op" of the request, empty when it did not parse
  std::string reply;    // raw reply bytes; empty when none was sent
  std::string outcome;  // "answered", "garbage", "oversize", "closed", "held", "no_request"
};

class TunnelServiceSimulator final {
 public:
  struct Options {
    std::string pipeName = kServicePipeName;
    ServiceState initialState = ServiceState::Running;
    bool controlSocket = false;  // also serve kControlPipeName
    // What a crash (setCrashAfter) does once its connection has come: the executable ends the
    // process; without one the simulator forgets everything at once, as a restarted service.
    std::function<void()> onCrash;
  };

  TunnelServiceSimulator();
  explicit TunnelServiceSimulator(Options options);
  ~TunnelServiceSimulator();
  TunnelServiceSimulator(const TunnelServiceSimulator&) = delete;
  TunnelServiceSimulator& operator=(const TunnelServiceSimulator&) = delete;

  // Starts the server thread. False with *error set when a socket cannot be made.
  bool start(std::string* error = nullptr);
  void stop();

  // ---- service control ----
  void setServiceState(ServiceState state);
  void setStartBehaviour(StartBehaviour behaviour, int startPendingQueries = 1);
  void setQueryAccessDenied(bool denied);  // `sc query` of the parent answers FAILED 5
  ScResult sc(std::string_view verb, std::string_view serviceName);

  // ---- pipe behaviour ----
  // The failure applies after `after` more connections were served as usual, then to every
  // `every`-th connection (1: each one) until `count` failed.
  void setTransportFailure(TransportFailure failure, int count = -1, int after = 0, int every = 1);
  // The service dies when the `connection`-th connection from now has sent its request (no
  // reply); 0 cancels a crash still to come.
  void setCrashAfter(int connection);
  // Raw reply bytes for the next connections, first in first out (they win over the model).
  void queueRawReply(std::string bytes);
  void setConnectOutcome(ConnectOutcome outcome, std::string message = {});
  // Phases a successful connect walks: the connect reply carries the first, each later status
  // query moves one on; the last one holds. {"connecting"} alone is a stage that never ends.
  void setConnectStages(std::vector<std::string> stages);
  void setDisconnectRefused(bool refused);
  // None also ends a per-connection service that an earlier stop left behind.
  void setActiveServiceLinger(ActiveServiceLinger linger, int queries = 0);
  void setDemandLastNonce(bool demand);
  void setSafeMode(SafeMode mode);
  void setRouteGuard(bool present);   // "poc_route_guard" in connect, status and disconnect replies
  void setAdminBypass(bool present);  // "admin_bypass" in those replies
  void loseTunnel();                  // the tunnel drops by itself; the next status says "disconnected"

  // Applies one text command of the control interface ("set failure busy", "sc query NAME", ...;
  // see README.md). Answers the reply text; "error: ..." when the command is not understood.
  std::string applyCommand(std::string_view command);

  // ---- observation ----
  std::vector<PipeExchange> exchanges() const;
  std::vector<std::string> registeredNonces() const;
  std::vector<std::string> disconnectReasons() const;
  std::string currentPhase() const;
  bool tunnelRunning() const;
  int scQueryCount(std::string_view serviceName) const;
  void clearRecords();

  struct State;  // shared with the server thread

 private:
  friend class SimulatorThread;
  explicit TunnelServiceSimulator(std::shared_ptr<State> state);  // a second face on the same state
  std::shared_ptr<State> state_;
  std::unique_ptr<class SimulatorThread> thread_;
};

// Sends one command to a running simulator's control socket and answers its reply; nothing when
// no simulator answers within timeoutMs.
std::optional<std::string> sendControlCommand(std::string_view command, int timeoutMs = 5000);

// Whether a simulator's control socket is in the pipe folder, answering or not: one runs, or one
// ended without its clean-up (a crash) and is started again. A clean stop removes it.
bool controlSocketPresent();

}  // namespace devstack
