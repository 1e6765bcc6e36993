/*
 * Runs random but repeatable sequences of user operations, second presses and injected faults
 * against the connection chain, and checks the controller after each step. soakPlan() turns a seed
 * into steps; runSoak() builds one SoakWorld for the seed and plays them until the first failure
 * or the deadline. For a step, runStep() snapshots controller and service, places the faults,
 * starts the operation, lets state callbacks trigger presses and kills, clears the faults and
 * passes both snapshots to check(). The tunnel service is a separate process, so that it can
 * crash, be killed and come back. Sessions, the selected line and the service carry over from step
 * to step.
 */
#include "connection_soak.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <memory>
#include <random>
#include <set>

#include "connection_rules/connection_texts.h"
#include "diagnostics/diagnostic_persistence.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/wait_for.h"
#include "platform/core/enum_names.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/testing/wait_until.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/vpn_area.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"

namespace brisvale::testing {

using platform::nameOf;
using namespace std::chrono_literals;
using Phase = VpnConnectionPhase;
namespace Texts = ConnectionTexts;

namespace {

// Waits of the engine at 1/20: a 500 ms poll step lasts 25 ms, the 20 s service wait 1 s.
constexpr double kTimeScale = 0.05;
// Long enough for any answered exchange under the sanitizers, short enough for held ones.
constexpr int kPipeIoBoundMs = 1500;
// A stalled profile answer ends as the client's profile time-out after this.
constexpr auto kProfileTimeout = 4s;
// A step that runs longer has hung.
constexpr auto kStepLimit = 120s;

const QString kTestingLine = QStringLiteral("sg-01");
const QString kMaintenanceLine = QStringLiteral("de-01");
// The maintenance line must stay last: soakPlan() draws ordinary lines with below(5), which
// reaches only the first five entries. start() looks up each id in the backend's list and fails
// when one is absent.
const QStringList kLines = {
    QStringLiteral("hk-01"), QStringLiteral("jp-01"), QStringLiteral("us-01"), QStringLiteral("cn-sh-01"), kTestingLine,
    kMaintenanceLine};
// Compared character by character with the messages of the controller, so it has to change
// together with the client's text.
const QString kTestingPrefix = QStringLiteral("内测线路：");
const QString kNodeNotAllowed = QStringLiteral("当前会员暂不支持该线路，请切换线路或查看会员状态。");

// Reproducible on every platform: plain modulo over the engine's 32-bit output.
class SoakRandom final {
 public:
  explicit SoakRandom(quint32 seed) : engine_(seed) {}
  // Gives 0 to n - 1. n must be above zero, since the modulo has no result for zero.
  int below(int n) { return static_cast<int>(engine_() % static_cast<quint32>(n)); }
  bool percent(int p) { return below(100) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    // The list must not be empty: it would ask for below(0).
    return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
  }
  // An index by weight.
  int weighted(const std::vector<int>& weights) {
    // Walks the weights and takes each one off the roll until the roll fits. With {6, 3, 1} the
    // total is 10; a roll of 7 is not below 6, becomes 1, and 1 is below 3, so the index is 1. At
    // least one weight must be above zero.
    int total = 0;
    for (int w : weights) total += w;
    int roll = below(total);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (roll < weights[i]) return static_cast<int>(i);
      roll -= weights[i];
    }
    // Not reached with weights of zero or more, because the roll starts below their sum.
    return 0;
  }

 private:
  std::mt19937 engine_;
};

const char* operationName(SoakOperation op) {
  switch (op) {
    case SoakOperation::connect:
      return "connect";
    case SoakOperation::disconnect:
      return "disconnect";
    case SoakOperation::switchLine:
      return "switch";
    case SoakOperation::reconnectCurrent:
      return "reconnect_current";
    case SoakOperation::prepareForPicker:
      return "prepare_picker";
    case SoakOperation::failurePanelStop:
      return "failure_panel_stop";
  }
  // The switch has no default, so a compiler can warn when an enum value is added without a name.
  // This return serves only values outside the enum.
  return "?";
}

const char* actionName(SoakAction action) {
  switch (action) {
    case SoakAction::none:
      return "none";
    case SoakAction::cancel:
      return "cancel";
    case SoakAction::disconnect:
      return "disconnect";
    case SoakAction::switchLine:
      return "switch";
  }
  return "?";
}

const char* faultName(SoakFault fault) {
  switch (fault) {
    case SoakFault::none:
      return "none";
    case SoakFault::backendServerError:
      return "backend_5xx";
    case SoakFault::backendStall:
      return "backend_stall";
    case SoakFault::backendClose:
      return "backend_close";
    case SoakFault::backendMalformed:
      return "backend_malformed";
    case SoakFault::serviceNeverAnswers:
      return "service_never_answers";
    case SoakFault::serviceGarbage:
      return "service_garbage";
    case SoakFault::serviceEcho:
      return "service_echo";
    case SoakFault::serviceRefusesStop:
      return "service_refuses_stop";
    case SoakFault::serviceLingers:
      return "service_lingers";
    case SoakFault::serviceCrash:
      return "service_crash";
    case SoakFault::serviceKilled:
      return "service_killed";
  }
  return "?";
}

bool isBackendFault(SoakFault f) {
  return f == SoakFault::backendServerError || f == SoakFault::backendStall || f == SoakFault::backendClose ||
         f == SoakFault::backendMalformed;
}
bool isPipeFault(SoakFault f) {
  return f == SoakFault::serviceNeverAnswers || f == SoakFault::serviceGarbage || f == SoakFault::serviceEcho;
}
bool isServiceDeath(SoakFault f) { return f == SoakFault::serviceCrash || f == SoakFault::serviceKilled; }
bool isStopFault(SoakFault f) { return f == SoakFault::serviceRefusesStop || f == SoakFault::serviceLingers; }

// The sort of a fault: a burst holds at most one of each.
int faultSort(SoakFault f) {
  if (isBackendFault(f)) return 0;
  if (isPipeFault(f)) return 1;
  if (isStopFault(f)) return 2;
  // The service deaths. SoakFault::none would land here too, but soakPlan() does not draw it.
  return 3;
}

template <typename Pred>
bool anyFault(const SoakStep& step, Pred pred) {
  for (const SoakFaultSpec& f : step.faults) {
    if (pred(f.kind)) return true;
  }
  return false;
}

bool isBusyPhase(Phase phase) {
  switch (phase) {
    case Phase::preparing:
    case Phase::requestingProfile:
    case Phase::profileReady:
    case Phase::connecting:
    case Phase::verifying:
    case Phase::disconnecting:
      return true;
    // The phases an operation may end in, such as idle, connected and failed. check() treats the
    // others as a step that left work behind.
    default:
      return false;
  }
}

bool isConnectPhase(Phase phase) { return phase == Phase::connected || phase == Phase::connectedDegraded; }

// Runs the event loop until `done` holds or the limit passes; whether it holds.
template <typename Pred>
bool spinUntil(Pred done, std::chrono::milliseconds limit) {
  return platform::testing::waitUntil(done, limit);
}

// --- the tunnel service as a process --------------------------------------------------------

struct ServiceStatus {
  // While this is false the other two fields hold only their defaults and say nothing about the
  // service, so check() looks at it before it compares them.
  bool answered = false;
  QString phase;
  bool tunnelRunning = false;
};

// tunnel-service-sim with its control socket, started on the pipe folder of the process's
// BRISVALE_PIPE_DIR. A process that ends by itself (a crash) is started again after the
// restart delay given with expectCrash / kill.
class ServiceProcess final {
 public:
  // Only stores the path. Nothing runs until start(), which needs BRISVALE_PIPE_DIR to be set
  // already because the child inherits it.
  explicit ServiceProcess(QString program) : program_(std::move(program)) {}
  ~ServiceProcess() { stopForGood(); }
  Q_DISABLE_COPY_MOVE(ServiceProcess)

