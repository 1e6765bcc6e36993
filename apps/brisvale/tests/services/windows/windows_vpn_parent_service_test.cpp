// The readiness check of the tunnel service and the wait for the per-connection service, with a
// scripted `sc` and probe in virtual time.

#include "services/windows/windows_vpn_parent_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/async/virtual_scheduler.h"
#include "platform/core/error_text.h"
#include "platform/embedding/channel_error.h"
#include "services/windows/windows_active_service_wait.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "windows_service_test_support.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using platform::CommandResult;
using platform::Json;
using testing::kScProgram;
using testing::scFailed;
using testing::scMissing;
using testing::scRunning;
using testing::scStatus;

// Both lists are compared whole with a call's arguments, so an extra or reordered argument counts
// as an unexpected command.
const QStringList kQuery{"query", "TarnwickVpnTunnel"};
const QStringList kStart{"start", "TarnwickVpnTunnel"};

// The pipe's answer stays an unparsed string in `raw`; `ok` is a separate verdict, so a case can
// make the two disagree.
Json pluginReply(const std::string& raw, bool ok) { return Json::object({{"raw", raw}, {"ok", ok}}); }

// The readiness map as it starts, with a case's final values laid over it.
Json readinessWith(const Json& overrides) {
  // The doubled backslashes are JSON escapes inside a raw string, so the parsed path has single
  // ones. The map must list the full set of keys, because the test compares complete dumps.
  Json map = Json::parse(R"({"is_installer_mode":false,
    "service_exe_path":"C:\\Users\\u\\app\\service\\TarnwickVpnService.exe",
    "service_installed":false,"service_status_before_connect":"unknown","service_start_attempted":false,
    "service_status_after_start":"unknown","pipe_wait_attempted":false,"pipe_wait_ms":0,"pipe_available":false,
    "service_start_error":null,"ipc_error":null})");
  // An override replaces a starting value or adds a new key. A misspelled key therefore shows up
  // as an extra entry in the expected dump and fails the comparison.
  for (const auto& [key, value] : overrides.items()) map[key] = value;
  return map;
}

// One scripted run of the readiness check: the first fields drive the fakes, the later ones are
// the expected outcome. Times are virtual, so a 15 s wait costs no real time and can be compared
// exactly.
struct ReadinessCase {
  const char* name;
  // The parent service's `sc query` answer at a virtual time; index: queries before this one.
  std::function<CommandResult(std::chrono::milliseconds now, int index)> query;
  // When present, the test also expects exactly one `sc start`.
  std::optional<CommandResult> start;  // absent: sc start must not run
  // The probe's reply at a virtual time; absent: the probe throws a channel error.
  std::function<std::optional<Json>(std::chrono::milliseconds now)> probe;
  // Compared with the text of the caught exception, or of a null exception pointer when nothing
  // was thrown.
  QString error;                      // text form of the failure; empty for a ready service
  Json map;                           // the recorded map's final values (over the starting ones)
  std::chrono::milliseconds elapsed;  // virtual time the check took
  // Counts calls, throwing ones included. With one probe at time zero and one each 250 ms, an
  // answer at 1 s takes 1000 / 250 + 1 = 5 probes and a 10 s wait takes 10000 / 250 + 1 = 41.
  int probes;
};

void PrintTo(const ReadinessCase& c, std::ostream* os) { *os << c.name; }

// Captures the result by value, since the returned function is stored in the case and called long
// after this parameter is gone.
auto always(CommandResult result) {
  return [result](std::chrono::milliseconds, int) { return result; };
}
// The first query gives `first`, every later one RUNNING.
auto thenRunning(CommandResult first) {
  // The index counts queries and is not moved by `sc start`, so the first query after a start
  // already sees RUNNING.
  return [first](std::chrono::milliseconds, int index) { return index == 0 ? first : scRunning(); };
}
auto answersAfter(std::chrono::milliseconds at) {
  return [at](std::chrono::milliseconds now) -> std::optional<Json> {
    // The bound is inclusive: with `at` = 1 s the probe at exactly 1000 ms succeeds, while the one
    // at 750 ms still gets the refusal.
    return now >= at ? pluginReply(R"({"ok":true,"phase":"disconnected"})", true)
                     : pluginReply(R"({"ok":false,"error":"pipe_unavailable"})", false);
  };
}

