/*
 * Imitates a Windows service that controls a tunnel: it answers JSON requests on a local socket
 * standing for a named pipe, and answers `sc query` and `sc start` with matching text. One State,
 * guarded by its mutex, holds the configured behaviour, the simulated tunnel and the records.
 * SimulatorThread polls the sockets and passes each request through State, while
 * TunnelServiceSimulator's setters change the same State, wake that thread and wait until it has
 * adjusted the listener. Text commands reach those setters through applyCommand, either called
 * directly or arriving on the control socket. Configure before or after start(); stop() joins the
 * thread before its sockets are closed.
 */
#include "tunnel_service_simulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/core/json.h"
#include "platform/win32compat/pipe_listener.h"
#include "service_control_text.h"

namespace devstack {

namespace {

using platform::Json;
using platform::win32compat::PipeListener;

// Bounds the wait for a request and for room to send a reply. Connections are served one at a
// time, so a client that connects and sends nothing can hold up the others for this long.
constexpr int kRequestWaitMs = 5000;
// The length of the padding alone, 69632 bytes; the JSON around it makes the oversize reply
// slightly longer.
constexpr size_t kOversizeBytes = 65536 + 4096;
constexpr int kBacklog = 16;

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter too: std::tolower is undefined for a negative char.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Receives one whole message (non-blocking socket), waiting up to timeoutMs. Nothing on time-out,
// error or a closed peer.
std::optional<std::string> receiveMessage(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  // The length is read before the buffer is made, because a SEQPACKET recv into a buffer that is
  // too short discards the rest of the message.
  const ssize_t length = platform::win32compat::peekMessageLength(fd);
  if (length <= 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
  if (got <= 0) return std::nullopt;
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

// Sending is best effort. After the wait, MSG_DONTWAIT drops a reply that still does not fit
// rather than blocking the server thread, and MSG_NOSIGNAL keeps a client that has already left
// from raising SIGPIPE in this process.
void sendMessage(int fd, const std::string& bytes) {
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, kRequestWaitMs);
  (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string compact(const Json& value) { return platform::dumpJson(value); }

}  // namespace

// ---- the world model ----

struct TunnelServiceSimulator::State {
  // Guards the fields below. It is not recursive, so State's own methods expect the caller to hold
  // it and do not lock it themselves.
  mutable std::mutex mutex;
  Options options;

  ServiceState service = ServiceState::Running;
  StartBehaviour startBehaviour = StartBehaviour::Accept;
  // How many queries report START_PENDING after an accepted start. With 2, the first two say
  // START_PENDING and the third says RUNNING; with 0 or less the service runs at once.
  int startPendingQueries = 1;
  // The countdown for the start in progress, loaded from startPendingQueries by scStart and
  // lowered by scQuery.
  int startPendingLeft = 0;
  bool queryAccessDenied = false;

  TransportFailure failure = TransportFailure::None;
  // Failing connections still to come. Zero or less means no limit; reaching zero by counting down
  // sets failure back to None.
  int failureCount = -1;
  int failureAfter = 0;  // connections still served as usual before the failure applies
  int failureEvery = 1;  // after each failing connection, this many minus one are served
  int crashAfter = 0;    // the connection that ends the service, counted down; 0: none
  // Replies sent verbatim, first in first out. One queued here is used before the failure settings
  // and the model are consulted.
  std::deque<std::string> rawReplies;

  ConnectOutcome connectOutcome = ConnectOutcome::Success;
  std::string connectMessage;
  // The phases a successful connect walks through: connect reports the first, and each status
  // request moves one further until the last, where it stays.
  std::vector<std::string> stages{"connecting", "connected"};
  bool disconnectRefused = false;
  ActiveServiceLinger linger = ActiveServiceLinger::None;
  int lingerQueries = 0;
  // When set, connect accepts just the most recently registered nonce; otherwise any registered
  // one will do.
  bool demandLastNonce = false;
  SafeMode safeMode = SafeMode::Off;
  bool routeGuard = true;
  bool adminBypass = false;

  // the tunnel
  bool tunnelRunning = false;
  // Index into stages of the phase last reported while the tunnel runs.
  size_t stageIndex = 0;
  std::string phase = "disconnected";
  std::string nodeId;
  std::string nodeName;
  std::string allowedIps;
  std::string lastErrorCode;
  std::string lastErrorMessage;
  // The per-connection service as `sc` sees it. It is kept apart from tunnelRunning because it can
  // outlast the tunnel after a disconnect, as linger dictates.
  enum class Active { Absent, Running, StopPending, DeletePending } active = Active::Absent;
  int activeQueriesLeft = 0;

  // records
  std::vector<std::string> nonces;
  // One entry for each disconnect request the model handled, including refused ones.
  std::vector<std::string> reasons;
  std::vector<PipeExchange> exchanges;
  std::map<std::string, int> scQueries;

  // The server thread applies changes of the pipe's state (listening, busy) when woken; callers
  // wait until it has, so a change holds for their next exchange.
  int wakeFd = -1;
  // Lets awaitApplied recognise a call made on the server thread itself.
  std::thread::id serverThread;
  // Together with applied this forms a ticket: wake() raises requested, and the server copies the
  // value it saw into applied once the listener matches the model. Several wakes may be settled by
  // one round.
  uint64_t requested = 0;
  uint64_t applied = 0;
  std::condition_variable appliedChanged;
  void wake() {
    ++requested;
    // A negative descriptor means no server thread is attached; the change then simply stays in
    // the model until start() brings up the listener from it.
    if (wakeFd >= 0) {
      const uint64_t one = 1;
      (void)::write(wakeFd, &one, sizeof(one));
    }
  }
  // Caller holds the lock.
  void awaitApplied(std::unique_lock<std::mutex>& lock) {
    // On the server thread a wait could not succeed, because that same thread must do the
    // applying. This happens when a command arrives on the control socket and its setter runs
    // inside serveControl.
    if (wakeFd < 0 || std::this_thread::get_id() == serverThread) return;
    // The target is fixed before waiting, so wakes by other callers do not prolong this one. If
    // requested is 8 here, the wait ends when applied reaches 8 or more; wait_for releases the
    // mutex meanwhile, which the server needs to get there.
    const uint64_t target = requested;
    appliedChanged.wait_for(lock, std::chrono::seconds(5), [&] { return applied >= target || wakeFd < 0; });
  }

  // Whether the pipe should be served, and whether it is busy. Caller holds mutex.
  bool pipeWanted() const { return service == ServiceState::Running && failure != TransportFailure::NoPipe; }
  // A busy pipe is still wanted: it must exist and have a full queue, unlike NoPipe, where the
  // socket is taken away.
  bool pipeBusy() const { return failure == TransportFailure::Busy; }

  // Builds the route report from safeMode, allowedIps and tunnelRunning, so its content depends on
  // when it is called during a connect or disconnect.
  Json routeGuardJson() const {
    // The same setting can be reported as a boolean, the text "true" or the number 1, so that a
    // client can be tried against each JSON type.
    Json effective = false;
    if (safeMode == SafeMode::On) effective = true;
    if (safeMode == SafeMode::OnAsText) effective = "true";
    if (safeMode == SafeMode::OnAsNumber) effective = 1;
    const bool safe = safeMode != SafeMode::Off;
    std::string after = allowedIps;
    if (safe) {
      std::string kept;
      std::istringstream in(allowedIps);
      for (std::string item; std::getline(in, item, ',');) {
        // Removes the blanks that follow a comma. For an item of blanks alone, find_first_not_of
        // gives npos and the whole item goes, so the next line skips it.
        item.erase(0, item.find_first_not_of(' '));
        if (item.empty() || item == "0.0.0.0/0" || item == "::/0") continue;
        kept += (kept.empty() ? "" : ", ") + item;
      }
      after = kept;
    }
    Json g = Json::object();
    g["effective_disable_default_route"] = effective;
    g["process_env_TARNWICK_POC_DISABLE_DEFAULT_ROUTE"] = safe ? Json("1") : Json();
    g["machine_env_TARNWICK_POC_DISABLE_DEFAULT_ROUTE"] = nullptr;
    g["user_env_TARNWICK_POC_DISABLE_DEFAULT_ROUTE"] = nullptr;
    g["effective_auto_stop_seconds"] = 0;
    g["process_env_TARNWICK_POC_AUTO_STOP_SECONDS"] = nullptr;
    g["machine_env_TARNWICK_POC_AUTO_STOP_SECONDS"] = nullptr;
    g["user_env_TARNWICK_POC_AUTO_STOP_SECONDS"] = nullptr;
    g["poc_env_read_failed"] = false;
    g["generated_allowed_ips_before"] = allowedIps;
    g["generated_allowed_ips_after"] = after;
    g["default_routes_before_tunnel"] = "0.0.0.0/0 via 192.0.2.1";
    // The default route moves into the tunnel only when the tunnel runs without safe mode, the
    // same condition that sets poc_default_route_detected below.
    g["default_routes_after_tunnel"] = safe || !tunnelRunning ? "0.0.0.0/0 via 192.0.2.1" : "0.0.0.0/0 via tunnel";
    g["rdp_routes_before_tunnel"] = "";
    g["rdp_routes_after_tunnel"] = "";
    g["poc_route_guard_failed"] = false;
    g["poc_default_route_detected"] = !safe && tunnelRunning;
    g["offending_default_route"] = nullptr;
    g["auto_stop_scheduled"] = false;
    g["auto_stop_seconds"] = 0;
    g["auto_stop_deadline_utc"] = nullptr;
    g["failure_reason"] = nullptr;
    return g;
  }

  Json adminBypassJson() const {
    Json a = Json::object();
    a["enabled"] = true;
    a["attempted"] = true;
    a["applied"] = true;
    a["routes_ready_before_tunnel"] = true;
    a["failure_reason"] = nullptr;
    a["selected_admin_bypass_ips"] = Json::array({"203.0.113.10"});
    a["selected_bypass_ip_entries"] = Json::array({"203.0.113.10/32"});
    a["route_add_results_detail"] = "203.0.113.10/32=ok";
    a["required_enforced"] = false;
    a["skipped_for_safe_mode"] = safeMode != SafeMode::Off;
    return a;
  }

  // A report that is switched off is left out of the reply altogether, not sent as null.
  void addDiagnostics(Json& reply) const {
    if (routeGuard) reply["poc_route_guard"] = routeGuardJson();
    if (adminBypass) reply["admin_bypass"] = adminBypassJson();
  }

  // Answering a status request also moves the model on. With the default stages, connect answers
  // "connecting", the first status moves the index from 0 to 1 and answers "connected", and later
  // ones repeat that. Progress depends on the number of requests and not on time, which keeps runs
  // repeatable.
  Json statusReply() {
    if (tunnelRunning && stageIndex + 1 < stages.size()) ++stageIndex;
    if (tunnelRunning) phase = stages[stageIndex];
    Json reply = Json::object();
    reply["ok"] = true;
    reply["phase"] = phase;
    reply["tunnel_running"] = tunnelRunning;
    reply["backend_tunnel_running"] = tunnelRunning;
    // Compares with the exact word, so a custom stage list that lacks "connected" does not report
    // an active VPN.
    reply["system_vpn_active"] = tunnelRunning && phase == "connected";
    reply["unified_state"] = tunnelRunning ? phase : "idle";
    // Empty text in the model means unknown and goes out as JSON null; the three fields after it
    // follow the same rule.
    reply["node_id"] = nodeId.empty() ? Json() : Json(nodeId);
    reply["node_name"] = nodeName.empty() ? Json() : Json(nodeName);
    reply["last_error_code"] = lastErrorCode.empty() ? Json() : Json(lastErrorCode);
    reply["last_error_message"] = lastErrorMessage.empty() ? Json() : Json(lastErrorMessage);
    if (tunnelRunning) addDiagnostics(reply);
    return reply;
  }

  // Reports the current phase without changing it. The message key is omitted when the text is
  // empty, as for an unsupported version.
  Json errorReply(const std::string& code, const std::string& message) const {
    Json reply = Json::object();
    reply["ok"] = false;
    reply["phase"] = phase;
    reply["error"] = code;
    if (!message.empty()) reply["message"] = message;
    return reply;
  }

  // Checks the nonce, takes over the node details, then applies connectOutcome. An unknown nonce
  // returns before anything in the model changes, while a configured failure keeps the new node
  // details and leaves tunnelRunning and active as they were.
  Json connectReply(const Json& request) {
    const std::string nonce = request.value("session_nonce", std::string());
    const bool known = demandLastNonce ? (!nonces.empty() && nonces.back() == nonce)
                                       : std::find(nonces.begin(), nonces.end(), nonce) != nonces.end();
    if (!known) {
      return errorReply("session_not_registered",
                        demandLastNonce ? "session nonce is not the last registered one" : "unknown session nonce");
    }
    nodeId = request.value("node_id", std::string());
    nodeName = request.value("display_name", std::string());
    allowedIps = request.value("allowed_ips_csv", std::string());
    if (connectOutcome != ConnectOutcome::Success) {
      Json reply = Json::object();
      reply["ok"] = false;
      switch (connectOutcome) {
        case ConnectOutcome::Denied:
          // Among the configured failures this one alone changes the phase, so later status
          // replies without a tunnel go on saying "denied".
          phase = "denied";
          reply["phase"] = phase;
          reply["error"] = "denied";
          reply["message"] = connectMessage.empty() ? "tunnel start denied" : connectMessage;
          break;
        case ConnectOutcome::ErrorOnly:
          reply["error"] = connectMessage.empty() ? "tunnel_start_failed" : connectMessage;
          break;
        case ConnectOutcome::ErrorAndMessage:
          reply["error"] = "tunnel_start_failed";
          reply["message"] = connectMessage.empty() ? "tunnel start failed" : connectMessage;
          break;
        case ConnectOutcome::PipeUnavailable:
          reply["error"] = "pipe_unavailable";
          break;
        case ConnectOutcome::Bare:
        case ConnectOutcome::Success:
          break;
      }
      // The stored error is taken from the reply just built, so later status replies agree with
      // it. Bare has neither key, so both become empty and are reported as null.
      lastErrorCode = reply.value("error", std::string());
      lastErrorMessage = reply.value("message", std::string());
      if (routeGuard) reply["poc_route_guard"] = routeGuardJson();
      return reply;
    }
    tunnelRunning = true;
    // Starts the walk again at the first stage, which is reported here; the first status request
    // then moves to the second.
    stageIndex = 0;
    phase = stages.empty() ? "connected" : stages.front();
    active = Active::Running;
    lastErrorCode.clear();
    lastErrorMessage.clear();
    Json reply = Json::object();
    reply["ok"] = true;
    reply["phase"] = phase;
    reply["tunnel_running"] = true;
    addDiagnostics(reply);
    return reply;
  }

  // Stops the tunnel and decides what becomes of the per-connection service. The reason is
  // recorded before the refusal check, so refused attempts can be counted as well.
  Json disconnectReply(const Json& request) {
    reasons.push_back(request.value("reason", std::string()));
    if (disconnectRefused) return errorReply("disconnect_refused", "the tunnel could not be stopped");
    const bool wasRunning = tunnelRunning;
    Json reply = Json::object();
    reply["ok"] = true;
    reply["phase"] = wasRunning ? "disconnecting" : "disconnected";
    reply["tunnel_running"] = false;
    // Must come before tunnelRunning is cleared: the route report then still describes the tunnel
    // being stopped, although the reply itself already says tunnel_running is false.
    addDiagnostics(reply);
    tunnelRunning = false;
    phase = "disconnected";
    // Only a running service starts to linger, so a repeated disconnect does not reload a
    // countdown already under way.
    if (active == Active::Running) {
      switch (linger) {
        case ActiveServiceLinger::None:
          active = Active::Absent;
          break;
        case ActiveServiceLinger::Queries:
          // With lingerQueries at 2, two queries answer STOP_PENDING and the third finds no
          // service. With 0 the service is gone at once.
          active = lingerQueries > 0 ? Active::StopPending : Active::Absent;
          activeQueriesLeft = lingerQueries;
          break;
        // Leaves active at Running, so queries go on reporting the service although the tunnel has
        // stopped.
        case ActiveServiceLinger::Forever:
          break;
        case ActiveServiceLinger::DeletePending:
          active = Active::DeletePending;
          break;
      }
    }
    return reply;
  }

  // What a restarted service knows: no tunnel, no session, no per-connection service. The
  // configuration (failures, outcomes) is the test's and stays.
  void forgetRuntime() {
    tunnelRunning = false;
    stageIndex = 0;
    phase = "disconnected";
    nodeId.clear();
    nodeName.clear();
    allowedIps.clear();
    lastErrorCode.clear();
    lastErrorMessage.clear();
    active = Active::Absent;
    activeQueriesLeft = 0;
    // Clients have to register a session again, since connect looks the nonce up in this list. The
    // exchanges, reasons and query counts are kept.
    nonces.clear();
  }

  // The model's reply to one request.
  std::string answer(const std::string& request, std::string* op) {
    const std::optional<Json> parsed = platform::tryParseJson(request);
    // Here *op is left as it came in, so the exchange is recorded with an empty op. From the next
    // step on it is filled, even when the version is refused.
    if (!parsed || !parsed->is_object()) return compact(errorReply("invalid_request", "request is not a JSON object"));
    const Json& r = *parsed;
    *op = r.value("op", std::string());
    // A missing "v" reads as 0 and is refused like any other wrong version.
    if (r.value("v", 0) != 1) return compact(errorReply("unsupported_version", ""));
    if (*op == "register_session") {
      nonces.push_back(r.value("session_nonce", std::string()));
      Json reply = Json::object();
      reply["ok"] = true;
      reply["phase"] = phase;
      reply["session_registered"] = true;
      return compact(reply);
    }
    if (*op == "status") return compact(statusReply());
    if (*op == "connect") return compact(connectReply(r));
    if (*op == "disconnect") return compact(disconnectReply(r));
    return compact(errorReply("unknown_op", *op));
  }

  // Answers from the model and, in the pending states, moves it on. Both service names match
  // without regard to case; another name gets 1060, the answer for a service that is not
  // installed.
  ScResult scQuery(std::string_view name) {
    // Counted before the name is matched and under the spelling given, so unknown names are
    // counted too and scQueryCount needs the same spelling.
    ++scQueries[std::string(name)];
    if (equalsNoCase(name, kServiceName)) {
      if (service == ServiceState::NotInstalled)
        return {1060, scFailedText("EnumQueryServicesStatus:OpenService", 1060)};
      if (queryAccessDenied) return {5, scFailedText("EnumQueryServicesStatus:OpenService", 5)};
      switch (service) {
        case ServiceState::Stopped:
          return {0, scStatusText(kServiceName, ScState::Stopped)};
        case ServiceState::StartPending: {
          // The text is made before the countdown, so the query that completes the start still
          // reports START_PENDING. With startPendingLeft at 1, this query says pending, sets the
          // service to Running and wakes the server to open the pipe. Under NeverRuns the state
          // stays pending.
          ScResult out{0, scStatusText(kServiceName, ScState::StartPending)};
          if (startBehaviour == StartBehaviour::Accept && --startPendingLeft <= 0) {
            service = ServiceState::Running;
            wake();
          }
          return out;
        }
        case ServiceState::Running:
        case ServiceState::NotInstalled:
          break;
      }
      // No process id: `sc query` prints none (`sc queryex` does), and a number such as
      // 10601 would read as error 1060 to a client looking for that code.
      return {0, scStatusText(kServiceName, ScState::Running)};
    }
    if (equalsNoCase(name, kActiveServiceName)) {
      switch (active) {
        case Active::Absent:
          break;
        case Active::Running:
          return {0, scStatusText(kActiveServiceName, ScState::Running)};
        case Active::StopPending: {
          // The same order as for a starting service: the last counted query still reports
          // STOP_PENDING and the next one finds nothing.
          ScResult out{0, scStatusText(kActiveServiceName, ScState::StopPending)};
          if (--activeQueriesLeft <= 0) active = Active::Absent;
          return out;
        }
        case Active::DeletePending:
          return {0, scStatusText(kActiveServiceName, ScState::StopPending, true)};
      }
    }
    return {1060, scFailedText("EnumQueryServicesStatus:OpenService", 1060)};
  }

  // The state is tested before startBehaviour, so Refuse shows only on a stopped service; one that
  // is running or starting answers 1056 in any case.
  ScResult scStart(std::string_view name) {
    if (equalsNoCase(name, kServiceName)) {
      switch (service) {
        case ServiceState::NotInstalled:
          return {1060, scFailedText("OpenService", 1060)};
        case ServiceState::StartPending:
        case ServiceState::Running:
          return {1056, scFailedText("StartService", 1056)};
        case ServiceState::Stopped:
          break;
      }
      if (startBehaviour == StartBehaviour::Refuse) return {5, scFailedText("StartService", 5)};
      if (startBehaviour == StartBehaviour::Accept && startPendingQueries <= 0) {
        service = ServiceState::Running;
      } else {
        // NeverRuns comes here too, but scQuery does not count down for it, so the service stays
        // in START_PENDING.
        service = ServiceState::StartPending;
        startPendingLeft = startPendingQueries;
      }
      wake();
      // Reports START_PENDING even if the model has already gone to Running; the change shows at
      // the next query.
      return {0, scStatusText(kServiceName, ScState::StartPending, false, static_cast<int>(::getpid()))};
    }
    // The per-connection service cannot be started by hand: while it exists in any form the answer
    // is 1056, and once it is gone 1060.
    if (equalsNoCase(name, kActiveServiceName) && active != Active::Absent) {
      return {1056, scFailedText("StartService", 1056)};
    }
    return {1060, scFailedText("OpenService", 1060)};
  }

  ScResult sc(std::string_view verb, std::string_view name) {
    if (equalsNoCase(verb, "query")) return scQuery(name);
    if (equalsNoCase(verb, "start")) return scStart(name);
    return {1, scUsageText()};
  }
};

// ---- the server thread ----

class SimulatorThread final {
 public:
  explicit SimulatorThread(std::shared_ptr<TunnelServiceSimulator::State> state) : state_(std::move(state)) {}
  ~SimulatorThread() { stop(); }

  // Opens the sockets before the thread is created, so when this returns true and the model wants
  // a pipe, clients can already connect. On failure it returns with some of them open; the
  // destructor closes them through stop().
  bool start(std::string* error) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
      if (error) *error = std::string("eventfd: ") + std::strerror(errno);
      return false;
    }
    {
      std::lock_guard guard(state_->mutex);
      state_->wakeFd = wakeFd_;
      if (state_->options.controlSocket) {
        control_ = PipeListener::listen(kControlPipeName, kBacklog, error);
        if (!control_) return false;
      }
      if (!syncListener(error)) return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void stop() {
    if (thread_.joinable()) {
      // Set before the wake, because the loop sleeps in poll without a time limit and tests this
      // flag only when it comes round again.
      stopping_ = true;
      state_->wake();
      thread_.join();
    }
    {
      std::lock_guard guard(state_->mutex);
      // Withdrawn under the mutex before the descriptor is closed below, so later changes do not
      // write to a closed or reused number. The notification releases callers in awaitApplied,
      // whose condition also accepts a negative wakeFd.
      state_->wakeFd = -1;
      state_->appliedChanged.notify_all();
    }
    for (int fd : held_) ::close(fd);
    held_.clear();
    closeFiller();
    listener_.reset();
    control_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
  }

 private:
  // Brings the pipe listener in line with the model. Caller holds the state's mutex.
  bool syncListener(std::string* error = nullptr) {
    if (!state_->pipeWanted()) {
      closeFiller();
      listener_.reset();
      return true;
    }
    if (!listener_) {
      listener_ = PipeListener::listen(state_->options.pipeName, kBacklog, error);
      if (!listener_) return false;
    }
    if (state_->pipeBusy() && filler_ < 0) {
      // A backlog of 0 holds exactly one queued connection; ours fills it.
      ::listen(listener_->fd(), 0);
      // This connection is left unaccepted. Non-blocking mode keeps the connect below from
      // stalling the server thread, which holds the mutex here.
      filler_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, listener_->path().c_str(), listener_->path().size() + 1);
      (void)::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } else if (!state_->pipeBusy() && filler_ >= 0) {
      closeFiller();
      ::listen(listener_->fd(), kBacklog);
    }
    return true;
  }

  void closeFiller() {
    if (filler_ >= 0) ::close(filler_);
    filler_ = -1;
  }

  // Each round applies the model to the listener, rebuilds the poll list and then handles what is
  // ready. The mutex is released before poll, so callers can change the model while the thread
  // sleeps.
  void run() {
    {
      std::lock_guard guard(state_->mutex);
      state_->serverThread = std::this_thread::get_id();
    }
    while (!stopping_) {
      bool busy = false;
      {
        std::lock_guard guard(state_->mutex);
        // Read under the same lock as the synchronisation, so applied does not claim a change made
        // after it. If requested is 8 here and a caller raises it to 9 later, applied becomes 8
        // and the next round settles 9.
        const uint64_t seen = state_->requested;
        syncListener();
        busy = state_->pipeBusy();
        state_->applied = seen;
        state_->appliedChanged.notify_all();
      }
      std::vector<pollfd> fds;
      fds.push_back({wakeFd_, POLLIN, 0});
      // A busy pipe is left out of the poll: the filler waiting in its queue would make it
      // readable in every round, and accepting it would free the place it is meant to occupy.
      const int pipeIndex = listener_ && !busy ? static_cast<int>(fds.size()) : -1;
      if (pipeIndex >= 0) fds.push_back({listener_->fd(), POLLIN, 0});
      const int controlIndex = control_ ? static_cast<int>(fds.size()) : -1;
      if (controlIndex >= 0) fds.push_back({control_->fd(), POLLIN, 0});
      const size_t heldStart = fds.size();
      // Held connections are watched for the client's departure only. Data they send is not read.
      for (int fd : held_) fds.push_back({fd, POLLRDHUP, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      // Reading resets the eventfd's counter, so however many wakes have piled up are cleared at
      // once; without it poll would return immediately each time.
      if (fds[0].revents) {
        uint64_t count;
        (void)::read(wakeFd_, &count, sizeof(count));
      }
      // Entries from heldStart on correspond to held_. The list is a copy made for this round, so
      // erasing from held_ does not disturb the walk.
      for (size_t i = fds.size(); i-- > heldStart;) {
        if (fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
          ::close(fds[i].fd);
          held_.erase(std::find(held_.begin(), held_.end(), fds[i].fd));
        }
      }
      if (controlIndex >= 0 && fds[controlIndex].revents) serveControl();
      if (pipeIndex >= 0 && fds[pipeIndex].revents) servePipe();
    }
  }

  void serveControl() {
    const int fd = control_->accept(0);
    if (fd < 0) return;
    if (auto command = receiveMessage(fd, kRequestWaitMs)) {
      // A second face on the same State. It has no thread of its own, so its destructor stops
      // nothing, and its setters return without waiting because this is the server thread.
      TunnelServiceSimulator facade(state_);
      sendMessage(fd, facade.applyCommand(*command));
    }
    ::close(fd);
  }

  // Serves one connection in a fixed order: crash countdown, queued raw reply, transport failure,
  // model. The first that applies decides the outcome, and the exchange is recorded before the
  // reply is sent, so a client that has its answer will find it in exchanges().
  void servePipe() {
    const int fd = listener_->accept(0);
    if (fd < 0) return;
    const std::optional<std::string> request = receiveMessage(fd, kRequestWaitMs);
    // Returns before any counter is touched, so a connection without a request neither uses up a
    // failure or crash count nor appears in the records.
    if (!request) {  // opened and closed without a request
      ::close(fd);
      return;
    }
    PipeExchange exchange;
    exchange.request = *request;
    TransportFailure failure = TransportFailure::None;
    std::function<void()> crash;
    {
      std::lock_guard guard(state_->mutex);
      // With crashAfter at 3, two connections with a request are served and the third closes
      // without an answer. The countdown then rests at 0, so it happens once.
      if (state_->crashAfter > 0 && --state_->crashAfter == 0) {
        exchange.outcome = "crashed";
        state_->exchanges.push_back(exchange);
        crash = state_->options.onCrash;
        // Without a callback the service appears to have crashed and restarted: the runtime state
        // is lost while the pipe goes on listening.
        if (!crash) state_->forgetRuntime();
      }
    }
    if (!exchange.outcome.empty()) {
      ::close(fd);
      // Called with the mutex released, since a callback that used the simulator would otherwise
      // block on the lock held by its own thread.
      if (crash) crash();
      return;
    }
    {
      std::lock_guard guard(state_->mutex);
      if (!state_->rawReplies.empty()) {
        // The model does not see this request, so a raw reply to a connect starts no tunnel. The
        // failure counters are left alone too.
        exchange.reply = std::move(state_->rawReplies.front());
        state_->rawReplies.pop_front();
        exchange.outcome = "answered";
      } else {
        // With after 2, every 3 and count 2: connections 1 and 2 are served, 3 fails and sets
        // failureAfter to 2, 4 and 5 are served, 6 fails and brings the count to 0. From 7 on all
        // is served normally.
        if (state_->failureAfter > 0 && state_->failure != TransportFailure::None) {
          --state_->failureAfter;
        } else {
          failure = state_->failure;
          state_->failureAfter = state_->failureEvery - 1;
        }
        // Tests the local failure, so connections served in between do not use up the count.
        if (failure != TransportFailure::None && state_->failureCount > 0 && --state_->failureCount == 0) {
          state_->failure = TransportFailure::None;
        }
        switch (failure) {
          case TransportFailure::EchoRequest: {
            Json refusal = Json::object();
            refusal["ok"] = false;
            refusal["error"] = "bad_request";
            // Puts the request's text into the error message, to see how a client treats its own
            // data coming back.
            refusal["message"] = "rejected: " + *request;
            exchange.reply = compact(refusal);
            exchange.outcome = "echoed";
            break;
          }
          case TransportFailure::Garbage:
            exchange.reply = "<html>service error \x01\x02";
            exchange.outcome = "garbage";
            break;
          case TransportFailure::Oversize:
            exchange.reply = "{\"ok\":true,\"padding\":\"" + std::string(kOversizeBytes, 'x') + "\"}";
            exchange.outcome = "oversize";
            break;
          case TransportFailure::CloseWithoutAnswer:
            exchange.outcome = "closed";
            break;
          case TransportFailure::NeverAnswer:
            exchange.outcome = "held";
            break;
          // Reached with no failure due. It is the one branch that lets the request change the
          // model.
          default:
            exchange.reply = state_->answer(*request, &exchange.op);
            exchange.outcome = "answered";
            break;
        }
      }
      // Only answer() fills op, so requests that bypassed the model are parsed here, for the
      // record alone.
      if (exchange.op.empty()) {
        if (auto parsed = platform::tryParseJson(*request); parsed && parsed->is_object()) {
          exchange.op = parsed->value("op", std::string());
        }
      }
      state_->exchanges.push_back(exchange);
    }
    if (failure == TransportFailure::NeverAnswer) {
      // The descriptor now belongs to held_. run() closes it once the client hangs up, or stop()
      // does at the end.
      held_.push_back(fd);
      return;
    }
    if (failure != TransportFailure::CloseWithoutAnswer) sendMessage(fd, exchange.reply);
    ::close(fd);
  }

  std::shared_ptr<TunnelServiceSimulator::State> state_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  int wakeFd_ = -1;
  int filler_ = -1;
  std::unique_ptr<PipeListener> listener_;
  std::unique_ptr<PipeListener> control_;
  std::vector<int> held_;
};

// ---- the public face ----

TunnelServiceSimulator::TunnelServiceSimulator() : TunnelServiceSimulator(Options{}) {}

// Only fills in the model; no socket exists until start(), so behaviour can be configured first.
TunnelServiceSimulator::TunnelServiceSimulator(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  state_->service = state_->options.initialState;
}

TunnelServiceSimulator::TunnelServiceSimulator(std::shared_ptr<State> state) : state_(std::move(state)) {}

TunnelServiceSimulator::~TunnelServiceSimulator() { stop(); }

// A second call on a started simulator changes nothing. After a failure the thread object is
// dropped, so start() may be tried again.
bool TunnelServiceSimulator::start(std::string* error) {
  if (thread_) return true;
  thread_ = std::make_unique<SimulatorThread>(state_);
  if (!thread_->start(error)) {
    thread_.reset();
    return false;
  }
  return true;
}

void TunnelServiceSimulator::stop() { thread_.reset(); }

// Makes a setter's change under the lock, wakes the server and waits, for at most 5 seconds, until
// the listener reflects it. Setters that do not concern the pipe take the same path. It needs a
// unique_lock because the wait has to release the mutex.
#define SIM_SET(...)                      \
  do {                                    \
    std::unique_lock lock(state_->mutex); \
    __VA_ARGS__;                          \
    state_->wake();                       \
    state_->awaitApplied(lock);           \
  } while (0)

void TunnelServiceSimulator::setServiceState(ServiceState s) { SIM_SET(state_->service = s); }
void TunnelServiceSimulator::setStartBehaviour(StartBehaviour b, int pendingQueries) {
  SIM_SET(state_->startBehaviour = b; state_->startPendingQueries = pendingQueries);
}
void TunnelServiceSimulator::setQueryAccessDenied(bool denied) { SIM_SET(state_->queryAccessDenied = denied); }
// Replaces all four failure settings together, so counts left from an earlier failure do not carry
// over. An interval below 1 becomes 1, which means each connection fails once the first `after`
// have been served.
void TunnelServiceSimulator::setTransportFailure(TransportFailure f, int count, int after, int every) {
  SIM_SET(state_->failure = f; state_->failureCount = count; state_->failureAfter = after;
          state_->failureEvery = std::max(every, 1));
}
void TunnelServiceSimulator::setCrashAfter(int connection) { SIM_SET(state_->crashAfter = std::max(connection, 0)); }
void TunnelServiceSimulator::queueRawReply(std::string bytes) {
  SIM_SET(state_->rawReplies.push_back(std::move(bytes)));
}
void TunnelServiceSimulator::setConnectOutcome(ConnectOutcome o, std::string message) {
  SIM_SET(state_->connectOutcome = o; state_->connectMessage = std::move(message));
}
// An empty list is ignored and the earlier stages stay.
void TunnelServiceSimulator::setConnectStages(std::vector<std::string> stages) {
  SIM_SET(if (!stages.empty()) state_->stages = std::move(stages));
}
void TunnelServiceSimulator::setDisconnectRefused(bool refused) { SIM_SET(state_->disconnectRefused = refused); }
void TunnelServiceSimulator::setActiveServiceLinger(ActiveServiceLinger l, int queries) {
  SIM_SET(state_->linger = l; state_->lingerQueries = queries;
          // Nothing lingers from now on: one left by an earlier stop goes too.
          if (l == ActiveServiceLinger::None && !state_->tunnelRunning) state_->active = State::Active::Absent);
}
void TunnelServiceSimulator::setDemandLastNonce(bool demand) { SIM_SET(state_->demandLastNonce = demand); }
void TunnelServiceSimulator::setSafeMode(SafeMode mode) { SIM_SET(state_->safeMode = mode); }
void TunnelServiceSimulator::setRouteGuard(bool present) { SIM_SET(state_->routeGuard = present); }
void TunnelServiceSimulator::setAdminBypass(bool present) { SIM_SET(state_->adminBypass = present); }
// The tunnel ends without a request from the client. The per-connection service vanishes without
// lingering, and status then reports "tunnel_lost"; the node details and registered nonces stay.
void TunnelServiceSimulator::loseTunnel() {
  SIM_SET(state_->tunnelRunning = false; state_->phase = "disconnected"; state_->active = State::Active::Absent;
          state_->lastErrorCode = "tunnel_lost"; state_->lastErrorMessage = "the tunnel stopped unexpectedly");
}

ScResult TunnelServiceSimulator::sc(std::string_view verb, std::string_view serviceName) {
  std::unique_lock lock(state_->mutex);
  ScResult result = state_->sc(verb, serviceName);
  // With no change pending, applied already equals requested and this returns at once, so plain
  // queries do not wait.
  state_->awaitApplied(lock);  // a service that now runs serves its pipe
  return result;
}

std::vector<PipeExchange> TunnelServiceSimulator::exchanges() const {
  std::lock_guard guard(state_->mutex);
  return state_->exchanges;
}
std::vector<std::string> TunnelServiceSimulator::registeredNonces() const {
  std::lock_guard guard(state_->mutex);
  return state_->nonces;
}
std::vector<std::string> TunnelServiceSimulator::disconnectReasons() const {
  std::lock_guard guard(state_->mutex);
  return state_->reasons;
}
std::string TunnelServiceSimulator::currentPhase() const {
  std::lock_guard guard(state_->mutex);
  return state_->phase;
}
bool TunnelServiceSimulator::tunnelRunning() const {
  std::lock_guard guard(state_->mutex);
  return state_->tunnelRunning;
}
int TunnelServiceSimulator::scQueryCount(std::string_view serviceName) const {
  std::lock_guard guard(state_->mutex);
  auto it = state_->scQueries.find(std::string(serviceName));
  return it == state_->scQueries.end() ? 0 : it->second;
}
// The nonces are not just a record: connect checks against them, so a client has to register its
// session again after this call. The tunnel itself is left as it is.
void TunnelServiceSimulator::clearRecords() {
  std::lock_guard guard(state_->mutex);
  state_->exchanges.clear();
  state_->nonces.clear();
  state_->reasons.clear();
  state_->scQueries.clear();
}

// ---- the text commands ----

namespace {

// Matches the exact spelling, including case, and leaves the error for an unknown word to the
// caller.
template <typename E>
std::optional<E> pick(std::string_view word, std::initializer_list<std::pair<const char*, E>> table) {
  for (const auto& [name, value] : table) {
    if (word == name) return value;
  }
  return std::nullopt;
}

// The fallback stands in for a missing word only. A word that is present must be a whole number:
// for "3x" stoi reads one of two characters, so the result is nothing, as it is for a value too
// large for int.
std::optional<int> number(const std::vector<std::string>& w, size_t i, int fallback) {
  if (i >= w.size()) return fallback;
  try {
    size_t used = 0;
    const int n = std::stoi(w[i], &used);
    if (used == w[i].size()) return n;
  } catch (...) {
  }
  return std::nullopt;
}

std::optional<bool> onOff(const std::vector<std::string>& w, size_t i) {
  if (i >= w.size()) return std::nullopt;
  return pick<bool>(w[i], {{"on", true}, {"off", false}, {"true", true}, {"false", false}});
}

}  // namespace

// Returns "ok", an error text that repeats the command, or for `sc` the exit code, a newline and
// the output. It does not hold the mutex across the branches, because the setters and sc() lock it
// themselves. In each `set` branch the words are checked before the setter is called, so a
// rejected command changes nothing.
std::string TunnelServiceSimulator::applyCommand(std::string_view command) {
  const std::vector<std::string> w = splitWords(command);
  const auto bad = [&] { return "error: not understood: " + std::string(command); };
  if (w.empty()) return bad();
  if (w[0] == "sc" && w.size() == 3) {
    const ScResult r = sc(w[1], w[2]);
    return std::to_string(r.exitCode) + "\n" + r.output;
  }
  if (w[0] == "lose-tunnel" && w.size() == 1) {
    loseTunnel();
    return "ok";
  }
  if (w[0] == "reply" && w.size() >= 2) {
    // Cuts the reply from the original text instead of joining the words, which would collapse its
    // white space. The 6 is the word's five letters and one separator: for `reply {"a":  1}` the
    // cut is at 6 and both blanks after the colon survive.
    const size_t at = command.find("reply") + 6;
    queueRawReply(std::string(command.substr(std::min(at, command.size()))));
    return "ok";
  }
  if (w[0] == "status" && w.size() == 1) {
    std::lock_guard guard(state_->mutex);
    return "phase=" + state_->phase + " tunnel_running=" + (state_->tunnelRunning ? "true" : "false") +
           " exchanges=" + std::to_string(state_->exchanges.size()) +
           " nonces=" + std::to_string(state_->nonces.size());
  }
  if (w[0] != "set" || w.size() < 3) return bad();
  const std::string& key = w[1];
  const std::string& value = w[2];
  if (key == "service") {
    auto s = pick<ServiceState>(value, {{"running", ServiceState::Running},
                                        {"stopped", ServiceState::Stopped},
                                        {"not_installed", ServiceState::NotInstalled},
                                        {"start_pending", ServiceState::StartPending}});
    if (!s) return bad();
    setServiceState(*s);
  } else if (key == "start") {
    auto b = pick<StartBehaviour>(
        value,
        {{"accept", StartBehaviour::Accept}, {"refuse", StartBehaviour::Refuse}, {"never", StartBehaviour::NeverRuns}});
    auto n = number(w, 3, 1);
    if (!b || !n) return bad();
    setStartBehaviour(*b, *n);
  } else if (key == "query-denied") {
    auto on = onOff(w, 2);
    if (!on) return bad();
    setQueryAccessDenied(*on);
  } else if (key == "failure") {
    auto f = pick<TransportFailure>(value, {{"none", TransportFailure::None},
                                            {"no-pipe", TransportFailure::NoPipe},
                                            {"busy", TransportFailure::Busy},
                                            {"garbage", TransportFailure::Garbage},
                                            {"oversize", TransportFailure::Oversize},
                                            {"close", TransportFailure::CloseWithoutAnswer},
                                            {"never-answer", TransportFailure::NeverAnswer},
                                            {"echo", TransportFailure::EchoRequest}});
    // The count has a fixed place and must be given before any option. In `set failure garbage 2
    // after 1 every 3`, connection 1 is served, 2 fails, 3 and 4 are served, 5 fails, and then
    // service is normal. Without a count, -1 means no limit.
    auto n = number(w, 3, -1);
    std::optional<int> after = 0;
    std::optional<int> every = 1;
    // Options come as pairs of name and number in either order; a name without its number is an
    // error.
    for (size_t i = 4; i < w.size(); i += 2) {
      if (i + 1 >= w.size()) return bad();
      if (w[i] == "after") {
        after = number(w, i + 1, 0);
      } else if (w[i] == "every") {
        every = number(w, i + 1, 1);
      } else {
        return bad();
      }
    }
    if (!f || !n || !after || *after < 0 || !every || *every < 1) return bad();
    setTransportFailure(*f, *n, *after, *every);
  } else if (key == "crash-after") {
    auto n = value == "off" ? std::optional<int>(0) : number(w, 2, 0);
    if (!n || *n < 0 || w.size() != 3) return bad();
    setCrashAfter(*n);
  } else if (key == "connect") {
    auto o = pick<ConnectOutcome>(value, {{"success", ConnectOutcome::Success},
                                          {"denied", ConnectOutcome::Denied},
                                          {"error-only", ConnectOutcome::ErrorOnly},
                                          {"error-message", ConnectOutcome::ErrorAndMessage},
                                          {"bare", ConnectOutcome::Bare},
                                          {"pipe-unavailable", ConnectOutcome::PipeUnavailable}});
    if (!o) return bad();
    std::string message;
    // Joins the remaining words with single blanks, so longer runs of white space in the message
    // are not kept.
    for (size_t i = 3; i < w.size(); ++i) message += (i > 3 ? " " : "") + w[i];
    setConnectOutcome(*o, message);
  } else if (key == "stages") {
    std::vector<std::string> stages;
    std::istringstream in(value);
    for (std::string s; std::getline(in, s, ',');) {
      // Empty parts are dropped: "connecting,,connected" gives two stages, and a value of commas
      // alone is refused below.
      if (!s.empty()) stages.push_back(s);
    }
    if (stages.empty()) return bad();
    setConnectStages(stages);
  } else if (key == "disconnect") {
    auto refused = pick<bool>(value, {{"refuse", true}, {"accept", false}});
    if (!refused) return bad();
    setDisconnectRefused(*refused);
  } else if (key == "active-linger") {
    auto l = pick<ActiveServiceLinger>(value, {{"none", ActiveServiceLinger::None},
                                               {"queries", ActiveServiceLinger::Queries},
                                               {"forever", ActiveServiceLinger::Forever},
                                               {"delete-pending", ActiveServiceLinger::DeletePending}});
    auto n = number(w, 3, 0);
    if (!l || !n) return bad();
    setActiveServiceLinger(*l, *n);
  } else if (key == "nonce") {
    auto demand = pick<bool>(value, {{"demand-last", true}, {"any-registered", false}});
    if (!demand) return bad();
    setDemandLastNonce(*demand);
  } else if (key == "safe-mode") {
    auto m = pick<SafeMode>(
        value,
        {{"off", SafeMode::Off}, {"on", SafeMode::On}, {"text", SafeMode::OnAsText}, {"number", SafeMode::OnAsNumber}});
    if (!m) return bad();
    setSafeMode(*m);
  } else if (key == "route-guard") {
    auto on = onOff(w, 2);
    if (!on) return bad();
    setRouteGuard(*on);
  } else if (key == "admin-bypass") {
    auto on = onOff(w, 2);
    if (!on) return bad();
    setAdminBypass(*on);
  } else {
    return bad();
  }
  return "ok";
}

// ---- the control client ----

std::optional<std::string> sendControlCommand(std::string_view command, int timeoutMs) {
  const std::string path = platform::win32compat::pipeSocketPath(kControlPipeName);
  if (path.empty()) return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  std::optional<std::string> reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      ::send(fd, command.data(), command.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(command.size())) {
    reply = receiveMessage(fd, timeoutMs);
  }
  ::close(fd);
  return reply;
}

// Looks at the file only and does not connect, so true does not show that a server is answering.
// With lstat a symbolic link does not count, even if it leads to a socket.
bool controlSocketPresent() {
  const std::string path = platform::win32compat::pipeSocketPath(kControlPipeName);
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace devstack