  std::optional<QString> start() {
    // Runs for the first start and for each restart. Assigning process_ destroys the QProcess
    // before it, so this must not be called from that object's own finished signal.
    pendingRestart_ = false;
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setStandardOutputFile(QProcess::nullDevice());
    // The process object is also the context, so the connection disappears with it and a replaced
    // process cannot report an end later.
    QObject::connect(process_.get(), &QProcess::finished, process_.get(), [this] { onEnded(); });
    // The simulator ends with the soak, also when the soak is killed.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->start(program_, {});
    if (!process_->waitForStarted(10000)) return QStringLiteral("cannot start ") + program_;
    // A started process is not yet listening. The control socket is asked for its status again and
    // again, 500 ms at most for each try, until an answer comes or 10 s are over.
    const bool up = spinUntil([] { return devstack::sendControlCommand("status", 500).has_value(); }, 10s);
    if (!up) return QStringLiteral("the tunnel-service simulator does not answer");
    ++starts_;
    return std::nullopt;
  }

  // Kills the process at once (SIGKILL); it is started again after `restartDelay`.
  void kill(std::chrono::milliseconds restartDelay) {
    // Stored before the kill, because onEnded() reads it when the process ends. It is stored even
    // when nothing runs, and then holds for the next end.
    restartDelay_ = restartDelay;
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->kill();
    // Blocks until the process is gone. The finished signal is delivered within this wait, so
    // onEnded() has marked the restart as pending by the time the caller goes on.
    process_->waitForFinished(10000);
  }

  // The next end of the process is a crash asked for: start again after `restartDelay`.
  void expectCrash(std::chrono::milliseconds restartDelay) { restartDelay_ = restartDelay; }

  // pendingRestart_ covers the gap between the end of one process and the start of the next. The
  // answer rests on what Qt has noticed so far, which is why waitUntilUp() also asks the service
  // itself.
  bool up() const { return process_ && process_->state() == QProcess::Running && !pendingRestart_; }
  // Waits for a restart under way (also one whose process ended but is not yet seen to have);
  // false when the service does not come back.
  bool waitUntilUp() {
    // A restart error stays for the life of this object, so once a restart has failed each later
    // call returns false at once.
    if (restartError_) return false;
    // Also ends on a restart error, instead of waiting out the 30 s for a service that will not
    // come. The status request matters because a process that has just died still counts as
    // running until the event loop sees its end.
    const bool back = spinUntil(
        [this] { return restartError_.has_value() || (up() && devstack::sendControlCommand("status", 500)); }, 30s);
    if (!back && !restartError_) restartError_ = QStringLiteral("no answer for 30 s");
    return !restartError_;
  }
  std::optional<QString> restartError() const { return restartError_; }
  int starts() const { return starts_; }

  std::optional<std::string> control(const std::string& command) { return devstack::sendControlCommand(command); }

  ServiceStatus status() {
    ServiceStatus status;
    const std::optional<std::string> reply = control("status");
    if (!reply) return status;
    status.answered = true;
    // Takes the reply apart at the spaces. From "phase=connected tunnel_running=true" the first
    // word gives "connected", as mid(6) drops the six characters of "phase=", and the second sets
    // the flag. Words it does not know are passed over.
    for (const QString& word : QString::fromStdString(*reply).split(u' ')) {
      if (word.startsWith(u"phase=")) status.phase = word.mid(6);
      if (word == u"tunnel_running=true") status.tunnelRunning = true;
    }
    return status;
  }

 private:
  void onEnded() {
    // An end caused by stopForGood() must not bring the process back.
    if (stopping_) return;
    pendingRestart_ = true;
    // On a timer of its own: start() replaces the process whose signal runs this.
    QTimer::singleShot(restartDelay_, &context_, [this] {
      // Nobody waits for this call, so its error is kept for waitUntilUp() to report.
      if (std::optional<QString> error = start()) restartError_ = error;
    });
  }

