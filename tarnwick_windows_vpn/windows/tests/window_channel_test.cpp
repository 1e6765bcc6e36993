// The window channel and the window hook of the loaded plug-in library, with a fake window behind
// win32compat's window backend; registration and teardown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_test_support.h"

namespace {

using platform::ChannelError;
using platform::ChannelOutcome;
using platform::EncodableMap;
using platform::EncodableValue;
using tarnwick_windows_vpn::testing::FakeWindows;
using tarnwick_windows_vpn::testing::kIpc;
using tarnwick_windows_vpn::testing::kWindow;
using tarnwick_windows_vpn::testing::PluginHarness;

// Made-up handle values; they reappear in the fake's call log, as in "post 16 @0x1002".
constexpr uintptr_t kMain = 0x1001;
constexpr uintptr_t kOther = 0x1002;

// Test names show a case's name instead of its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Gives each test a fresh fake window backend and plug-in harness. windows_ is declared before
// harness_, so the harness is destroyed first and the fake is still there while the plug-in is
// torn down.
class WindowChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_.loaded()) << harness_.loadError().toStdString();
    main_ = windows_.add(kMain);
  }

  // An empty result means that no delegate took the message and default handling would follow; a
  // value is the answer of a delegate that kept it.
  std::optional<intptr_t> send(HWND window, UINT message) { return harness_.host().sendWindowMessage(window, message); }
  void windowCall(const char* method) {
    const ChannelOutcome outcome = harness_.window(method);
    // A failing ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_TRUE(outcome.ok()) << method;
    EXPECT_TRUE(outcome.value->isNull()) << method;
  }
  // Delivers what the plug-in posted, as the runner's window does; "pass" or "held" for each.
  std::vector<std::string> deliverPosted() {
    std::vector<std::string> results;
    for (const FakeWindows::Posted& p : windows_.takePosted())
      results.push_back(send(p.window, p.message) ? "held" : "pass");
    return results;
  }
  // The plug-in's calls into the application arrive queued: once `expected` have come, a round
  // trip lets any further one in before they are read.
  std::vector<std::string> appCalls(size_t expected) {
    // The result of the wait is not checked, because a missing call shows up when the caller
    // compares the names.
    harness_.host().waitForCalls(kWindow, expected, std::chrono::seconds(10));
    EXPECT_TRUE(harness_.roundTrip());
    return harness_.windowCalls();
  }

  FakeWindows windows_;
  PluginHarness harness_;
  HWND main_ = nullptr;
};

TEST_F(WindowChannelTest, RegistersOneDelegateAndUnregistersItAtTeardown) {
  EXPECT_EQ(harness_.host().embedding().windowProcDelegateCount(), 1u);
  harness_.host().shutdown();
  EXPECT_EQ(harness_.host().embedding().windowProcDelegateCount(), 0u);
  EXPECT_EQ(send(main_, WM_CLOSE), std::nullopt);  // nobody holds the close back any more
  // After the shutdown both channels must answer at once that nobody handles them, and the
  // simulator must have seen no exchange.
  for (const QString& channel : {kIpc, kWindow}) {
    const ChannelOutcome late = harness_.host().invoke(channel, QStringLiteral("status"));
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->kind(), ChannelError::Kind::noHandler);
  }
  EXPECT_TRUE(harness_.sim().exchanges().empty());
}

TEST_F(WindowChannelTest, SingleInstanceDiagnosticsInTheirKeyOrder) {
  // Expecting activation support makes sense only where the message can be registered, so that is
  // asserted first.
  const UINT activate = RegisterWindowMessageW(L"TarnwickVpnClientActivate");
  ASSERT_NE(activate, 0u);
  EncodableMap expected{{"single_instance_enabled", true},
                        {"single_instance_mutex_name", "Local\\TarnwickVpnClientSingleInstance"},
                        {"single_instance_is_primary", true},
                        {"activate_existing_window_supported", true}};
  // The missing mutex adds an error entry at the end and changes none of the other values; the
  // instance still reports itself as primary.
  EncodableMap withoutMutex = expected;
  withoutMutex.append("single_instance_error", "open_mutex_failed");
  EXPECT_EQ(harness_.window("getSingleInstanceDiagnostics").value, EncodableValue(withoutMutex));

  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\TarnwickVpnClientSingleInstance");  // the runner's
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(harness_.window("getSingleInstanceDiagnostics", "ignored").value, EncodableValue(expected));
  CloseHandle(mutex);
  // Closing the last handle destroys the named mutex, so the error comes back. This shows that the
  // answer is worked out at each call and not remembered.
  EXPECT_EQ(harness_.window("getSingleInstanceDiagnostics").value, EncodableValue(withoutMutex));
}

// The plug-in learns its window from the messages it receives. Before the first one, completeClose
// has nothing to post to and must not leave a permission behind that would let the next close
// through.
TEST_F(WindowChannelTest, BeforeAnyMessageMinimiseAndCloseDoNothing) {
  windowCall("minimizeToBackground");
  windowCall("completeClose");
  EXPECT_TRUE(windows_.calls().empty());
  EXPECT_EQ(send(main_, WM_CLOSE), std::optional<intptr_t>(0));  // still held back
  EXPECT_EQ(appCalls(1), std::vector<std::string>{"onCloseRequested"});
}

