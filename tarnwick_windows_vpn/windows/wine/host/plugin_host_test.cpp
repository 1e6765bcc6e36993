// The plug-in DLL on real Win32, under wine: loaded by the test host with LoadLibraryW, its
// export called once, driven over its two channels against a Windows pipe server, a real
// top-level window, registered window messages and the named mutex of another process.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "host/plugin_host.h"
#include "pipe_client.h"
#include "test_pipe_server.h"

namespace platform {

// Failures show values as compact JSON-like text instead of bytes.
void PrintTo(const EncodableValue& value, std::ostream* os);

// The two overloads call each other, so nested maps print to their full depth; the value overload
// is declared above because this one uses it first. gtest finds them by argument-dependent lookup,
// which is why they stand in the namespace of the types.
void PrintTo(const EncodableMap& map, std::ostream* os) {
  *os << "{";
  bool first = true;
  for (const auto& [key, value] : map) {
    *os << (first ? "" : ",");
    PrintTo(key, os);
    *os << ":";
    PrintTo(value, os);
    first = false;
  }
  *os << "}";
}

// The checks run from null to map and the first match prints. Other kinds, such as a list, end as
// <value>. A string over 80 bytes is cut, so a 65535-byte reply prints its first 80 bytes and then
// "...(65535 bytes)".
void PrintTo(const EncodableValue& value, std::ostream* os) {
  if (value.isNull()) {
    *os << "null";
  } else if (const bool* b = value.getIf<bool>()) {
    *os << (*b ? "true" : "false");
  } else if (const int32_t* i = value.getIf<int32_t>()) {
    *os << *i;
  } else if (const std::string* s = value.string()) {
    *os << '"' << (s->size() > 80 ? s->substr(0, 80) + "...(" + std::to_string(s->size()) + " bytes)" : *s) << '"';
  } else if (const EncodableMap* m = value.map()) {
    PrintTo(*m, os);
  } else {
    *os << "<value>";
  }
}

}  // namespace platform

namespace {

using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using tarnwick_windows_vpn::kPipeIoBoundSetting;
using tarnwick_windows_vpn::kPipeReadFailedReply;
using tarnwick_windows_vpn::kPipeUnavailableReply;
using tarnwick_windows_vpn::testing::CallOutcome;
using tarnwick_windows_vpn::testing::ChildProcess;
using tarnwick_windows_vpn::testing::exeFolder;
using tarnwick_windows_vpn::testing::kIpcChannel;
using tarnwick_windows_vpn::testing::kWindowChannel;
using tarnwick_windows_vpn::testing::MainWindow;
using tarnwick_windows_vpn::testing::NamedEvent;
using tarnwick_windows_vpn::testing::PluginHost;
using tarnwick_windows_vpn::testing::pumpUntil;
using tarnwick_windows_vpn::testing::ServerStep;
using tarnwick_windows_vpn::testing::TestPipeServer;

// Short enough for the never-answering server, long enough for a loaded machine.
constexpr const char* kPipeBoundMs = "3000";
// Upper bound in milliseconds for the helper process to signal its event or to exit.
constexpr DWORD kHelperBoundMs = 10000;

// Borrowed from HostEnvironment, which owns the host. It stays null until the plug-in has loaded,
// and PluginHostTest::SetUp checks that before a test uses host().
PluginHost* g_host = nullptr;

// One host for the whole run: the runner calls the export once per process.
class HostEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // The pipe bound goes in as text at construction, before load() registers the plug-in.
    host_ = std::make_unique<PluginHost>(std::map<std::string, std::string>{{kPipeIoBoundSetting, kPipeBoundMs}});
    std::string error;
    ASSERT_TRUE(host_->load(exeFolder() + L"\\tarnwick_windows_vpn_plugin.dll",
                            "TarnwickWindowsVpnPluginCApiRegisterWithRegistrar", &error))
        << error;
    // Registration leaves exactly one window delegate. TearDown expects this count to fall to
    // zero.
    EXPECT_EQ(host_->delegateCount(), 1u);
    // Published last: a failed load returns at the assertion above and leaves the pointer null.
    g_host = host_.get();
  }

  // Tear-down destroys the plug-in: its delegate goes, the window's close is no longer held and
  // the channels have no handler.
  void TearDown() override {
    if (!host_) return;
    {
      // The window is made before the shutdown and outlives it, so the WM_CLOSE below meets a host
      // whose delegate has gone. The inner scope destroys the window before host_ is reset,
      // because MainWindow keeps a reference to the host.
      MainWindow window(*host_, SW_SHOWNORMAL);
      host_->shutdown();
      EXPECT_EQ(host_->delegateCount(), 0u);
      // destroyOnClose is still false, so the close is counted and the window stays. The count of
      // 1 shows that nothing held the message.
      EXPECT_EQ(SendMessageW(window.handle(), WM_CLOSE, 0, 0), 0);
      EXPECT_EQ(window.closesPassed(), 1);
      EXPECT_EQ(host_->invoke(kIpcChannel, "status").kind, CallOutcome::Kind::noHandler);
    }
    g_host = nullptr;
    host_.reset();
  }

 private:
  std::unique_ptr<PluginHost> host_;
};