  void stopForGood() {
    // Set before the kill, since the wait below delivers the finished signal and onEnded() would
    // otherwise queue a restart.
    stopping_ = true;
    if (process_ && process_->state() != QProcess::NotRunning) {
      process_->kill();
      process_->waitForFinished(10000);
    }
  }

  QString program_;
  QObject context_;  // of the restart timers: they end with this object
  std::unique_ptr<QProcess> process_;
  // The last delay given stays in force: a later end that nobody announced restarts after the same
  // time, or at once when none was ever given.
  std::chrono::milliseconds restartDelay_{0};
  bool pendingRestart_ = false;
  bool stopping_ = false;
  int starts_ = 0;
  std::optional<QString> restartError_;
};

// --- one seed's world ------------------------------------------------------------------------

struct Snapshot {
  // Taken before and after a step. check() compares the two to tell what the step changed from
  // what it found.
  VpnUiState state;
  ServiceStatus service;
};

QString describeState(const VpnUiState& s) {
  return nameOf(s.phase) + QStringLiteral(" \"") + s.message.value_or(QString()) + u'"';
}

// One seed's chain, service process and diagnostics files, with the bookkeeping the checks need
// across steps. start() must succeed before run(). The order of the members matters, as noted at
// their declarations.
class SoakWorld final {
 public:
  explicit SoakWorld(const SoakPaths& paths)
      : chain_({paths.pluginLibrary, paths.scProgram}, scheduler_, chainOptions()), service_(paths.serviceProgram) {}

  ~SoakWorld() { onState_ = {}; }

  std::optional<QString> start() {
    if (!diagnosticsDir_.isValid()) return QStringLiteral("no temporary folder");
    if (std::optional<QString> error = chain_.start()) return error;  // sets BRISVALE_PIPE_DIR
    if (std::optional<QString> error = service_.start()) return error;
    // Traffic through the tunnel reaches the probe's targets only while the service has it up.
    chain_.probeTargets().setReachable([this] {
      const ServiceStatus status = service_.status();
      return status.tunnelRunning && status.phase == u"connected";
    });
    persistence_ = std::make_unique<DiagnosticPersistence>(chain_.ringLog(), chain_.events(),
                                                           [this] { return diagnosticsDir_.path(); });
    platform::waitForTask(persistence_->init());
    // Read once, before any fault is placed, so that line() finds each id of the plan later
    // without another request that a fault could hit.
    for (const QString& id : kLines) {
      std::optional<NodeInfo> line = chain_.lineFromBackend(id);
      if (!line) return QStringLiteral("the backend has no line ") + id;
      lines_.emplace(id, *line);
    }
    // The keys the backend hands this device, and the credential: never in the clear.
    const std::optional<platform::Json> profile =
        chain_.backend().vpn().profileAnswer(chain_.deviceId(), QStringLiteral("hk-01"), QStringLiteral("soak"));
    if (!profile) return QStringLiteral("no profile for the device");
    for (const char* key : {"client_private_key", "pre_shared_key"}) {
      const QString value = platform::textForm(profile->value(key, platform::Json()));
      // leakedSecret() searches for these values as plain substrings. An empty one would be found
      // in any text and a very short one by accident, so the world refuses to start with fewer
      // than 16 characters.
      if (value.size() < 16) return QStringLiteral("the profile has no ") + QString::fromLatin1(key);
      secrets_ << value;
    }
    secrets_ << ConnectionChain::credential();
    return std::nullopt;
  }

  SoakRunResult run(quint32 seed, int steps, std::chrono::steady_clock::time_point deadline) {
    SoakRunResult result;
    // The plan depends on seed and step count alone. The deadline is looked at between steps and
    // only cuts the plan short, so a run that it ends is no failure.
    const std::vector<SoakStep> plan = soakPlan(seed, steps);
    for (size_t i = 0; i < plan.size(); ++i) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      const SoakStep& step = plan[i];
      const QString head = QStringLiteral("seed=%1 step=%2 %3").arg(seed).arg(i).arg(step.describe());
      QString outcome;
      std::optional<QString> failure = runStep(step, &outcome);
      // Logged and counted before the failure is looked at, so the failing step is the last line
      // of the log and part of the count.
      result.log << head + QStringLiteral(" -> ") + outcome;
      ++result.steps;
      if (failure) {
        const platform::Json journal = chain_.events().toJson();
        result.failure = head + QStringLiteral(": ") + *failure + QStringLiteral(" (ended ") + outcome +
                         QStringLiteral("; last connect ") +
                         QString::fromStdString(platform::dumpJson(journal.value("last_connect", platform::Json()))) +
                         u')';
        // Later steps would start from a state already known to be wrong, so the first failure
        // ends the seed.
        break;
      }
    }
    return result;
  }

 private:
  ConnectionChain::Options chainOptions() {
    ConnectionChain::Options options;
    options.pipeIoBoundMs = kPipeIoBoundMs;
    // ServiceProcess supplies the service instead, on the same pipe folder. Killing one inside
    // this process would take the soak with it.
    options.inProcessTunnelService = false;
    options.profileTimeout = kProfileTimeout;
    // Passes states on to whatever hook the running step has set. Only `this` is captured:
    // onState_ is constructed after chain_, and the chain publishes nothing before its start().
    options.onState = [this](const VpnUiState& state) {
      if (onState_) onState_(state);
    };
    return options;
  }

  // A task of the step, watched to its end.
  struct Watched {
    bool done = false;
    std::optional<QString> error;
  };

