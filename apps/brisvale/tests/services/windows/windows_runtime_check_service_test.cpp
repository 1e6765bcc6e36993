/*
 * Runs the Windows runtime self-check against faked commands, files, environment, clock and pipe
 * probe, then compares the diagnostic JSON it produces with exact expectations. A fixture starts
 * from a healthy installed machine; a test changes its fields first and then calls run(), which
 * scripts the command answers, builds the service and drives the check to its end on the fake
 * scheduler. A table of variations uses that fixture to tie single changes in the environment to
 * an overall level and finding codes. Layout resolution and the two summary functions are also
 * called directly, and outside Windows one more test runs the check with real child processes.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/wait_for.h"
#include "platform/core/text.h"
#include "platform/system/process_command_runner.h"
#include "services/windows/system_command_path.h"
#include "services/windows/windows_runtime_check_service.h"
#include "windows_service_test_support.h"

namespace brisvale {

// Reaches the service's private steps.
class WindowsRuntimeCheckServiceTestPeer {
 public:
  // Forwards to the private layout step, so path choice can be checked without scripting commands
  // or running the whole check.
  static WindowsLayoutPaths resolveActiveLayout(const WindowsRuntimeCheckService& service) {
    return service._resolveActiveLayout();
  }
};

namespace {

using platform::CommandResult;
using platform::Json;
using testing::FakeServiceSeams;

// The root is the PROGRAMFILES value set by the fixture plus \Tarnwick. The portable folder is a
// sibling of the bin directory that the fixture uses as current directory.
const QString kRoot = QStringLiteral("C:\\Program Files\\Tarnwick");
const QString kInstalledService = kRoot + QStringLiteral("\\service");
const QString kPortableService = QStringLiteral("C:\\Users\\u\\portable\\service");

// Compared as a list, so position counts as well as spelling. A key added to the diagnostic JSON
// has to be added here at the same place, or every test that compares the keys fails.
const QStringList kKeys = {"applicable",
                           "overall_level",
                           "overall_label",
                           "platform",
                           "app_version",
                           "build_number",
                           "channel",
                           "api_base",
                           "legal_site_base",
                           "layout_mode",
                           "exe_path",
                           "working_directory",
                           "installer_root_exists",
                           "installer_files",
                           "portable_files",
                           "service_exe_exists",
                           "tunnel_dll_exists",
                           "wireguard_dll_exists",
                           "cleanup_script_exists",
                           "parent_service_state",
                           "active_service_state",
                           "pipe_available",
                           "ipc_phase",
                           "is_admin",
                           "is_rdp_session",
                           "route_summary",
                           "dns_summary",
                           "can_open_app",
                           "service_installed",
                           "required_files_present",
                           "safe_for_self_check",
                           "ready_for_connection_test",
                           "items",
                           "errors",
                           "warnings",
                           "ok",
                           "checked_at_utc",
                           "service_exe_path",
                           "tunnel_dll_path",
                           "wireguard_dll_path"};

// Exit code 0 with the given text as output, which stands for a command that ran and succeeded.
CommandResult out(const QByteArray& text) { return CommandResult::finished(0, text); }

// The administrators row has its SID in lower case and is marked deny only, yet the healthy case
// expects is_admin to be true. Membership alone therefore decides, not whether the group is
// enabled for the process.
const QByteArray kWhoamiAdmin =
    "\r\nGROUP INFORMATION\r\n-----------------\r\n\r\nGroup Name           Type  SID          Attributes\r\n"
    "==================== ===== ============ ==========\r\nEveryone             Well-known group S-1-1-0\r\n"
    "BUILTIN\\Administrators Alias  s-1-5-32-544 Group used for deny only\r\n";
const QByteArray kRoutePrint =
    "===========================================================================\r\n"
    "IPv4 Route Table\r\n"
    "Network Destination        Netmask          Gateway       Interface  Metric\r\n"
    "          0.0.0.0          0.0.0.0      192.168.1.1    192.168.1.20     25\r\n"
    "        127.0.0.0        255.0.0.0         On-link         127.0.0.1    331\r\n";

// Every seam of the self-check as a fake: an installed layout with all files, the parent
// service running, the pipe answering, no per-connection service, a console session.
struct CheckFixture {
  // The program sits inside the installation root while the current directory points at the
  // portable tree. No portable files exist at first, so a test that wants the portable layout has
  // to add them.
  CheckFixture() : fake(kRoot + QStringLiteral("\\tarnwick.exe")) {
    fake.environment.set(QStringLiteral("PROGRAMFILES"), QStringLiteral("C:\\Program Files"));
    fake.environment.set(QStringLiteral("SESSIONNAME"), QStringLiteral("Console"));
    fake.process.setCurrentDirectory(QStringLiteral("C:\\Users\\u\\portable\\bin"));
    fake.files.addDir(kRoot);
    for (const char* name : {"TarnwickVpnService.exe", "tunnel.dll", "wireguard.dll"}) {
      fake.files.addFile(kInstalledService + u'\\' + QString::fromLatin1(name));
    }
    fake.files.addFile(kRoot + QStringLiteral("\\tarnwick.exe"));
    fake.files.addFile(kRoot + QStringLiteral("\\tools\\cleanup-tarnwick.ps1"));
    // Captures this, so a fixture must stay where it was built and not be copied. The counter
    // belongs to this default probe; a test that assigns another probe no longer moves probeCalls.
    probe = [this]() -> std::optional<Json> {
      ++probeCalls;
      return Json{{"raw", "{}"}, {"ok", true}, {"phase", "idle"}};
    };
  }

  void scParent(CommandResult result) { parent = std::move(result); }
  void scActive(CommandResult result) { active = std::move(result); }
  // Deleting the files is not enough to leave the installer layout, because a program path under
  // the root selects it even with no files present. The program is therefore moved to the portable
  // bin directory too.
  void removeInstallation() {
    for (const char* name : {"TarnwickVpnService.exe", "tunnel.dll", "wireguard.dll"}) {
      fake.files.remove(kInstalledService + u'\\' + QString::fromLatin1(name));
    }
    fake.files.remove(kRoot + QStringLiteral("\\tarnwick.exe"));
    fake.files.remove(kRoot + QStringLiteral("\\tools\\cleanup-tarnwick.ps1"));
    fake.files.remove(kRoot);
    fake.process.setProgramPath(QStringLiteral("C:\\Users\\u\\portable\\bin\\tarnwick.exe"));
  }
  void addPortableFiles() {
    for (const char* name : {"TarnwickVpnService.exe", "tunnel.dll", "wireguard.dll"}) {
      fake.files.addFile(kPortableService + u'\\' + QString::fromLatin1(name));
    }
  }

  // Reads the fixture's fields at the moment of the call, so changes to parent, active, whoami,
  // route, dns or probe must be made beforehand.
  WindowsRuntimeCheckResult run() {
    // Answers are scripted for an exact program and argument list. A different argument would show
    // up among the unexpected calls checked below.
    fake.commands.script(testing::kScProgram, {"query", "TarnwickVpnTunnel"}, parent);
    fake.commands.script(testing::kScProgram, {"query", "TarnwickVpnTunnel$Active"}, active);
    fake.commands.script(systemCommandPath("whoami"), {"/groups"}, whoami);
    fake.commands.script(systemCommandPath("route"), {"print"}, route);
    fake.commands.script(powerShellCommandPath(), {"-NoProfile", "-Command", dnsSummaryCommand()}, dns);
    // The short delay makes the probe suspend before it answers, so the check has to await it
    // properly. An exception from probe() leaves through this coroutine and reaches the check at
    // its await. The closure must outlive the coroutine, because its captured pointer is read
    // after the suspension.
    auto asyncProbe = [this]() -> QCoro::Task<std::optional<Json>> {
      co_await fake.scheduler.delay(std::chrono::milliseconds(5));
      co_return probe();
    };
    // The third value is the one that comes back as app_version in the JSON.
    auto release = [] {
      return std::make_shared<const AppReleaseMetadata>("windows", "windows_full_tunnel_internal",
                                                        "windows-poc-full-20260626", "2026062601");
    };
    // The clock is taken from the same fake scheduler that runs the delays, so no real time enters
    // the result.
    WindowsRuntimeCheckService::Seams seams{fake.seams(PathStyle::windows),
                                            fake.commands,
                                            asyncProbe,
                                            release,
                                            QStringLiteral("https://api.tarnwick.example"),
                                            QStringLiteral("https://legal.tarnwick.example"),
                                            [this] { return fake.scheduler.now(); }};
    service = std::make_unique<WindowsRuntimeCheckService>(seams);
    WindowsRuntimeCheckResult result = fake.scheduler.run(service->runNonDestructiveCheck());
    // Applies to every test that uses run(): a command the fixture did not script fails the test,
    // even if the resulting JSON looks right.
    EXPECT_TRUE(fake.commands.unexpectedCalls().empty()) << fake.commands.unexpectedCallsText().toStdString();
    return result;
  }

  FakeServiceSeams fake;
  // The defaults describe the healthy machine: the parent service runs and the per-connection
  // service does not exist, which is the desired state for the latter and gives no finding.
  CommandResult parent = testing::scRunning();
  CommandResult active = testing::scMissing();
  CommandResult whoami = out(kWhoamiAdmin);
  CommandResult route = out(kRoutePrint);
  // Two adapters on separate CRLF lines, the second with two servers. The summary joins the lines
  // with "; " and leaves the comma between servers alone.
  CommandResult dns = out("Ethernet=192.168.1.1\r\nWi-Fi=1.1.1.1,8.8.8.8\r\n");
  std::function<std::optional<Json>()> probe;
  int probeCalls = 0;
  // Declared last so that it is destroyed first, while the fakes and the probe it was built with
  // still exist.
  std::unique_ptr<WindowsRuntimeCheckService> service;
};

// Keeps the order in which the object is iterated, so comparing the result with a list checks
// order and not just the set of names.
QStringList keysOf(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys.append(QString::fromStdString(key));
  return keys;
}

QStringList codesOf(const Json& messages) {
  QStringList codes;
  for (const Json& m : messages) codes.append(QString::fromStdString(m["code"].get<std::string>()));
  return codes;
}

// Returns a reference into the given JSON, which must outlive its use. A missing id records a
// failure without ending the test and yields a shared null value, since a reference has to refer
// to something.
const Json& itemOf(const Json& json, const char* id) {
  for (const Json& it : json["items"]) {
    if (it["id"] == id) return it;
  }
  static const Json none;
  ADD_FAILURE() << "no item " << id;
  return none;
}

// Pins the baseline that the variations depart from: installer layout, all files present, parent
// running and pipe answering give level ok with empty error and warning arrays.
TEST(WindowsRuntimeCheckServiceTest, InstalledServiceGivesTheFortyKeysInOrderAndNoFinding) {
  CheckFixture f;
  const WindowsRuntimeCheckResult result = f.run();
  const Json json = result.toDiagnosticJson();

  EXPECT_EQ(keysOf(json), kKeys);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(json["ok"], true);
  EXPECT_EQ(json["overall_level"], "ok");
  EXPECT_EQ(json["overall_label"], "正常");
  EXPECT_EQ(json["layout_mode"], "installer");
  EXPECT_EQ(json["app_version"], "windows-poc-full-20260626");
  EXPECT_EQ(json["legal_site_base"], "https://legal.tarnwick.example");
  EXPECT_EQ(json["ready_for_connection_test"], true);
  EXPECT_EQ(json["pipe_available"], true);
  EXPECT_EQ(json["ipc_phase"], "idle");
  EXPECT_EQ(json["is_admin"], true);
  EXPECT_EQ(json["is_rdp_session"], false);
  EXPECT_EQ(json["cleanup_script_exists"], true);
  EXPECT_EQ(json["installer_root_exists"], true);
  EXPECT_EQ(json["errors"], Json::array());
  EXPECT_EQ(json["warnings"], Json::array());
  EXPECT_EQ(json["service_exe_path"], "C:\\Program Files\\Tarnwick\\service\\TarnwickVpnService.exe");
  EXPECT_EQ(keysOf(json["installer_files"]), QStringList({"tarnwick.exe", "TarnwickVpnService.exe", "tunnel.dll",
                                                          "wireguard.dll", "cleanup-tarnwick.ps1"}));
  EXPECT_EQ(keysOf(json["portable_files"]), QStringList({"TarnwickVpnService.exe", "tunnel.dll", "wireguard.dll"}));
  // Both file maps are filled whichever layout is active. Here the portable entries are listed but
  // false, as the fixture adds no portable files.
  EXPECT_EQ(json["portable_files"]["tunnel.dll"], false);

  // The items have a fixed order too, so it is compared as a list.
  QStringList ids;
  for (const Json& it : json["items"]) ids.append(QString::fromStdString(it["id"].get<std::string>()));
  EXPECT_EQ(ids, QStringList({"platform", "layout_mode", "required_files", "parent_service", "active_service",
                              "ipc_status", "admin", "rdp"}));
  // Comparing the dumped text also proves what is absent: an item without a finding has no code
  // key, and required_files without a detail has no detail key either.
  EXPECT_EQ(platform::dumpJson(itemOf(json, "ipc_status")),
            R"({"id":"ipc_status","label":"named pipe / IPC status","level":"ok","detail":"idle"})");
  EXPECT_EQ(platform::dumpJson(itemOf(json, "required_files")),
            R"({"id":"required_files","label":"required service files","level":"ok"})");
  EXPECT_EQ(f.probeCalls, 1);

  const QStringList lines = f.fake.log.snapshotLines();
  // Stops the test here when nothing was logged, because last() on an empty list is not allowed.
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(
      lines.last().endsWith("[windows_runtime_check] level=ok layout=installer parent=running active=not_installed "
                            "pipe=true errors=0 warnings=0"))
      << lines.last().toStdString();
}

// One change to the installed, healthy fixture and what the check makes of it.
struct Variation {
  const char* name;
  // Applied to a fresh fixture before run(), so variations cannot affect one another.
  std::function<void(CheckFixture&)> change;
  const char* level;
  // The exact codes in order, not a subset; an empty list means that no error may appear. The same
  // holds for warnings.
  QStringList errors;
  QStringList warnings;
  // Further checks on the JSON. May be null, in which case the common checks are all there is.
  std::function<void(const Json&)> more;
};

class WindowsRuntimeCheckVariationTest : public ::testing::TestWithParam<Variation> {};

TEST_P(WindowsRuntimeCheckVariationTest, FindingsFollowTheEnvironment) {
  const Variation& v = GetParam();
  CheckFixture f;
  v.change(f);
  const Json json = f.run().toDiagnosticJson();
  // The key list must be the same in every environment; unknown values appear as null or empty
  // text instead of leaving their key out.
  EXPECT_EQ(keysOf(json), kKeys);
  EXPECT_EQ(json["overall_level"], v.level);
  EXPECT_EQ(codesOf(json["errors"]), v.errors);
  EXPECT_EQ(codesOf(json["warnings"]), v.warnings);
  // ok requires level "ok" and no errors. For example, "stopped" has no errors but level
  // "warning", so ok is false, while "no_session_name" has level "ok" and an empty list, so ok is
  // true.
  EXPECT_EQ(json["ok"], QString::fromLatin1(v.level) == "ok" && v.errors.isEmpty());
  if (v.more) v.more(json);
}

const std::vector<Variation> kVariations = {
    {"stopped",
     [](CheckFixture& f) { f.scParent(testing::scStatus("TarnwickVpnTunnel", 1, "STOPPED")); },
     "warning",
     {},
     {"W-RUNTIME-SERVICE-STOPPED"},
     [](const Json& j) {
       EXPECT_EQ(j["parent_service_state"], "stopped");
       EXPECT_EQ(itemOf(j, "parent_service")["level"], "warning");
       // With the parent stopped the pipe is not asked, and the item is marked skipped rather than
       // given a second warning for the same cause.
       EXPECT_EQ(
           platform::dumpJson(itemOf(j, "ipc_status")),
           R"({"id":"ipc_status","label":"named pipe / IPC status","level":"skipped","detail":"parent service not running"})");
       // Null means the pipe was not asked. The "pipe_refuses" case shows the other outcome,
       // false, for a pipe that was asked and did not answer ok.
       EXPECT_TRUE(j["pipe_available"].is_null());
       EXPECT_TRUE(j["ipc_phase"].is_null());
       // A stopped service does not block a connection test, whereas a missing one does in the
       // cases below.
       EXPECT_EQ(j["ready_for_connection_test"], true);
     }},
    {"missing_installer",
     [](CheckFixture& f) { f.scParent(testing::scMissing()); },
     "error",
     {"W-RUNTIME-SERVICE-MISSING"},
     {},
     [](const Json& j) {
       // In the installer layout a missing parent service is an error and ends up in the errors
       // list.
       EXPECT_EQ(j["service_installed"], false);
       EXPECT_EQ(j["ready_for_connection_test"], false);
       EXPECT_EQ(itemOf(j, "parent_service")["level"], "error");
       EXPECT_EQ(itemOf(j, "parent_service")["code"], "W-RUNTIME-SERVICE-MISSING");
     }},
    {"missing_installation_portable",
     [](CheckFixture& f) {
       // The same missing service, now with a portable layout. Both steps are needed: without the
       // portable files the layout would become unknown and the files would be reported missing.
       f.removeInstallation();
       f.addPortableFiles();
       f.scParent(testing::scMissing());
     },
     "ok",
     {},
     {},
     [](const Json& j) {
       EXPECT_EQ(j["layout_mode"], "portable");
       EXPECT_EQ(j["installer_root_exists"], false);
       EXPECT_EQ(j["cleanup_script_exists"], false);
       EXPECT_EQ(j["service_exe_path"], "C:\\Users\\u\\portable\\service\\TarnwickVpnService.exe");
       // The item carries a warning and a code, yet the overall level stays ok and both message
       // lists stay empty. Item levels therefore do not simply add up to the overall level.
       EXPECT_EQ(itemOf(j, "parent_service")["level"], "warning");
       EXPECT_EQ(itemOf(j, "parent_service")["code"], "W-RUNTIME-SERVICE-MISSING");
       // Overall ok does not imply readiness: there is still no installed service to connect
       // through.
       EXPECT_EQ(j["ready_for_connection_test"], false);
     }},
    {"nothing_installed",
     [](CheckFixture& f) {
       // No portable files are added here, so neither the root, the folder beside the program nor
       // the portable folder holds a service.
       f.removeInstallation();
       f.scParent(testing::scMissing());
     },
     "error",
     {"W-RUNTIME-FILE-MISSING"},
     {},
     [](const Json& j) {
       EXPECT_EQ(j["layout_mode"], "unknown");
       EXPECT_EQ(j["service_exe_path"], "C:\\Users\\u\\portable\\bin\\service\\TarnwickVpnService.exe");
       EXPECT_EQ(j["required_files_present"], false);
       EXPECT_EQ(itemOf(j, "required_files")["code"], "W-RUNTIME-FILE-MISSING");
       // The missing service stays a warning on its item outside the installer layout; the error
       // level comes from the missing files alone.
       EXPECT_EQ(itemOf(j, "parent_service")["level"], "warning");
     }},
    {"active_leftover",
     [](CheckFixture& f) { f.scActive(testing::scRunning("TarnwickVpnTunnel$Active")); },
     "warning",
     {},
     {"W-RUNTIME-ACTIVE-LEFTOVER"},
     [](const Json& j) { EXPECT_EQ(itemOf(j, "active_service")["code"], "W-RUNTIME-ACTIVE-LEFTOVER"); }},
    {"active_query_fails",
     [](CheckFixture& f) { f.scActive(CommandResult::notStarted("no such file")); },
     "warning",
     {},
     {"W-RUNTIME-ACTIVE-LEFTOVER"},
     [](const Json& j) { EXPECT_EQ(j["active_service_state"], "error"); }},
    {"pipe_refuses",
     [](CheckFixture& f) { f.probe = [] {
                             return std::optional<Json>(Json{{"ok", false}, {"phase", "idle"}});
                           }; },
     "warning",
     {},
     {"W-RUNTIME-IPC-UNAVAILABLE"},
     [](const Json& j) {
       EXPECT_EQ(j["pipe_available"], false);
       // The reply did contain the phase "idle", but a phase from a reply that is not ok is
       // discarded.
       EXPECT_TRUE(j["ipc_phase"].is_null());
       EXPECT_EQ(itemOf(j, "ipc_status")["code"], "W-RUNTIME-IPC-UNAVAILABLE");
     }},
    {"pipe_throws",
     [](CheckFixture& f) { f.probe = []() -> std::optional<Json> { throw std::runtime_error("channel"); }; },
     "warning",
     {},
     {"W-RUNTIME-IPC-UNAVAILABLE"},
     nullptr},
    {"remote_desktop",
     [](CheckFixture& f) { f.fake.environment.set("SESSIONNAME", "rdp-Tcp#0"); },
     "warning",
     {},
     {"W-RUNTIME-RDP-WARNING"},
     [](const Json& j) {
       // The session value has three states: rdp-Tcp#0 gives true, Console gives false, and an
       // unset SESSIONNAME gives null in the next case.
       EXPECT_EQ(j["is_rdp_session"], true);
       EXPECT_EQ(platform::dumpJson(itemOf(j, "rdp")),
                 R"({"id":"rdp","label":"remote desktop session","level":"warning","code":"W-RUNTIME-RDP-WARNING"})");
     }},
    {"no_session_name",
     [](CheckFixture& f) { f.fake.environment.unset("SESSIONNAME"); },
     "ok",
     {},
     {},
     [](const Json& j) {
       // An unknown session type is shown as "unknown" in the item and raises no warning.
       EXPECT_TRUE(j["is_rdp_session"].is_null());
       EXPECT_EQ(itemOf(j, "rdp")["detail"], "unknown");
     }},
    {"commands_cannot_run",
     [](CheckFixture& f) {
       // Three commands fail to start at once. They only supply information, so the check still
       // finishes with level ok and no findings.
       f.whoami = CommandResult::notStarted("gone");
       f.route = CommandResult::notStarted("gone");
       f.dns = CommandResult::notStarted("gone");
     },
     "ok",
     {},
     {},
     [](const Json& j) {
       // Null rather than false: a whoami that could not run says nothing about membership. The
       // two summaries become empty text instead.
       EXPECT_TRUE(j["is_admin"].is_null());
       EXPECT_EQ(itemOf(j, "admin")["detail"], "unknown");
       EXPECT_EQ(j["route_summary"], "");
       EXPECT_EQ(j["dns_summary"], "");
     }},
};

// The variation's name becomes the suffix of the test name, so it must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Environments, WindowsRuntimeCheckVariationTest, ::testing::ValuesIn(kVariations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsRuntimeCheckServiceTest, ProbeRunsOnlyWhileTheParentServiceRuns) {
  CheckFixture f;
  // START_PENDING is on the way to running but is not running yet, so it must be treated like a
  // stopped service as far as the probe is concerned.
  f.scParent(testing::scStatus("TarnwickVpnTunnel", 2, "START_PENDING"));
  const Json json = f.run().toDiagnosticJson();
  EXPECT_EQ(f.probeCalls, 0);
  EXPECT_EQ(json["parent_service_state"], "start_pending");
  EXPECT_EQ(itemOf(json, "ipc_status")["level"], "skipped");
}

TEST(WindowsRuntimeCheckServiceTest, CommandsRunByAbsolutePathWithTheirFixedArguments) {
  CheckFixture f;
  f.run();
  QStringList programs;
  for (const auto& call : f.fake.commands.calls()) programs.append(call.program);
  // Fixes the order of the calls: two sc queries, then whoami, route and PowerShell. Their
  // arguments are covered by run(), which rejects calls that differ from the script.
  EXPECT_EQ(programs, QStringList({testing::kScProgram, testing::kScProgram, systemCommandPath("whoami"),
                                   systemCommandPath("route"), powerShellCommandPath()}));
  // A leading slash means the program is given by absolute path, so a search through PATH cannot
  // pick another one.
  for (const QString& program : programs) EXPECT_TRUE(program.startsWith(u'/')) << program.toStdString();
}

// Cases go from the strongest rule to the fallback. A program under the root wins without any
// files; otherwise an existing service file decides, in the root, beside the program or in the
// portable folder; with none of them the mode is unknown.
TEST(WindowsRuntimeCheckServiceTest, LayoutResolvesByProgramPlaceThenBesideThenPortable) {
  struct Case {
    const char* program;
    std::vector<const char*> files;
    const char* mode;
    const char* serviceExe;
  };
  // The second case differs from the root in letter case and sits in a subfolder, yet it matches,
  // and the result uses the spelling from PROGRAMFILES. The fourth finds the service beside the
  // program on D: and is still called installer, not portable.
  const std::vector<Case> cases = {
      {"C:\\Program Files\\Tarnwick\\tarnwick.exe",
       {},
       "installer",
       "C:\\Program Files\\Tarnwick\\service\\TarnwickVpnService.exe"},
      {"c:\\program files\\tarnwick\\bin\\x.exe",
       {},
       "installer",
       "C:\\Program Files\\Tarnwick\\service\\TarnwickVpnService.exe"},
      {"D:\\apps\\tarnwick.exe",
       {"C:\\Program Files\\Tarnwick\\service\\TarnwickVpnService.exe"},
       "installer",
       "C:\\Program Files\\Tarnwick\\service\\TarnwickVpnService.exe"},
      {"D:\\apps\\tarnwick.exe",
       {"D:\\apps\\service\\TarnwickVpnService.exe"},
       "installer",
       "D:\\apps\\service\\TarnwickVpnService.exe"},
      {"D:\\apps\\tarnwick.exe",
       {"C:\\Users\\u\\portable\\service\\TarnwickVpnService.exe"},
       "portable",
       "C:\\Users\\u\\portable\\service\\TarnwickVpnService.exe"},
      {"D:\\apps\\tarnwick.exe", {}, "unknown", "D:\\apps\\service\\TarnwickVpnService.exe"},
  };
  for (const Case& c : cases) {
    FakeServiceSeams fake(QString::fromLatin1(c.program));
    fake.environment.set("PROGRAMFILES", "C:\\Program Files");
    fake.process.setCurrentDirectory("C:\\Users\\u\\portable\\bin");
    for (const char* file : c.files) fake.files.addFile(QString::fromLatin1(file));
    // Probe, release data, addresses and clock are left empty because resolving the layout uses
    // just the environment, process and file seams.
    WindowsRuntimeCheckService::Seams seams{
        fake.seams(PathStyle::windows), fake.commands, nullptr, nullptr, {}, {}, nullptr};
    const WindowsRuntimeCheckService service(seams);
    const WindowsLayoutPaths layout = WindowsRuntimeCheckServiceTestPeer::resolveActiveLayout(service);
    EXPECT_EQ(layout.mode, QString::fromLatin1(c.mode)) << c.program;
    EXPECT_EQ(layout.serviceExePath, QString::fromLatin1(c.serviceExe)) << c.program;
    // Whatever the mode, the tunnel library is looked for in a folder named service, including the
    // unknown case where nothing exists.
    EXPECT_TRUE(layout.tunnelDllPath.endsWith("\\service\\tunnel.dll"));
  }
}

TEST(WindowsRuntimeCheckServiceTest, SummariesDropCarriageReturnsAndKeepFiveRoutes) {
  QByteArray routes;
  for (int i = 0; i < 8; ++i) routes += "  0.0.0.0  0.0.0.0  10.0.0." + QByteArray::number(i) + "\r\n";
  routes += "  10.0.0.0  255.0.0.0  On-link\r\n";
  const QString summary = summariseRouteOutput(QString::fromLatin1(routes));
  EXPECT_EQ(summary.count(QStringLiteral("; ")), 4);
  EXPECT_TRUE(summary.startsWith("  0.0.0.0  0.0.0.0  10.0.0.0; "));
  EXPECT_TRUE(summary.endsWith("10.0.0.4"));
  EXPECT_FALSE(summary.contains(u'\r'));

  // Blank lines at the start and end vanish and leave no stray separator; text of nothing but
  // whitespace gives an empty summary.
  EXPECT_EQ(summariseDnsOutput("\r\nEthernet=1.1.1.1\r\nWi-Fi=8.8.8.8,9.9.9.9\r\n\n"),
            "Ethernet=1.1.1.1; Wi-Fi=8.8.8.8,9.9.9.9");
  EXPECT_EQ(summariseDnsOutput("   \n"), "");

  // Repeats the rules through the complete check, to show that the command output really passes
  // through these functions.
  CheckFixture f;
  const Json json = f.run().toDiagnosticJson();
  EXPECT_EQ(json["dns_summary"], "Ethernet=192.168.1.1; Wi-Fi=1.1.1.1,8.8.8.8");
  EXPECT_EQ(json["route_summary"], "          0.0.0.0          0.0.0.0      192.168.1.1    192.168.1.20     25");
}

#ifndef _WIN32
// The real stand-in commands of the devstack, run as child processes; no tunnel-service
// simulator runs, so sc reports both services as not installed.
TEST(WindowsRuntimeCheckServiceTest, StandInCommandsGiveSummariesWithoutCarriageReturns) {
  platform::ProcessCommandRunner commands;
  WindowsScRunner sc(commands);
  platform::FakeEnvironment environment;
  // Neither this directory nor the program's directory is meant to exist, so the real file system
  // finds no service files and the layout ends as unknown.
  environment.set("PROGRAMFILES", "/nonexistent-support-b");
  const platform::LocalFileSystem files;
  const platform::FakeProcessInfo process("/nonexistent-support-b/app/brisvale", "/nonexistent-support-b/app");
  DiagnosticRingLog log;
  WindowsVpnConnectDiagnostics readiness;
  WindowsServiceSeams serviceSeams{
      sc, platform::Scheduler::instance(), environment, files, process, log, readiness, PathStyle::posix};
  bool probed = false;
  // Records that it was called. It should stay unused, because the parent service is reported as
  // not installed.
  auto probe = [&probed]() -> QCoro::Task<std::optional<Json>> {
    probed = true;
    co_return std::nullopt;
  };
  WindowsRuntimeCheckService::Seams seams{serviceSeams,
                                          commands,
                                          probe,
                                          &AppReleaseMetadata::instance,
                                          "https://api.tarnwick.example",
                                          "https://legal.tarnwick.example",
                                          platform::utcNow};
  WindowsRuntimeCheckService service(seams);
  // Blocks until the coroutine finishes. The seams refer to locals declared above, which live
  // until after the service is gone.
  const Json json = platform::waitForTask(service.runNonDestructiveCheck()).toDiagnosticJson();

  EXPECT_EQ(json["is_admin"], true);
  EXPECT_EQ(json["route_summary"], "          0.0.0.0          0.0.0.0      192.168.1.1    192.168.1.20     25");
  // An adapter without DNS servers keeps its entry with nothing after the equals sign.
  EXPECT_EQ(json["dns_summary"], "Ethernet=192.168.1.1; Wi-Fi=1.1.1.1,8.8.8.8; Loopback Pseudo-Interface 1=");
  EXPECT_EQ(json["parent_service_state"], "not_installed");
  EXPECT_EQ(json["layout_mode"], "unknown");
  // The error matches the "nothing_installed" variation: an unknown layout with its required files
  // absent.
  EXPECT_EQ(json["overall_level"], "error");
  EXPECT_FALSE(probed);
}
#endif

}  // namespace
}  // namespace brisvale