// The map the ipc channel is expected to answer: the reply text unchanged, the ok flag, and the
// phase when there is one. A null phase leaves the key out altogether, which is not the same as a
// key with a null value.
EncodableMap replyMap(const std::string& raw, bool ok, const char* phase = nullptr) {
  EncodableMap map;
  map.append("raw", raw);
  map.append("ok", ok);
  if (phase) map.append("phase", phase);
  return map;
}

ServerStep reply(std::string bytes) { return {ServerStep::Kind::Reply, std::move(bytes)}; }
ServerStep silent(ServerStep::Kind kind) { return {kind, {}}; }

// A profile with more fields than the service is sent: persistent_keepalive, mtu and routing_mode
// do not appear in kFullConnectRequest. The display name holds non-ASCII text and quotes, to
// exercise UTF-8 and JSON escaping.
EncodableMap fullProfile() {
  return EncodableMap{
      {"node_id", "n1"},
      {"device_id", "d1"},
      {"address_cidr", "10.8.0.2/32"},
      {"dns", EncodableList{"192.0.2.1", "192.0.2.2"}},
      {"allowed_ips", EncodableList{"0.0.0.0/0", "::/0"}},
      {"endpoint_host", "vpn.example"},
      {"endpoint_port", 51820},
      {"server_public_key", "SPK="},
      {"client_private_key", "CPK="},
      {"client_public_key", "CPUB="},
      {"persistent_keepalive", 25},
      {"display_name", "东京 \"1\""},
      {"mtu", 1420},
      {"pre_shared_key", "PSK="},
      {"routing_mode", "full"},
  };
}

const std::string kStatusRequest = R"({"v":1,"op":"status"})";
// The exact bytes expected for fullProfile() with nonce "N", so field order counts. The number
// 51820 becomes the string "51820", and the lists become text joined with a comma and a space
// under dns_csv and allowed_ips_csv.
const std::string kFullConnectRequest =
    R"({"v":1,"op":"connect","session_nonce":"N","node_id":"n1","device_id":"d1","address_cidr":"10.8.0.2/32",)"
    R"("endpoint_host":"vpn.example","server_public_key":"SPK=","client_private_key":"CPK=",)"
    R"("client_public_key":"CPUB=","pre_shared_key":"PSK=","display_name":"东京 \"1\"","endpoint_port":"51820",)"
    R"("dns_csv":"192.0.2.1, 192.0.2.2","allowed_ips_csv":"0.0.0.0/0, ::/0"})";

// Test names show a case's name instead of its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
// The constraint limits this template to types with a name member, here ReplyCase and
// ActivateCase, so it does not compete for other types.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Base of the tests that share the one host. The host's list of window calls grows over the whole
// run, so a test counts from where the list stood when it began.
class PluginHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_host, nullptr) << "the plug-in did not load";
    // With 5 calls already recorded, firstCall_ is 5; appCalls() then skips those 5 and
    // waitForAppCalls(1) waits for a total of 6.
    firstCall_ = host().windowCalls().size();
  }

  PluginHost& host() { return *g_host; }

  // A successful call's value as a map.
  EncodableMap ipc(const char* method, EncodableValue arguments = {}) {
    const CallOutcome outcome = host().invoke(kIpcChannel, method, std::move(arguments));
    EXPECT_EQ(outcome.kind, CallOutcome::Kind::success) << method;
    const EncodableMap* map = outcome.value.map();
    // A failed call has no map, so an empty one is returned and the caller's comparison fails
    // instead of dereferencing null.
    return map ? *map : EncodableMap();
  }
  // For window methods that answer null on success. A fatal failure in here leaves this helper but
  // not the calling test.
  void windowCall(const char* method) {
    const CallOutcome outcome = host().invoke(kWindowChannel, method);
    ASSERT_EQ(outcome.kind, CallOutcome::Kind::success) << method;
    EXPECT_TRUE(outcome.value.isNull()) << method;
  }
  // The plug-in's calls into the application since the test began.
  std::vector<std::string> appCalls() const {
    const std::vector<std::string> all = g_host->windowCallNames();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(firstCall_), all.end());
  }
  bool waitForAppCalls(std::size_t count) { return host().waitForWindowCalls(firstCall_ + count); }

  std::size_t firstCall_ = 0;
};