  std::shared_ptr<Watched> watch(QCoro::Task<void> task, QString what) {
    auto watched = std::make_shared<Watched>();
    // The lambda captures nothing and takes the task and the record as parameters, because
    // parameters are kept in the coroutine's frame. Captures would belong to the temporary lambda,
    // which is gone after this statement while the coroutine still runs.
    platform::spawn(
        [](QCoro::Task<void> inner, std::shared_ptr<Watched> w) -> QCoro::Task<void> {
          try {
            co_await std::move(inner);
          } catch (const std::exception& e) {
            w->error = QString::fromUtf8(e.what());
          } catch (...) {
            w->error = QStringLiteral("unknown error");
          }
          // Set last and on each path, also after an exception, so that done means the error field
          // is final. Without it a throwing operation would look like a hung one.
          w->done = true;
        }(std::move(task), watched),
        std::move(what));
    return watched;
  }

  // Lets a task with a result be watched like the others. The bool is not needed, since the checks
  // judge the state that results.
  static QCoro::Task<void> dropResult(QCoro::Task<bool> task) { co_await std::move(task); }

  QCoro::Task<void> operationTask(const SoakStep& step) {
    VpnConnectionController& c = chain_.controller();
    switch (step.operation) {
      case SoakOperation::connect:
        select(step.line);
        return c.connect(line(step.line));
      case SoakOperation::disconnect:
        return c.disconnect();
      case SoakOperation::switchLine: {
        // QCoro tasks begin to run when they are created, so this call gets as far as its first
        // suspension while the earlier line is still selected. The connect case above does it the
        // other way round and selects first.
        QCoro::Task<void> task = c.reconnect(line(step.line));
        select(step.line);
        return task;
      }
      case SoakOperation::reconnectCurrent:
        return c.reconnectCurrentNode();
      case SoakOperation::prepareForPicker:
        return c.prepareForNodeSelectionIfNeeded();
      case SoakOperation::failurePanelStop:
        return dropResult(c.disconnectForNodeSwitch(QStringLiteral("failure_panel")));
    }
    // Reached only by a value outside the enum, as each case above returns.
    return c.reconcileWithPlatform();
  }

  QCoro::Task<void> actionTask(const SoakStep& step) {
    VpnConnectionController& c = chain_.controller();
    switch (step.action) {
      case SoakAction::cancel:
        return c.cancelConnect();
      case SoakAction::disconnect:
        return c.disconnect();
      case SoakAction::switchLine: {
        QCoro::Task<void> task = c.reconnect(line(step.actionLine));
        select(step.actionLine);
        return task;
      }
      // runStep() counts a step without an action as already pressed, so this case is not asked
      // for there.
      case SoakAction::none:
        break;
    }
    return c.reconcileWithPlatform();
  }

  // Throws std::out_of_range for an id that start() did not load.
  NodeInfo line(const QString& id) const { return lines_.at(id); }
  // The line the account state holds as selected, as the main screen stores it.
  void select(const QString& id) {
    // A copy of the selection for the checks, which cannot ask the account state for it. Both must
    // change together, so selections go through here.
    selectedLine_ = id;
    chain_.selectLine(line(id));
  }

  void control(const std::string& command) {
    // Only remembered here, since the callers are in the middle of a step; runStep() reports the
    // last one once the operations have ended.
    if (!service_.control(command)) lastControlFailure_ = QString::fromStdString(command);
  }

  // Faults that are in place before the operation starts.
  void applyFault(const SoakFaultSpec& fault) {
    // With count 2, after 3 and every 1 this is " 2 after 3 every 1", and the garbage fault sends
    // "set failure garbage 2 after 3 every 1".
    const std::string pattern = " " + std::to_string(fault.count) + " after " + std::to_string(fault.after) +
                                " every " + std::to_string(fault.every);
    const QString profile = QString::fromLatin1(devstack::VpnArea::kProfile);
    switch (fault.kind) {
      case SoakFault::backendServerError:
        // A body that carries the credential, as a proxy echoing the request might.
        chain_.backend().failNext(
            profile,
            platform::testing::TestResponse::text(
                fault.param, ("upstream failure for Authorization: Bearer " + ConnectionChain::credential()).toUtf8()));
        break;
      case SoakFault::backendStall:
        chain_.backend().failNext(profile, devstack::stall());
        break;
      case SoakFault::backendClose:
        // Twice: the HTTP stack sends a request again once when a kept-alive connection closes.
        chain_.backend().failNext(profile, devstack::closeWithoutAnswer(), 2);
        break;
      case SoakFault::backendMalformed:
        chain_.backend().failNext(profile, devstack::malformedJson(200));
        break;
      case SoakFault::serviceNeverAnswers:
        control("set failure never-answer" + pattern);
        break;
      case SoakFault::serviceGarbage:
        control("set failure garbage" + pattern);
        break;
      case SoakFault::serviceEcho:
        control("set failure echo" + pattern);
        break;
      case SoakFault::serviceRefusesStop:
        control("set disconnect refuse");
        break;
      case SoakFault::serviceLingers:
        // The param drawn by the plan picks the kind: 0 lingers for good, 1 stays delete-pending,
        // 2 lasts a number of queries. A count of 1 to 3 becomes 2 to 4 queries.
        control(fault.param == 0   ? "set active-linger forever"
                : fault.param == 1 ? "set active-linger delete-pending"
                                   : "set active-linger queries " + std::to_string(fault.count + 1));
        break;
      case SoakFault::serviceCrash:
        // The delay is handed over before the crash is armed, so it is known whenever the process
        // ends. The plan's 0 to 12 becomes crash-after 1 to 13, the same number that describe()
        // prints.
        service_.expectCrash(std::chrono::milliseconds(fault.restartDelayMs));
        control("set crash-after " + std::to_string(fault.after + 1));
        break;
      // Nothing to arm: the state hook in runStep() kills the process when the controller reaches
      // the phase of the fault.
      case SoakFault::serviceKilled:
      case SoakFault::none:
        break;
    }
  }

  void clearFaults() {
    // A fault that the step did not use up would otherwise hit the next one, whose checks would
    // not know of it.
    chain_.backend().clearFaults();
    for (const char* command :
         {"set failure none", "set crash-after off", "set disconnect accept", "set active-linger none"}) {
      control(command);
    }
  }