// One scripted run. Each "close" step and each delivered message adds one entry to the results, in
// order, while "msg", "complete" and "failpost" add none. closeRequests equals the number of
// "held" entries, since each close that is held back asks the application once.
struct CloseCase {
  const char* name;
  std::vector<std::string> steps;  // "msg", "close", "complete", "deliver", "failpost"
  std::vector<std::string> results;
  size_t closeRequests;
};

class CloseSequenceTest : public WindowChannelTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseSequenceTest, LetsExactlyTheAllowedCloseThrough) {
  const CloseCase& c = GetParam();
  std::vector<std::string> results;
  for (const std::string& step : c.steps) {
    if (step == "msg") {
      // WM_NULL has no effect of its own; it only lets the plug-in see the window.
      EXPECT_EQ(send(main_, WM_NULL), std::nullopt);
    } else if (step == "close") {
      results.push_back(send(main_, WM_CLOSE) ? "held" : "pass");
    } else if (step == "complete") {
      windowCall("completeClose");
    } else if (step == "deliver") {
      for (const std::string& r : deliverPosted()) results.push_back(r);
    } else if (step == "failpost") {
      windows_.failPosts = true;
    }
  }
  EXPECT_EQ(results, c.results);
  const std::vector<std::string> calls = appCalls(c.closeRequests);
  EXPECT_EQ(calls, std::vector<std::string>(c.closeRequests, "onCloseRequested"));
}

// One completeClose allows exactly one close, whichever comes first. In
// user_close_after_complete_passes the user's close uses up the permission, so the posted one is
// held when it is delivered and causes the single request. In two_completes_one_pass two closes
// are posted, the first passes and the second is held.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CloseSequenceTest,
    ::testing::Values(
        CloseCase{"close_is_held", {"close", "close"}, {"held", "held"}, 2},
        CloseCase{"complete_lets_one_through", {"msg", "complete", "deliver", "close"}, {"pass", "held"}, 1},
        CloseCase{"user_close_after_complete_passes", {"msg", "complete", "close", "deliver"}, {"pass", "held"}, 1},
        CloseCase{"two_completes_one_pass", {"msg", "complete", "complete", "deliver"}, {"pass", "held"}, 1},
        // A close that could not be posted lets no later close through unasked.
        CloseCase{"failed_post_keeps_holding", {"msg", "failpost", "complete", "close"}, {"held"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowChannelTest, ActsOnTheWindowThatLastReceivedAMessage) {
  const HWND other = windows_.add(kOther);
  send(main_, WM_NULL);
  send(other, WM_NULL);
  windowCall("minimizeToBackground");
  windowCall("completeClose");
  // 6 is SW_MINIMIZE and 16 is WM_CLOSE. The close is posted to the window and not sent, which is
  // why the close tests need a "deliver" step.
  EXPECT_EQ(windows_.calls(), (std::vector<std::string>{"show 6 @0x1002", "post 16 @0x1002"}));
  EXPECT_TRUE(windows_.state(other).iconic);
  EXPECT_FALSE(windows_.state(main_).iconic);
}

struct ActivateCase {
  const char* name;
  FakeWindows::Window state;
  std::vector<std::string> calls;
};

class ActivateTest : public WindowChannelTest, public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(ActivateTest, BringsTheWindowForwardThenTellsTheApplication) {
  const ActivateCase& c = GetParam();
  windows_.state(main_) = c.state;
  // Windows compares registered message names without regard to case, so this spelling must give
  // the same message number as "TarnwickVpnClientActivate".
  const UINT activate = RegisterWindowMessageW(L"tarnwickvpnclientactivate");
  EXPECT_EQ(send(main_, activate), std::optional<intptr_t>(0));
  // Checked before any waiting, because the window has to be brought forward while the message is
  // still being handled; the call to the application may come later.
  EXPECT_EQ(windows_.calls(), c.calls);
  EXPECT_EQ(appCalls(1), std::vector<std::string>{"onExistingInstanceActivate"});
  EXPECT_TRUE(harness_.host().recordedCalls(kWindow)[0].arguments().isNull());
}

// 9 is SW_RESTORE and 5 is SW_SHOW. A window that is already visible gets no show call, only the
// foreground one.
INSTANTIATE_TEST_SUITE_P(
    States, ActivateTest,
    ::testing::Values(ActivateCase{"minimised", {true, true}, {"show 9 @0x1001", "foreground @0x1001"}},
                      ActivateCase{"hidden", {false, false}, {"show 5 @0x1001", "foreground @0x1001"}},
                      ActivateCase{"visible", {false, true}, {"foreground @0x1001"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowChannelTest, OtherMessagesPassUntouched) {
  // 0xBFFF is the last number below 0xC000, where registered messages begin, so it borders on the
  // activation message without being one.
  for (UINT message : {WM_NULL, WM_SIZE, WM_ACTIVATE, WM_SHOWWINDOW, WM_DESTROY, WM_USER, 0xBFFFu}) {
    EXPECT_EQ(send(main_, message), std::nullopt) << message;
  }
  ASSERT_TRUE(harness_.roundTrip());  // a call the messages made would have come before its answer
  EXPECT_TRUE(harness_.windowCalls().empty());
  EXPECT_TRUE(windows_.calls().empty());
}

}  // namespace