// Expected values for a service that was running from the start. The status after start reads
// "running" even though no start was attempted, and the pipe wait counts as attempted even when
// the first probe succeeds. `pipe_wait_ms` is left out, so it keeps its starting 0.
const Json kReady = Json::parse(R"({"service_installed":true,"service_status_before_connect":"running",
  "service_status_after_start":"running","pipe_wait_attempted":true,"pipe_available":true})");

// Builds the table in code because several expected maps are copies of `kReady` with a few values
// changed. A null probe marks a path that must end before the pipe is asked; those cases expect 0
// probes.
std::vector<ReadinessCase> readinessCases() {
  const CommandResult stopped = scStatus("TarnwickVpnTunnel", 1, "STOPPED");
  const CommandResult pending = scStatus("TarnwickVpnTunnel", 2, "START_PENDING");
  const CommandResult started = scStatus("TarnwickVpnTunnel", 2, "START_PENDING");  // sc start prints the state
  // A start that worked differs from `kReady` in two entries: the state seen before it and the
  // attempt flag. Exit code 1056, already running, is expected to give this same map.
  Json startedOverrides = kReady;
  startedOverrides["service_status_before_connect"] = "stopped";
  startedOverrides["service_start_attempted"] = true;
  // Holds the same values as `startedOverrides`: the 15 s spent waiting for RUNNING appear in the
  // elapsed time, not in `pipe_wait_ms`, which stays 0.
  Json late = startedOverrides;
  Json pipeMs = kReady;
  // Matches the probe that first answers at 1 s; the recorded wait is the virtual time until that
  // answer.
  pipeMs["pipe_wait_ms"] = 1000;
  Json noPipe = kReady;
  // The three pipe failures share this map: a refusal, a false flag and a throwing probe all end
  // after 10 s with the same error word, whatever the reply's raw text says.
  noPipe.update(Json::parse(R"({"pipe_available":false,"pipe_wait_ms":10000,"ipc_error":"pipe_unavailable"})"));
  // After the name come the query, start and probe scripts, then the error text, the map, the
  // elapsed time and the probe count. A service found in START_PENDING is still sent a start, as
  // the never-running case expects. When `sc` itself cannot run, the command's own error text is
  // expected both as the exception's text and in `ipc_error`.
  return {
      {"already_running", always(scRunning()), std::nullopt, answersAfter(0ms), "", kReady, 0ms, 1},
      {"started_at_once", thenRunning(stopped), started, answersAfter(0ms), "", startedOverrides, 0ms, 1},
      // RUNNING only in the final query after the 15 s.
      {"running_at_the_final_query",
       [stopped, pending](std::chrono::milliseconds now, int index) {
         // Polls before 15 s see START_PENDING and the state turns to RUNNING at the very moment
         // the never-running case gives up. Together the two cases fix both sides of the deadline:
         // success and failure each take exactly 15 s.
         return index == 0 ? stopped : now >= 15s ? scRunning() : pending;
       },
       started, answersAfter(0ms), "", late, 15s, 1},
      {"start_already_running_1056", thenRunning(stopped),
       scFailed(1056, "StartService", "An instance of the service is already running."), answersAfter(0ms), "",
       startedOverrides, 0ms, 1},
      {"start_refused", always(stopped), scFailed(5, "StartService", "Access is denied."), nullptr,
       "W-RUNTIME-SERVICE-START-FAILED: sc start failed",
       Json::parse(R"({"service_installed":true,"service_status_before_connect":"stopped",
         "service_start_attempted":true,"service_status_after_start":"stopped","service_start_error":"sc start failed"})"),
       0ms, 0},
      {"never_running", always(pending), started, nullptr,
       "W-RUNTIME-SERVICE-START-FAILED: service did not reach running",
       Json::parse(R"({"service_installed":true,"service_status_before_connect":"start_pending",
         "service_start_attempted":true,"service_status_after_start":"start_pending",
         "service_start_error":"service did not reach running"})"),
       15s, 0},
      {"not_installed", always(scMissing()), std::nullopt, nullptr,
       QStringLiteral("W-RUNTIME-SERVICE-MISSING: ") + WindowsVpnIpcFailure::serviceMissing().userMessage(),
       Json::parse(R"({"service_status_before_connect":"not_installed"})"), 0ms, 0},
      // An access-denied query gives no state: a start is tried.
      {"query_denied_then_started", thenRunning(scFailed(5, "OpenService", "Access is denied.")), started,
       answersAfter(0ms), "",
       [] {
         // The refused query is recorded as "unknown", not as "not_installed". The start and the
         // RUNNING that follows bring the other entries to their ready values.
         Json j = kReady;
         j["service_status_before_connect"] = "unknown";
         j["service_start_attempted"] = true;
         return j;
       }(),
       0ms, 1},
      {"pipe_answers_after_a_second", always(scRunning()), std::nullopt, answersAfter(1s), "", pipeMs, 1s, 5},
      {"pipe_never_answers", always(scRunning()), std::nullopt, answersAfter(1h),
       "W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable", noPipe, 10s, 41},
      // `"ok": true` with a blank: the plug-in's flag is false, so it is no answer.
      {"pipe_answers_with_a_blank", always(scRunning()), std::nullopt,
       [](std::chrono::milliseconds) -> std::optional<Json> { return pluginReply(R"({"ok": true})", false); },
       "W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable", noPipe, 10s, 41},
      // Probe errors count as no answer.
      {"probe_throws", always(scRunning()), std::nullopt,
       [](std::chrono::milliseconds) -> std::optional<Json> { return std::nullopt; },
       "W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable", noPipe, 10s, 41},
      {"sc_cannot_run", always(CommandResult::notStarted("could not start /standin/sc: No such file")), std::nullopt,
       nullptr, "sc query TarnwickVpnTunnel failed: could not start /standin/sc: No such file",
       Json::parse(R"({"ipc_error":"sc query TarnwickVpnTunnel failed: could not start /standin/sc: No such file"})"),
       0ms, 0},
  };
}