  Snapshot snapshot() { return Snapshot{chain_.state(), service_.status()}; }

  // What a step has under way; timers still queued when it ends find it done.
  struct StepRun {
    SoakStep step;
    bool actionFired = false;
    // Keeps the kill to one per step: the phase may be published several times, and the restarted
    // service has to stay up.
    bool killed = false;
    std::vector<std::shared_ptr<Watched>> tasks;
    bool allDone() const {
      // The list can grow while runStep() waits. Once a press is fired its task counts as well, so
      // the wait ends only after the operation and the press are both over.
      for (const auto& t : tasks) {
        if (!t->done) return false;
      }
      return true;
    }
  };

  void fireAction(const std::shared_ptr<StepRun>& run) {
    // A phase published twice queues two presses, and runStep() may press by itself before a
    // queued one is delivered. The first call wins and the rest do nothing.
    if (run->actionFired) return;
    run->actionFired = true;
    run->tasks.push_back(watch(actionTask(run->step), QStringLiteral("soak action")));
  }

  std::optional<QString> runStep(const SoakStep& step, QString* outcome) {
    // Cleared here so that a refused control command is charged to the step that sent it.
    lastControlFailure_.reset();
    // waitUntilUp() returns false only with an error stored, so the dereference has a value.
    if (!service_.waitUntilUp()) return QStringLiteral("the service did not come back: ") + *service_.restartError();
    const Snapshot before = snapshot();
    auto run = std::make_shared<StepRun>();
    run->step = step;
    run->actionFired = step.action == SoakAction::none;
    // Set before the operation is created, because the task starts at once and may publish its
    // first phases inside that very call.
    onState_ = [this, run](const VpnUiState& state) {
      trackSession(state);
      if (!run->actionFired && state.phase == run->step.actionAt) {
        // Pressed on the next turn of the event loop, as a user would.
        QTimer::singleShot(0, &context_, [this, run] { fireAction(run); });
      }
      for (const SoakFaultSpec& fault : run->step.faults) {
        if (fault.kind == SoakFault::serviceKilled && !run->killed && state.phase == fault.at) {
          run->killed = true;
          // Called from within the state callback and blocking until the process is gone, so the
          // controller goes on from this phase with the service already dead.
          service_.kill(std::chrono::milliseconds(fault.restartDelayMs));
        }
      }
    };

    // In place before the task below exists, for the same reason: its first request could
    // otherwise slip past them.
    for (const SoakFaultSpec& fault : step.faults) applyFault(fault);
    run->tasks.push_back(watch(operationTask(step), QStringLiteral("soak operation")));
    bool ended = spinUntil([&run] { return run->allDone(); }, kStepLimit);
    // Covers a phase that was never published and also a press still waiting in the event loop. In
    // the second case the queued timer later finds actionFired set.
    if (ended && !run->actionFired) {
      fireAction(run);  // the phase never came: pressed once the operation ended
      ended = spinUntil([&run] { return run->allDone(); }, kStepLimit);
    }
    // Presses and kills end with the step, while sessions are still followed for states that
    // arrive late.
    onState_ = [this](const VpnUiState& state) { trackSession(state); };
    if (!ended) {
      *outcome = describeState(chain_.state());
      return QStringLiteral("an operation did not end within %1 s").arg(kStepLimit.count());
    }
    // A kill or crash may have come in the last moments of the step. clearFaults() and the second
    // snapshot need the control socket, so the service has to be back first.
    if (!service_.waitUntilUp()) return QStringLiteral("the service did not come back: ") + *service_.restartError();
    clearFaults();
    // Events are built and journal files written on later turns; let them land.
    platform::waitForTask(scheduler_.delay(0ms));

    const Snapshot after = snapshot();
    *outcome = describeState(after.state) + QStringLiteral(" service=") + after.service.phase +
               (after.service.tunnelRunning ? QStringLiteral("/tunnel") : QString());
    for (const auto& t : run->tasks) {
      // An exception is written into the outcome but is no failure by itself; check() decides by
      // the state left behind.
      if (t->error) *outcome += QStringLiteral(" error=") + *t->error;
    }
    // Comes before check(), whose verdict means nothing when a fault was not really placed.
    if (lastControlFailure_) return QStringLiteral("the simulator did not take \"%1\"").arg(*lastControlFailure_);
    return check(step, before, after, run->killed);
  }

  // A session that gave way to another never owns the state again: the operations did not
  // overlap.
  void trackSession(const VpnUiState& state) {
    // A state without a session counts as an empty name, which is neither retired nor reported.
    // For the sequence A, B, A the change to B retires A, and the return to A is the violation. A,
    // none, A is one as well.
    const QString session = state.sessionId.value_or(QString());
    if (session == currentSession_) return;
    // Only the first violation is kept, as later ones may just follow from it. It is never
    // cleared, and check() returns it before anything else.
    if (!session.isEmpty() && retiredSessions_.contains(session) && !sessionViolation_) {
      sessionViolation_ =
          QStringLiteral("session %1 owned the state again after %2 (%3)")
              .arg(session, currentSession_.isEmpty() ? QStringLiteral("none") : currentSession_, describeState(state));
    }
    if (!currentSession_.isEmpty()) retiredSessions_.insert(currentSession_);
    currentSession_ = session;
  }