// ---- the ipc channel over Windows' named pipes ----

TEST_F(PluginHostTest, EveryMethodReachesTheServerAtTheServicePath) {
  const std::string registered = R"({"ok":true})";
  const std::string status = R"({"ok":true,"phase":"connected","tunnel_running":true})";
  const std::string connect = R"({"ok":false,"error":"busy","phase":"connecting"})";
  const std::string disconnect = R"({"ok": true,"phase":"disconnected"})";
  // The server is scripted with one step for each exchange, in the order of the four calls below.
  auto server = TestPipeServer::start({reply(registered), reply(status), reply(connect), reply(disconnect)});
  ASSERT_TRUE(server);

  EXPECT_EQ(ipc("registerSession", EncodableMap{{"session_nonce", "3f2a-n"}}), replyMap(registered, true));
  // The string argument has no effect: the request recorded for this call is still exactly
  // kStatusRequest.
  EXPECT_EQ(ipc("status", "ignored"), replyMap(status, true, "connected"));
  // A refusal by the service is a successful channel call; the refusal shows as ok false, and its
  // error text is found in raw.
  EXPECT_EQ(ipc("connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}}),
            replyMap(connect, false, "connecting"));
  // The reason holds a quote, a backslash and a newline, which must arrive escaped. The reply has
  // a space in "ok": true, and the flag is then expected to be false, while the same pair without
  // the space gives true above. The phase is still read.
  EXPECT_EQ(ipc("disconnect", EncodableMap{{"reason", std::string("a\"b\\c\nd")}}),
            replyMap(disconnect, false, "disconnected"));

  EXPECT_EQ(server->finish(10000),
            (std::vector<std::string>{R"({"v":1,"op":"register_session","session_nonce":"3f2a-n"})", kStatusRequest,
                                      kFullConnectRequest, R"({"v":1,"op":"disconnect","reason":"a\"b\\c\nd"})"}));
}

struct ReplyCase {
  const char* name;
  ServerStep step;
  EncodableMap expected;
};

// Runs one scripted server step per case and compares the map that status answers.
class PluginHostReplyTest : public PluginHostTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PluginHostReplyTest, AnswersTheReplyMap) {
  const ReplyCase& c = GetParam();
  auto server = TestPipeServer::start({c.step});
  ASSERT_TRUE(server);
  EXPECT_EQ(ipc("status"), c.expected);
  EXPECT_EQ(server->finish(10000), std::vector<std::string>{kStatusRequest});
}

std::vector<ReplyCase> replyCases() {
  // The text around the padding is 20 bytes: 18 before it and 2 after it. With 65515 times 'p' the
  // reply is exactly 65535 bytes, the longest expected to be accepted; the case that adds "!"
  // makes 65536 and expects the read-failed reply.
  const std::string exact = "{\"ok\":true,\"pad\":\"" + std::string(65535 - 20, 'p') + "\"}";
  return {
      {"compact", reply(R"({"ok":true,"phase":"connected"})"),
       replyMap(R"({"ok":true,"phase":"connected"})", true, "connected")},
      {"exactly_65535_bytes", reply(exact), replyMap(exact, true)},
      {"65536_bytes", reply(exact + "!"), replyMap(kPipeReadFailedReply, false)},
      // A zero-length message is a reply of its own on Windows: raw empty, ok false.
      {"zero_length", reply(""), replyMap("", false)},
      {"cut_at_nul", reply(std::string("{\"ok\":true}\0{\"phase\":\"x\"}", 25)), replyMap("{\"ok\":true}", true)},
      {"closes_without_answering", silent(ServerStep::Kind::Close), replyMap(kPipeReadFailedReply, false)},
      // Ends at the bound the host set for the plug-in, not at the 30 s default.
      {"never_answers", silent(ServerStep::Kind::Never), replyMap(kPipeReadFailedReply, false)},
  };
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Replies, PluginHostReplyTest, ::testing::ValuesIn(replyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginHostTest, AHangingExchangeLeavesTheWindowChannelFree) {
  auto server = TestPipeServer::start({silent(ServerStep::Kind::Never)});
  ASSERT_TRUE(server);
  // send() returns without waiting, so this exchange is still open while the next line uses the
  // other channel.
  auto status = host().send(kIpcChannel, "status");
  // The pipe waits on the worker thread; the window channel answers on the GUI thread meanwhile.
  EXPECT_EQ(host().invoke(kWindowChannel, "getSingleInstanceDiagnostics").kind, CallOutcome::Kind::success);
  // This holds as long as the window call returns within the 3000 ms pipe bound. If both channels
  // shared a thread, the status call would have ended first.
  EXPECT_FALSE(status->done);
  // The default wait of 15 s is longer than the pipe bound, so the plug-in's own bound ends the
  // exchange.
  const CallOutcome outcome = host().await(status);
  ASSERT_EQ(outcome.kind, CallOutcome::Kind::success);
  EXPECT_EQ(outcome.value, EncodableValue(replyMap(kPipeReadFailedReply, false)));
  EXPECT_EQ(server->finish(10000), std::vector<std::string>{kStatusRequest});
}

// No server is started, so the pipe cannot be opened. The failure comes back as a normal reply map
// and not as a channel error.
TEST_F(PluginHostTest, WithoutAServerEveryMethodIsUnavailable) {
  const std::vector<std::pair<const char*, EncodableValue>> calls = {
      {"registerSession", EncodableMap{{"session_nonce", "N"}}},
      {"status", {}},
      {"connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}}},
      {"disconnect", {}},
  };
  for (const auto& [method, arguments] : calls) {
    EXPECT_EQ(ipc(method, arguments), replyMap(kPipeUnavailableReply, false)) << method;
  }
}

TEST_F(PluginHostTest, OnlyTheServerAtTheServicePathReceivesTheKeys) {
  std::string why;
  // Without the means to run an untrusted server the test would prove nothing, so it fails here
  // with the reason.
  ASSERT_TRUE(TestPipeServer::canStartUntrusted(&why)) << why;
  {
    auto stranger = TestPipeServer::start({reply(R"({"ok":true})")}, /*trusted=*/false);
    ASSERT_TRUE(stranger);
    // The answer is the same as with no server at all; the caller is not told that a stranger was
    // listening.
    EXPECT_EQ(ipc("connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}}),
              replyMap(kPipeUnavailableReply, false));
    EXPECT_EQ(stranger->finish(10000), std::vector<std::string>{""});  // connected, received nothing
  }
  // The stranger was destroyed at the end of the scope above. The same call now succeeds and
  // delivers the keys, so the earlier refusal came from the server and not from the arguments.
  auto own = TestPipeServer::start({reply(R"({"ok":true})")});
  ASSERT_TRUE(own);
  EXPECT_EQ(ipc("connect", EncodableMap{{"session_nonce", "N"}, {"profile", fullProfile()}}),
            replyMap(R"({"ok":true})", true));
  EXPECT_EQ(own->finish(10000), std::vector<std::string>{kFullConnectRequest});
}

TEST_F(PluginHostTest, ArgumentErrorsAndUnknownMethodsCrossTheCodec) {
  struct ErrorCase {
    const char* channel;
    const char* method;
    EncodableValue arguments;
    CallOutcome::Kind kind;
    const char* code;
  };
  // No server runs here, so a call that got as far as the pipe would come back as success with the
  // unavailable map. An error kind therefore shows that the arguments were turned down first. An
  // absent profile and one of the wrong type have different codes, and the last two rows show that
  // method names are case-sensitive.
  const std::vector<ErrorCase> cases = {
      {kIpcChannel, "registerSession", "nonce", CallOutcome::Kind::error, "invalid_args"},
      {kIpcChannel, "connect", EncodableMap{{"session_nonce", "N"}}, CallOutcome::Kind::error, "missing_profile"},
      {kIpcChannel, "connect", EncodableMap{{"profile", EncodableList{}}}, CallOutcome::Kind::error, "invalid_profile"},
      {kIpcChannel, "Connect", {}, CallOutcome::Kind::notImplemented, ""},
      {kWindowChannel, "completeclose", {}, CallOutcome::Kind::notImplemented, ""},
  };
  for (const ErrorCase& c : cases) {
    const CallOutcome outcome = host().invoke(c.channel, c.method, c.arguments);
    EXPECT_EQ(outcome.kind, c.kind) << c.method;
    EXPECT_EQ(outcome.errorCode, c.code) << c.method;
    EXPECT_EQ(outcome.errorMessage, "") << c.method;
    EXPECT_TRUE(outcome.errorDetails.isNull()) << c.method;
  }
  EXPECT_TRUE(appCalls().empty());
}

// ---- the window channel and the window hook on a real window ----

TEST_F(PluginHostTest, CloseIsHeldUntilCompleteCloseLetsExactlyOneThrough) {
  MainWindow window(host(), SW_SHOWNORMAL);
  ASSERT_TRUE(window.exists());
  // SendMessageW runs the window procedure before it returns, so the close has been held by now.
  // The report to the application is a separate call and has to be waited for.
  EXPECT_EQ(SendMessageW(window.handle(), WM_CLOSE, 0, 0), 0);
  ASSERT_TRUE(waitForAppCalls(1)) << "no onCloseRequested";
  EXPECT_EQ(appCalls(), std::vector<std::string>{"onCloseRequested"});
  EXPECT_EQ(window.closesPassed(), 0);

  // Two completeClose calls before the posted close arrives: one close passes, the other is
  // held and reported.
  auto first = host().send(kWindowChannel, "completeClose");
  auto second = host().send(kWindowChannel, "completeClose");
  EXPECT_EQ(host().await(first).kind, CallOutcome::Kind::success);
  EXPECT_EQ(host().await(second).kind, CallOutcome::Kind::success);
  // Both conditions are awaited together because the closes arrive as posted messages. Two calls
  // are expected: one from the first WM_CLOSE and one from the surplus completeClose.
  ASSERT_TRUE(pumpUntil([&] { return window.closesPassed() == 1 && appCalls().size() == 2; }, 10000))
      << window.closesPassed() << " closes passed, " << appCalls().size() << " calls";

  // Holding again: the user's next close is asked about.
  EXPECT_EQ(SendMessageW(window.handle(), WM_CLOSE, 0, 0), 0);
  ASSERT_TRUE(waitForAppCalls(3)) << appCalls().size() << " calls";
  EXPECT_EQ(appCalls(), std::vector<std::string>(3, "onCloseRequested"));
  EXPECT_EQ(window.closesPassed(), 1);
  EXPECT_TRUE(window.exists());
}

TEST_F(PluginHostTest, TheCloseLetThroughEndsTheWindow) {
  MainWindow window(host(), SW_SHOWNORMAL);
  window.destroyOnClose = true;  // the runner's default handling
  // No close was requested before this, yet completeClose still lets one through, and the
  // application is not asked.
  windowCall("completeClose");
  // The close is posted, so the window still exists until this thread pumps its messages.
  ASSERT_TRUE(pumpUntil([&] { return !window.exists(); }, 10000)) << window.closesPassed() << " closes passed";
  EXPECT_EQ(window.closesPassed(), 1);
  EXPECT_TRUE(appCalls().empty());
}

TEST_F(PluginHostTest, MinimizeToBackgroundMinimisesTheWindow) {
  MainWindow window(host(), SW_SHOWNORMAL);
  ASSERT_FALSE(IsIconic(window.handle()));
  windowCall("minimizeToBackground");
  // The window is already minimised when the call's answer arrives, so no further pumping is
  // needed.
  EXPECT_TRUE(IsIconic(window.handle()));
  EXPECT_TRUE(window.exists());
  EXPECT_TRUE(appCalls().empty());
}

// ---- a second start activates the first ----

struct ActivateCase {
  const char* name;
  // Passed to MainWindow to set the state in which the activation finds the window.
  int showCommand;
  bool otherWindowInFront;
};

class PluginHostActivateTest : public PluginHostTest, public ::testing::WithParamInterface<ActivateCase> {};

LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// A top-level window of the host that is not the main window.
HWND otherWindow() {
  // Registering the same class name twice fails, so the static registers it once and keeps the
  // result for later calls.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &plainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarnwickWineHostOtherWindow";
    return RegisterClassW(&windowClass) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, L"TarnwickWineHostOtherWindow", L"other", WS_OVERLAPPEDWINDOW, 50, 50, 200, 200, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST_P(PluginHostActivateTest, TheActivationMessageBringsTheWindowForward) {
  const ActivateCase& c = GetParam();
  MainWindow window(host(), c.showCommand);
  ASSERT_TRUE(window.exists());
  HWND other = nullptr;
  if (c.otherWindowInFront) {
    other = otherWindow();
    ShowWindow(other, SW_SHOWNORMAL);
    SetForegroundWindow(other);
    // Precondition of this case: if the main window were already in front, the foreground check
    // below would pass without any activation.
    ASSERT_NE(GetForegroundWindow(), window.handle());
  }

  ChildProcess second;
  ASSERT_TRUE(second.start(exeFolder() + L"\\instance_helper.exe", {L"activate"})) << GetLastError();
  // This thread must keep pumping while the helper runs, because the activation message is handled
  // here. The process handle also wakes the wait, so the helper's exit is noticed at once.
  ASSERT_TRUE(pumpUntil([&] { return WaitForSingleObject(second.handle(), 0) == WAIT_OBJECT_0; }, kHelperBoundMs,
                        second.handle()));
  // The process has already ended, so a bound of 0 is enough to read its exit code.
  EXPECT_EQ(second.waitForExit(0), 0);
  ASSERT_TRUE(waitForAppCalls(1)) << "no onExistingInstanceActivate";

  EXPECT_FALSE(IsIconic(window.handle()));
  EXPECT_TRUE(IsWindowVisible(window.handle()));
  EXPECT_EQ(GetForegroundWindow(), window.handle());
  EXPECT_EQ(appCalls(), std::vector<std::string>{"onExistingInstanceActivate"});
  EXPECT_TRUE(host().windowCalls().back().arguments().isNull());
  EXPECT_EQ(window.closesPassed(), 0);
  // The raw handle has no owner, so it is destroyed here and does not stay in front of later
  // tests' windows.
  if (other) DestroyWindow(other);
}

INSTANTIATE_TEST_SUITE_P(States, PluginHostActivateTest,
                         ::testing::Values(ActivateCase{"minimised", SW_SHOWMINIMIZED, false},
                                           ActivateCase{"hidden", SW_HIDE, false},
                                           ActivateCase{"visible_behind_another", SW_SHOWNORMAL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginHostTest, SingleInstanceDiagnosticsFollowTheMutexOfAnotherProcess) {
  const EncodableMap held{{"single_instance_enabled", true},
                          {"single_instance_mutex_name", "Local\\TarnwickVpnClientSingleInstance"},
                          {"single_instance_is_primary", true},
                          {"activate_existing_window_supported", true}};
  // The two maps differ in the error key alone; the primary flag stays true even when the mutex
  // cannot be opened.
  EncodableMap missing = held;
  missing.append("single_instance_error", "open_mutex_failed");
  EXPECT_EQ(host().invoke(kWindowChannel, "getSingleInstanceDiagnostics").value, EncodableValue(missing));

  // The two events order the processes: the helper signals the first once it holds the mutex and
  // keeps it until the second is set.
  NamedEvent ready(L"TarnwickTestMutexHeld");
  NamedEvent release(L"TarnwickTestMutexRelease");
  ChildProcess first;
  ASSERT_TRUE(first.start(exeFolder() + L"\\instance_helper.exe", {L"hold", ready.name(), release.name()}));
  ASSERT_TRUE(first.waitForEvent(ready.handle(), kHelperBoundMs)) << "the mutex holder did not start";
  EXPECT_EQ(host().invoke(kWindowChannel, "getSingleInstanceDiagnostics", "ignored").value, EncodableValue(held));

  release.set();
  // The mutex name lasts until its last handle closes, so the helper must have exited before the
  // next query. That query gives the error again, which shows that the mutex is looked up on each
  // call and not remembered.
  EXPECT_EQ(first.waitForExit(kHelperBoundMs), 0);
  EXPECT_EQ(host().invoke(kWindowChannel, "getSingleInstanceDiagnostics").value, EncodableValue(missing));
}

}  // namespace

// gtest takes ownership of the environment, so it is made with new and not deleted here. Its SetUp
// runs before the first test and its TearDown after the last.
int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HostEnvironment);
  return RUN_ALL_TESTS();
}