// The fakes are a base class and not members, so they are constructed before `service`, which is
// built from them, and destroyed after it.
class ParentServiceTest : public ::testing::Test, protected testing::FakeServiceSeams {
 protected:
  ParentServiceTest() : service(seams()) { environment.set("PROGRAMFILES", "C:\\Program Files"); }

  // The scripted answers and the elapsed-time check read this same virtual clock.
  std::chrono::milliseconds now() const { return scheduler.elapsed(); }

  WindowsVpnParentService service;
};

// Adds the parameter through `WithParamInterface`, because the fixture already derives from
// `::testing::Test` and `TestWithParam` would bring in a second copy of that base.
class ReadinessTest : public ParentServiceTest, public ::testing::WithParamInterface<ReadinessCase> {};

// Runs one readiness check against the scripted `sc` and probe, keeps whatever it throws, then
// compares the error text, the recorded map, the virtual duration, the call counts and the log.
TEST_P(ReadinessTest, RecordsTheMapAndFailsWithItsCode) {
  const ReadinessCase& c = GetParam();
  int queries = 0;
  commands.handle(kScProgram, [&](const platform::FakeCommandRunner::Call& call) {
    // The index is passed before it is incremented, so the first query gets 0.
    if (call.args == kQuery) return c.query(now(), queries++);
    if (call.args == kStart && c.start) return *c.start;
    // A start in a case without a scripted one lands here too. `ADD_FAILURE` does not stop the
    // test, so a result still has to be returned.
    ADD_FAILURE() << "unexpected sc " << call.args.join(' ').toStdString();
    return CommandResult::notStarted("unexpected");
  });
  int probes = 0;
  // The captures of a coroutine lambda live in the closure, not in the coroutine frame. The
  // closure is therefore held in a named variable that stays in scope for the whole
  // `scheduler.run`, as do the locals it refers to.
  WindowsVpnParentService::IpcStatusProbe probe = [&]() -> QCoro::Task<Json> {
    ++probes;
    const std::optional<Json> reply = c.probe ? c.probe(now()) : std::nullopt;
    // Reached by a probe that returns nothing and by a null probe alike; in the latter case the
    // expected count of 0 also fails the test.
    if (!reply) throw platform::ChannelError::noHandler("tarnwick.windows_vpn/ipc", "status");
    co_return *reply;
  };

  std::exception_ptr error;
  try {
    scheduler.run(service.ensureReadyForIpc(probe));
  } catch (...) {
    // Kept as a pointer so that one comparison serves failures of different types as well as
    // success, where it stays null.
    error = std::current_exception();
  }
  EXPECT_EQ(platform::describeError(error), c.error);
  // If nothing was recorded the left side is the dump of a null value, which cannot equal a full
  // map. Comparing the dumps also checks the entries that a case does not override.
  EXPECT_EQ(readiness.snapshotFields().value_or(Json()).dump(), readinessWith(c.map).dump());
  EXPECT_EQ(now(), c.elapsed);
  EXPECT_EQ(probes, c.probes);
  EXPECT_EQ(commands.callCount(kScProgram, kStart), c.start ? 1 : 0);
  if (c.error.isEmpty()) {
    // A ready service logs exactly one line. The elapsed seconds are padded to two digits, so the
    // 15 s case expects 08:00:15.000Z with pipe_ms=0 and the one-second pipe case 08:00:01.000Z
    // with pipe_ms=1000. This works for whole seconds below 60.
    EXPECT_EQ(
        log.snapshotLines(),
        QStringList{
            QStringLiteral(
                "2026-06-26T08:00:%1.000Z [windows_parent_service] ready status=running pipe_ms=%2 installer=false")
                .arg(c.elapsed.count() / 1000, 2, 10, QChar(u'0'))
                .arg(c.map.value("pipe_wait_ms", 0))});
  } else {
    // A failed check logs nothing itself; the caller learns of it through the exception.
    EXPECT_TRUE(log.snapshotLines().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReadinessTest, ::testing::ValuesIn(readinessCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The table compares texts, so the exception types are checked here. Neither path gets as far as
// the probe, and its null reply plays no part.
TEST_F(ParentServiceTest, FailuresAreTheTypedErrors) {
  commands.script(kScProgram, kQuery, scMissing());
  EXPECT_THROW(scheduler.run(service.ensureReadyForIpc([]() -> QCoro::Task<Json> { co_return Json(); })),
               WindowsVpnIpcFailure);
  // An `sc` that cannot be run says nothing about the service, so it surfaces as a command error
  // and not as an IPC failure with a user message.
  commands.script(kScProgram, kQuery, CommandResult::notStarted("gone"));
  EXPECT_THROW(scheduler.run(service.ensureReadyForIpc([]() -> QCoro::Task<Json> { co_return Json(); })),
               WindowsCommandError);
}

// ---- layout ----

struct LayoutCase {
  const char* name;
  // Decides how paths are compared and joined, which lets Windows and POSIX rules be tested on one
  // host.
  PathStyle style;
  // Absent means the variable is unset, not empty.
  std::optional<QString> programFiles;
  QString program;
  // Files placed in the fake file system before the layout is detected.
  QStringList existing;
  bool installer;
  QString servicePath;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ParentServiceTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, InstallerModeAndServicePath) {
  const LayoutCase& c = GetParam();
  if (c.programFiles)
    environment.set("PROGRAMFILES", *c.programFiles);
  else
    environment.unset("PROGRAMFILES");
  for (const QString& path : c.existing) files.addFile(path);
  // A second service is needed because the fixture's own was built with the default path style.
  WindowsVpnParentService styled(seams(c.style));
  const LayoutInfo layout = styled.detectLayout(c.program);
  EXPECT_EQ(layout.isInstallerMode, c.installer);
  EXPECT_EQ(layout.serviceExePath, c.servicePath);
}

// Serves both as an expected path and, in one case, as the file whose presence alone turns on
// installer mode.
const QString kInstalled = QStringLiteral("C:\\Program Files\\Tarnwick\\service\\TarnwickVpnService.exe");

// A program under the installation root counts as installed at any depth, and the service is then
// expected under the root, not beside the program. The root must match as a whole folder name, so
// TarnwickOld does not qualify. Windows ignores case and slash direction, but the result keeps the
// variable's spelling without doubling its trailing separator. Outside the root, the cases with
// and without a service file beside the program expect the same path and differ in the flag.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest,
                         ::testing::Values(LayoutCase{"in_the_root",
                                                      PathStyle::windows,
                                                      "C:\\Program Files",
                                                      "C:\\Program Files\\Tarnwick\\brisvale.exe",
                                                      {},
                                                      true,
                                                      kInstalled},
                                           LayoutCase{"root_differs_in_case_and_slashes",
                                                      PathStyle::windows,
                                                      "c:/program files\\",
                                                      "C:\\PROGRAM FILES\\tarnwick\\brisvale.exe",
                                                      {},
                                                      true,
                                                      "c:/program files\\Tarnwick\\service\\TarnwickVpnService.exe"},
                                           LayoutCase{"in_a_sub_folder_of_the_root",
                                                      PathStyle::windows,
                                                      "C:\\Program Files",
                                                      "C:\\Program Files\\Tarnwick\\bin\\x64\\brisvale.exe",
                                                      {},
                                                      true,
                                                      kInstalled},
                                           LayoutCase{"installed_service_exists",
                                                      PathStyle::windows,
                                                      "C:\\Program Files",
                                                      "D:\\apps\\brisvale.exe",
                                                      {kInstalled},
                                                      true,
                                                      kInstalled},
                                           LayoutCase{"service_beside_the_program",
                                                      PathStyle::windows,
                                                      "C:\\Program Files",
                                                      "D:\\apps\\brisvale.exe",
                                                      {"D:\\apps\\service\\TarnwickVpnService.exe"},
                                                      true,
                                                      "D:\\apps\\service\\TarnwickVpnService.exe"},
                                           LayoutCase{"neither",
                                                      PathStyle::windows,
                                                      "C:\\Program Files",
                                                      "D:\\apps\\brisvale.exe",
                                                      {},
                                                      false,
                                                      "D:\\apps\\service\\TarnwickVpnService.exe"},
                                           LayoutCase{
                                               "a_look_alike_root_is_not_the_root",
                                               PathStyle::windows,
                                               "C:\\Program Files",
                                               "C:\\Program Files\\TarnwickOld\\brisvale.exe",
                                               {},
                                               false,
                                               "C:\\Program Files\\TarnwickOld\\service\\TarnwickVpnService.exe"},
                                           LayoutCase{"program_files_unset",
                                                      PathStyle::windows,
                                                      std::nullopt,
                                                      "C:\\Program Files\\Tarnwick\\brisvale.exe",
                                                      {},
                                                      true,
                                                      kInstalled},
                                           LayoutCase{"posix_installation",
                                                      PathStyle::posix,
                                                      "/tmp/pf",
                                                      "/tmp/pf/Tarnwick/brisvale",
                                                      {},
                                                      true,
                                                      "/tmp/pf/Tarnwick/service/TarnwickVpnService.exe"},
                                           LayoutCase{"posix_is_case_sensitive",
                                                      PathStyle::posix,
                                                      "/tmp/pf",
                                                      "/tmp/PF/tarnwick/brisvale",
                                                      {},
                                                      false,
                                                      "/tmp/PF/tarnwick/service/TarnwickVpnService.exe"},
                                           LayoutCase{"posix_unset",
                                                      PathStyle::posix,
                                                      std::nullopt,
                                                      "/opt/Tarnwick/brisvale",
                                                      {},
                                                      true,
                                                      "/opt/Tarnwick/service/TarnwickVpnService.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the per-connection service ----

class ActiveServiceWaitTest : public ::testing::Test {
 protected:
  const QStringList activeQuery{"query", "TarnwickVpnTunnel$Active"};
  // Declared first because the members below take references to it, and members are initialised in
  // declaration order.
  platform::VirtualScheduler scheduler;
  platform::FakeCommandRunner commands{scheduler};
  testing::SlowCommandRunner slow{commands, scheduler, 40ms};  // each query costs 40 ms
  WindowsScRunner sc{slow, kScProgram};
  WindowsActiveServiceWait wait{sc, scheduler};
  std::vector<std::string> polls;
  // Writes each poll as one string, such as "stop_pending 40" or, with deletion pending,
  // "stop_pending pending 40", so a whole sequence can be compared at once.
  WindowsActiveServiceWait::PollCallback record = [this](const QString& state, bool deletePending, qint64 ms) {
    polls.push_back(state.toStdString() + (deletePending ? " pending " : " ") + std::to_string(ms));
  };
};

TEST_F(ActiveServiceWaitTest, AlreadyGoneTakesOneQuery) {
  commands.script(kScProgram, activeQuery, scMissing());
  const ActiveServiceWaitResult result = scheduler.run(wait.waitUntilAbsent(record));
  EXPECT_TRUE(result.absent);
  EXPECT_EQ(result.statusAfterStop, "not_installed");
  // The reported wait includes the query's own 40 ms, even though there was no pause.
  EXPECT_EQ(result.waitMs, 40);
  EXPECT_FALSE(result.deletePending);
  EXPECT_EQ(polls, std::vector<std::string>{"not_installed 40"});
}

TEST_F(ActiveServiceWaitTest, GoneAfterSomePolls) {
  const CommandResult stopping = scStatus("TarnwickVpnTunnel$Active", 3, "STOP_PENDING");
  commands.script(kScProgram, activeQuery, stopping);
  commands.script(kScProgram, activeQuery, stopping);
  commands.script(kScProgram, activeQuery, scMissing());
  const ActiveServiceWaitResult result = scheduler.run(wait.waitUntilAbsent(record));
  EXPECT_TRUE(result.absent);
  // Three queries of 40 ms with two pauses of 250 ms between them make 620 ms. The callback sees
  // the time at the end of each query: 40, then 40 + 250 + 40 = 330, then 620.
  EXPECT_EQ(result.waitMs, 40 + 250 + 40 + 250 + 40);
  EXPECT_EQ(polls, (std::vector<std::string>{"stop_pending 40", "stop_pending 330", "not_installed 620"}));
}

// Poll n ends at 40 + 290 * (n - 1) ms, so the 69th ends at 19760. After its 250 ms pause 20010 ms
// have passed and polling stops; the final query is not reported to the callback.
TEST_F(ActiveServiceWaitTest, StuckInDeletePendingTimesOut) {
  // The single scripted answer serves all the queries of this test.
  commands.script(kScProgram, activeQuery, scStatus("TarnwickVpnTunnel$Active", 3, "STOP_PENDING", true));
  const ActiveServiceWaitResult result = scheduler.run(wait.waitUntilAbsent(record));
  EXPECT_FALSE(result.absent);
  EXPECT_TRUE(result.deletePending);
  EXPECT_EQ(result.statusAfterStop, "stop_pending");
  // Polls every 290 ms until 20 s have passed, then one final query.
  EXPECT_EQ(polls.size(), 69u);
  EXPECT_EQ(polls.front(), "stop_pending pending 40");
  // The bounds leave room for one full poll step and the final query past the limit, rather than
  // fixing the exact overshoot.
  EXPECT_GE(result.waitMs, 20000);
  EXPECT_LE(result.waitMs, 20000 + 290 + 40);
  EXPECT_EQ(scheduler.run(wait.queryActiveServiceState()), "stop_pending");
}

// A query that could not run must not be taken for an absent service.
TEST_F(ActiveServiceWaitTest, ScErrorsPropagate) {
  commands.script(kScProgram, activeQuery, CommandResult::notStarted("gone"));
  EXPECT_THROW(scheduler.run(wait.waitUntilAbsent(record)), WindowsCommandError);
}

}  // namespace
}  // namespace brisvale