  // The texts a failed state may show after this step, by what could have caused it.
  QSet<QString> allowedFailureTexts(const SoakStep& step, const Snapshot& before) const {
    // Gathers the texts of each possible cause instead of predicting one, because two faults and a
    // second press can race and any of them may decide the ending. The one case with a single
    // right answer is tested exactly in check().
    QSet<QString> texts;
    auto add = [&texts](QStringView text) { texts.insert(text.toString()); };
    // A second press that switches lines connects too, so a step whose operation is a disconnect
    // can still end with a connect failure.
    const bool connects = step.operation == SoakOperation::connect || step.operation == SoakOperation::switchLine ||
                          step.operation == SoakOperation::reconnectCurrent || step.action == SoakAction::switchLine;
    const bool maintenance = step.line == kMaintenanceLine || step.actionLine == kMaintenanceLine ||
                             (step.operation == SoakOperation::reconnectCurrent && currentLineIsMaintenance());
    if (connects && maintenance) texts.insert(kNodeNotAllowed);
    // A tunnel still up when a connect begins.
    if (connects && (before.service.tunnelRunning || !step.faults.empty() || step.action != SoakAction::none))
      add(Texts::earlierTunnelStillUp);
    if (connects) {
      if (step.hasFault(SoakFault::backendServerError) || step.hasFault(SoakFault::backendClose) ||
          step.hasFault(SoakFault::backendMalformed)) {
        add(Texts::serviceUnreachable);
      }
      // Kept apart from the other backend faults: a stalled answer ends by the client's own time
      // limit, which has a text of its own.
      if (step.hasFault(SoakFault::backendStall)) add(Texts::profileTimeout);
    }
    const bool pipeOrDeath = anyFault(step, isPipeFault) || anyFault(step, isServiceDeath);
    if (pipeOrDeath || anyFault(step, isStopFault)) {
      add(Texts::disconnectFailedTunnelMayRun);
      add(Texts::switchStopFailedTunnelUp);
      add(Texts::switchStopFailed);
      add(Texts::earlierTunnelStillUp);  // a stop whose per-connection service outlived it
    }
    if (pipeOrDeath) {
      add(Texts::connectFailed);  // the connect request refused or lost
      texts.insert(WindowsVpnIpcFailure::ipcUnavailable().userMessage());
    }
    // A refusal repeating the connect request names the device ("VPN App"): the text rule of
    // a "VPN" error.
    if (step.hasFault(SoakFault::serviceEcho)) add(Texts::vpnStartFailed);
    if (anyFault(step, isServiceDeath)) {
      // A service that died is installed while it is started again ("not installed" is never
      // right): its restart may outlast the client's wait for it.
      texts.insert(WindowsVpnIpcFailure::serviceStartFailed(QString()).userMessage());
      add(Texts::vpnStartFailed);  // the tunnel went with the service before it came up
    }
    return texts;
  }

  bool currentLineIsMaintenance() const { return selectedLine_ == kMaintenanceLine; }

  std::optional<QString> check(const SoakStep& step, const Snapshot& before, const Snapshot& after, bool killed) {
    const VpnUiState& s = after.state;
    // The checks run from the general to the narrow and the first one broken is reported. The
    // operations have ended by now, so a busy phase or a second owner cannot be explained by work
    // still under way.
    if (sessionViolation_) return *sessionViolation_;
    if (isBusyPhase(s.phase)) return QStringLiteral("a busy phase was left behind");
    // Must come before the comparisons: without an answer tunnelRunning is false by default and
    // would pass for a stopped tunnel.
    if (!after.service.answered) return QStringLiteral("the simulator does not answer");

    // The state agrees with the service.
    if (isConnectPhase(s.phase) && !(after.service.tunnelRunning && after.service.phase == u"connected")) {
      return QStringLiteral("connected while the service reports phase %1, tunnel %2")
          .arg(after.service.phase, after.service.tunnelRunning ? "running" : "down");
    }
    // Only idle promises that no tunnel runs. A failed state may leave one up, as a connect that
    // never reaches connected does until the picker's preparation stops it.
    if (s.phase == Phase::idle && after.service.tunnelRunning) {
      return QStringLiteral("idle while the service still runs a tunnel");
    }

    // The message of a connected state is the one of the line it connected.
    if (isConnectPhase(s.phase)) {
      const QString expected = connectedText(connectedLine(step, before));
      // A session older than this step keeps the message of its own line, while the selection may
      // have moved. A connect to jp-01 while hk-01 is up selects jp-01 but leaves the hk-01
      // session alone, so only a new session is compared.
      if (s.message != expected && s.sessionId != before.state.sessionId) {
        return QStringLiteral("connected with \"%1\", expected \"%2\"").arg(s.message.value_or(QString()), expected);
      }
    }

    // A failure says what caused it.
    const bool changed =
        s.sessionId != before.state.sessionId || s.phase != before.state.phase || s.message != before.state.message;
    // A failure that was already there before the step had its causes in an earlier one and is not
    // judged again.
    if (s.phase == Phase::failed && changed) {
      QString text = s.message.value_or(QString());
      if (text.startsWith(kTestingPrefix)) {
        // The prefix is accepted when the test line is the target of the operation, the target of
        // the press or the current selection. It is then cut off, so the rest can be looked up
        // like the text of an ordinary line.
        if (step.line != kTestingLine && step.actionLine != kTestingLine && selectedLine_ != kTestingLine) {
          return QStringLiteral("the test-line prefix on another line: \"%1\"").arg(text);
        }
        text = text.mid(kTestingPrefix.size());
      }
      // A failed probe shows its own text; here only a tunnel that went with its service makes
      // the probe fail.
      const bool probeText = s.lastFailureAfterNativeStart && s.lastSelfCheck &&
                             text == s.lastSelfCheck->probe.userMessage() && anyFault(step, isServiceDeath);
      if (!probeText && !allowedFailureTexts(step, before).contains(text)) {
        return QStringLiteral("failed with \"%1\", which no cause of this step maps to").arg(text);
      }
    }

    // Without faults and second presses, each operation ends as it says.
    if (step.faults.empty() && step.action == SoakAction::none && !killed) {
      if (std::optional<QString> wrong = cleanOutcome(step, before, after)) return wrong;
    }
    // One backend fault on a connect from a clean start gives exactly its mapped text.
    if (step.faults.size() == 1 && isBackendFault(step.faults[0].kind) && step.action == SoakAction::none &&
        step.operation == SoakOperation::connect && !isConnectPhase(before.state.phase) &&
        !before.service.tunnelRunning && step.line != kMaintenanceLine) {
      // For sg-01 with a stall this is the prefix followed by the time-out text; for hk-01 with a
      // 503 it is the unreachable text alone. The conditions above shut out whatever else could
      // decide the ending: a second fault, a press, a tunnel already up, the maintenance refusal.
      const QString expected = (step.line == kTestingLine ? kTestingPrefix : QString()) +
                               (step.faults[0].kind == SoakFault::backendStall ? Texts::profileTimeout.toString()
                                                                               : Texts::serviceUnreachable.toString());
      if (s.phase != Phase::failed || s.message != expected) {
        return QStringLiteral("expected the failure \"%1\"").arg(expected);
      }
    }
    if (std::optional<QString> leak = leakedSecret()) return leak;
    if (isConnectPhase(s.phase) && s.sessionId != before.state.sessionId) connectedLine_ = selectedLine_;
    return std::nullopt;
  }

  // The line a connect of this step aimed at: the one selected last.
  QString connectedLine(const SoakStep& step, const Snapshot& before) const {
    Q_UNUSED(step);
    Q_UNUSED(before);
    return selectedLine_;
  }

  QString connectedText(const QString& lineId) const {
    // Nothing was ever selected, so there is no line to name.
    if (lineId.isEmpty()) return QString();
    // Asked before the country, so the test line keeps its own text wherever it is.
    if (lineId == kTestingLine) return Texts::connectedTesting.toString();
    if (lines_.at(lineId).country == u"CN") return Texts::connectedChina.toString();
    return Texts::connectedOutbound.toString();
  }

  std::optional<QString> cleanOutcome(const SoakStep& step, const Snapshot& before, const Snapshot& after) const {
    const VpnUiState& s = after.state;
    const bool clean = !before.service.tunnelRunning;
    switch (step.operation) {
      case SoakOperation::connect:
        // Pressing connect while connected must leave the running session in place, even when the
        // step names another line. The phase itself is not judged here.
        if (isConnectPhase(before.state.phase)) {
          if (s.sessionId != before.state.sessionId)
            return QStringLiteral("a connect while connected changed the state");
          return std::nullopt;
        }
        // With a tunnel already up the connect may rightly be refused, and the maintenance line is
        // refused in any case, so neither counts as a clean connect.
        if (clean && step.line != kMaintenanceLine && !isConnectPhase(s.phase)) {
          return QStringLiteral("a clean connect did not connect");
        }
        break;
      case SoakOperation::switchLine:
        // Judged also when a tunnel was up before, since replacing it is part of a switch.
        if (step.line != kMaintenanceLine && !isConnectPhase(s.phase)) {
          return QStringLiteral("a clean switch did not connect");
        }
        break;
      case SoakOperation::reconnectCurrent:
        // Without a selection there is nothing to reconnect to, and any ending is let pass.
        if (!selectedLine_.isEmpty() && selectedLine_ != kMaintenanceLine && !isConnectPhase(s.phase)) {
          return QStringLiteral("a clean reconnect did not connect");
        }
        break;
      case SoakOperation::disconnect:
      case SoakOperation::failurePanelStop:
        if (s.phase != Phase::idle) return QStringLiteral("a clean stop did not end idle");
        break;
      case SoakOperation::prepareForPicker:
        // Coming from a connected state the tunnel may stay while the picker is open. From any
        // other state, a failed one for instance, the preparation has to stop what still runs.
        if (!isConnectPhase(before.state.phase) && after.service.tunnelRunning) {
          return QStringLiteral("the picker's preparation left a tunnel running");
        }
        break;
    }
    return std::nullopt;
  }

  // A secret of the session in the ring log or the journal, in memory or on disk.
  std::optional<QString> leakedSecret() {
    const QString ring = chain_.ringLog().snapshotLines().join(u'\n');
    const QString journal = QString::fromStdString(platform::dumpJson(chain_.events().toJson()));
    auto fileText = [](const QString& path) {
      QFile file(path);
      // A file that cannot be opened reads as empty text and so holds no secret.
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString ringFile = fileText(persistence_->ringFilePath());
    const QString eventsFile = fileText(persistence_->eventsFilePath());
    for (const QString& secret : secrets_) {
      for (const auto& [where, text] : {std::pair{"ring log", &ring}, std::pair{"journal", &journal},
                                        std::pair{"ring file", &ringFile}, std::pair{"events file", &eventsFile}}) {
        if (text->contains(secret)) {
          // Quotes up to 200 characters, beginning 80 before the hit so that the writer can be
          // recognised. A secret at position 500 is shown from 420 on; one at position 30 would
          // give -50, which is raised to 0.
          return QStringLiteral("a secret in the clear in the %1: %2")
              .arg(QString::fromLatin1(where), text->mid(std::max<qsizetype>(0, text->indexOf(secret) - 80), 200));
        }
      }
    }
    return std::nullopt;
  }

  // First of the members and so the last to go, because the chain keeps a reference to it.
  platform::RealScheduler scheduler_{kTimeScale};
  QTemporaryDir diagnosticsDir_;
  ConnectionChain chain_;
  ServiceProcess service_;
  // Works on the ring log and events of chain_, and is declared after it so that it is destroyed
  // before them.
  std::unique_ptr<DiagnosticPersistence> persistence_;
  std::map<QString, NodeInfo> lines_;
  QStringList secrets_;
  // Context of the queued presses. It goes before chain_, and a press not yet delivered is dropped
  // with it instead of reaching a controller that is gone.
  QObject context_;
  std::function<void(const VpnUiState&)> onState_;
  QString currentSession_;
  QSet<QString> retiredSessions_;
  std::optional<QString> sessionViolation_;
  std::optional<QString> lastControlFailure_;
  QString selectedLine_;   // the line of the account state's selection
  QString connectedLine_;  // the line of the last verified connect
};

}  // namespace

QString SoakFaultSpec::describe() const {
  QString text = QString::fromLatin1(faultName(kind));
  // Gives, for example, "service_garbage(2 after 3 every 1)". The details are added only for the
  // kinds that use them, although the plan draws them for each fault.
  if (isPipeFault(kind)) text += QStringLiteral("(%1 after %2 every %3)").arg(count).arg(after).arg(every);
  if (kind == SoakFault::backendServerError) text += QStringLiteral("(%1)").arg(param);
  if (kind == SoakFault::serviceLingers) text += QStringLiteral("(kind %1)").arg(param);
  if (kind == SoakFault::serviceCrash) text += QStringLiteral("(at %1, down %2 ms)").arg(after + 1).arg(restartDelayMs);
  if (kind == SoakFault::serviceKilled)
    text += QStringLiteral("(at %1, down %2 ms)").arg(nameOf(at)).arg(restartDelayMs);
  return text;
}

bool SoakStep::hasFault(SoakFault kind) const {
  return anyFault(*this, [kind](SoakFault f) { return f == kind; });
}

QString SoakStep::describe() const {
  // A full line reads "connect hk-01 +cancel@connecting fault=backend_5xx(503)", which together
  // with the seed and step number identifies the step in the log.
  QString text = QString::fromLatin1(operationName(operation));
  if (!line.isEmpty()) text += u' ' + line;
  if (action != SoakAction::none) {
    text += QStringLiteral(" +%1@%2").arg(QString::fromLatin1(actionName(action)), nameOf(actionAt));
    if (!actionLine.isEmpty()) text += u' ' + actionLine;
  }
  for (const SoakFaultSpec& fault : faults) text += QStringLiteral(" fault=") + fault.describe();
  return text;
}

// The same seed gives the same plan, and a longer plan begins with the steps of a shorter one,
// because the draws are taken one after another from a single engine. Adding, removing or moving a
// draw changes what follows it for each seed, so a seed noted from an earlier failure would no
// longer replay it.
std::vector<SoakStep> soakPlan(quint32 seed, int steps) {
  SoakRandom random(seed);
  const std::vector<QString> lines(kLines.begin(), kLines.end());
  const std::vector<Phase> connectPhases = {Phase::preparing, Phase::requestingProfile, Phase::connecting,
                                            Phase::verifying};
  const std::vector<Phase> killPhases = {Phase::preparing, Phase::requestingProfile, Phase::connecting,
                                         Phase::verifying, Phase::disconnecting};
  const std::vector<int> restartDelays = {0, 50, 300};
  std::vector<SoakStep> plan;
  plan.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    SoakStep step;
    // The weights stand in the order of the enum's values and add up to 94. A roll of 40 loses the
    // first 32, and the 8 left is below 18, so it gives value 1.
    step.operation = static_cast<SoakOperation>(random.weighted({32, 18, 20, 8, 10, 6}));
    if (step.operation == SoakOperation::connect || step.operation == SoakOperation::switchLine) {
      // The maintenance line rarely: its answer is always the same refusal.
      step.line = random.percent(5) ? kMaintenanceLine : lines[static_cast<size_t>(random.below(5))];
    }
    if (step.operation != SoakOperation::prepareForPicker && random.percent(25)) {
      // Adding 1 steps over the first enum value, none. The weights 60, 20 and 20 then belong to
      // the three real presses.
      step.action = static_cast<SoakAction>(1 + random.weighted({60, 20, 20}));
      // The phase may be one that the operation never passes through; runStep() then presses after
      // the operation has ended.
      step.actionAt = random.pick(connectPhases);
      if (step.action == SoakAction::switchLine) step.actionLine = lines[static_cast<size_t>(random.below(5))];
    }
    const auto drawFault = [&random, &killPhases, &restartDelays](int excludedSort) {
      SoakFaultSpec fault;
      // Draws again until the sort differs. The loop ends because each sort has kinds with a
      // weight above zero, whichever one is excluded; -1 equals no sort and excludes none.
      do {
        fault.kind = static_cast<SoakFault>(1 + random.weighted({8, 3, 6, 6, 8, 8, 6, 8, 6, 8, 6}));
      } while (faultSort(fault.kind) == excludedSort);
      // Drawn for each fault whether its kind uses them or not: after is 0 to 12, count 1 to 3 and
      // every 1 to 3, with 1 the likeliest for the last.
      fault.after = random.below(13);
      fault.count = 1 + random.below(3);
      fault.every = 1 + random.weighted({6, 3, 1});
      fault.restartDelayMs = random.pick(restartDelays);
      if (fault.kind == SoakFault::backendServerError) fault.param = random.pick(std::vector<int>{500, 502, 503});
      if (fault.kind == SoakFault::serviceLingers) fault.param = random.below(3);
      if (fault.kind == SoakFault::serviceKilled) fault.at = random.pick(killPhases);
      return fault;
    };
    // 45 of 100 steps get a fault and a quarter of those a second one, so about 11 in 100 steps
    // carry a burst.
    if (random.percent(45)) {
      step.faults.push_back(drawFault(-1));
      // A burst: a second fault of another sort.
      if (random.percent(25)) step.faults.push_back(drawFault(faultSort(step.faults[0].kind)));
    }
    plan.push_back(step);
  }
  return plan;
}

SoakRunResult runSoak(const SoakPaths& paths, quint32 seed, int steps, std::chrono::steady_clock::time_point deadline) {
  // Each seed gets a new world, so nothing of an earlier seed can influence it. When the world
  // does not start, that is reported as the failure of the seed, without any step having run.
  SoakWorld world(paths);
  if (std::optional<QString> error = world.start()) {
    SoakRunResult result;
    result.failure = QStringLiteral("seed=%1: the world did not start: %2").arg(seed).arg(*error);
    return result;
  }
  return world.run(seed, steps, deadline);
}

}  // namespace brisvale::testing
