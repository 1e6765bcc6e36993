// The window channel's bridge against the real plug-in library in a headless host, with a fake
// window behind win32compat: the close button and the activation message reach the callbacks,
// the three calls act on the window, and the single-instance facts come back in their order.

#include "tarnwick_windows_vpn/src/windows_window_bridge.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/wait_for.h"
#include "platform/embedding/channel_error.h"
#include "platform/embedding/testing/headless_embedding_host.h"
#include "platform/testing/wait_until.h"
#include "platform/win32compat/win32compat.h"

namespace tarnwick_windows_vpn {
namespace {

using namespace std::chrono_literals;

// The main window as the plug-in's window calls see it.
struct FakeWindow {
  // Follows the last show command: true after SW_MINIMIZE, false after any other.
  bool iconic = false;
  // Show and foreground calls share one list, so a test can check their order relative to each
  // other.
  std::vector<std::string> calls;
  // Posted messages are only recorded. A test that needs one delivered has to send it itself.
  std::vector<UINT> posted;

  // The backend's functions are lambdas without captures, so they reach the running test's window
  // through this static slot. It must be set before the first of them runs, and it serves one
  // window at a time.
  static FakeWindow*& current() {
    static FakeWindow* window = nullptr;
    return window;
  }
};

// Puts the bridge, the headless host with the loaded plug-in and the fake window together. Calls
// go from the bridge through the host's messenger to the plug-in and on to the fake; window
// messages sent to the host come back as entries in events_.
class WindowsWindowBridgeTest : public ::testing::Test {
 protected:
  // The fake window and the backend are in place before the plug-in is loaded, so none of its
  // window calls can miss them. If an assertion here fails, gtest skips the test body but still
  // runs TearDown(), which copes with a null host_ or bridge_.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("BRISVALE_PIPE_DIR", dir_.filePath(QStringLiteral("pipes")).toUtf8());
    FakeWindow::current() = &window_;
    Win32CompatWindowBackend backend{};
    backend.show_window = [](void*, HWND, int command) -> BOOL {
      FakeWindow::current()->calls.push_back("show " + std::to_string(command));
      FakeWindow::current()->iconic = command == SW_MINIMIZE;
      return TRUE;
    };
    backend.is_iconic = [](void*, HWND) -> BOOL { return FakeWindow::current()->iconic; };
    backend.is_window_visible = [](void*, HWND) -> BOOL { return TRUE; };
    backend.set_foreground_window = [](void*, HWND) -> BOOL {
      FakeWindow::current()->calls.push_back("foreground");
      return TRUE;
    };
    backend.post_message = [](void*, HWND, UINT message, WPARAM, LPARAM) -> BOOL {
      FakeWindow::current()->posted.push_back(message);
      return TRUE;
    };
    win32compat_set_window_backend(&backend);
    platform::HeadlessEmbeddingHostOptions options;
    options.windowHandle = kMain;
    host_ = std::make_unique<platform::HeadlessEmbeddingHost>(std::move(options));
    QString error;
    ASSERT_NE(host_->loadPlugin(QStringLiteral(TARNWICK_PLUGIN_LIBRARY),
                                "TarnwickWindowsVpnPluginCApiRegisterWithRegistrar", &error),
              nullptr)
        << error.toStdString();
    // Needs the host first, because it talks through the host's messenger.
    bridge_ = std::make_unique<MethodChannelWindowsWindowBridge>(host_->embedding().appMessenger());
    // The plug-in learns the window's handle from its first message.
    host_->sendWindowMessage(kMain, WM_SHOWWINDOW, 1);
  }

  // Undoes SetUp() in reverse: the bridge goes while the host it talks through still exists, the
  // host before the backend its plug-in calls, and the window slot after the functions that read
  // it.
  void TearDown() override {
    bridge_.reset();
    host_.reset();
    win32compat_set_window_backend(nullptr);
    FakeWindow::current() = nullptr;
    qunsetenv("BRISVALE_PIPE_DIR");
  }

  // Installs callbacks that record what they see. They capture the fixture, so they read its
  // fields when they run, not when they are installed.
  void install() {
    platform::waitForTask(bridge_->install(
        [this]() -> QCoro::Task<void> {
          events_.push_back("close");
          // The event is recorded before the throw, so eventsCame() counts a failing callback too.
          if (closeThrows_) throw std::runtime_error("dialog failed");
          co_return;
        },
        [this]() -> QCoro::Task<void> {
          // Records the window's state at the moment of the callback, as 0 or 1.
          events_.push_back("activate iconic=" + std::to_string(window_.iconic));
          co_return;
        }));
  }

  // Until the callbacks have seen `count` events, then runs what the plug-in has queued besides
  // (a further event would be among it).
  ::testing::AssertionResult eventsCame(std::size_t count) {
    // Accepts more events than asked for; the tests catch a surplus by comparing events_ exactly
    // afterwards.
    const bool came = platform::testing::waitUntil([&] { return events_.size() >= count; }, 10s);
    host_->processEvents();
    if (came) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for " << count << " events; " << events_.size() << " came";
  }

  // Serves only as an identity: the fake backend ignores the handles it is given, so no real
  // window is needed.
  static inline HWND const kMain = reinterpret_cast<HWND>(0x2001);
  QTemporaryDir dir_;
  FakeWindow window_;
  std::unique_ptr<platform::HeadlessEmbeddingHost> host_;
  std::unique_ptr<MethodChannelWindowsWindowBridge> bridge_;
  std::vector<std::string> events_;
  // May be changed before or after install(), since the callback reads it on each run.
  bool closeThrows_ = false;
};

// Three closes give two events. The first is held and reported, the second is let through by
// completeClose() without an event, and the third is held and reported again.
TEST_F(WindowsWindowBridgeTest, TheCloseButtonReachesTheCallbackAndStaysHeldUntilCompleteClose) {
  install();
  // A value means the message was answered on the way; nullopt means nothing held it back.
  EXPECT_NE(host_->sendWindowMessage(kMain, WM_CLOSE), std::nullopt) << "held by the plug-in";
  ASSERT_TRUE(eventsCame(1));
  EXPECT_EQ(events_, std::vector<std::string>{"close"});

  platform::waitForTask(bridge_->completeClose());
  // The fake does not deliver the posted WM_CLOSE, so the next line sends it by hand.
  ASSERT_EQ(window_.posted, std::vector<UINT>{WM_CLOSE});
  EXPECT_EQ(host_->sendWindowMessage(kMain, WM_CLOSE), std::nullopt) << "exactly this close passes";
  EXPECT_NE(host_->sendWindowMessage(kMain, WM_CLOSE), std::nullopt) << "the next one is held again";
  ASSERT_TRUE(eventsCame(2));
  EXPECT_EQ(events_, (std::vector<std::string>{"close", "close"}));
}

// The callback throws on both closes. The second event shows that the first failure neither
// removed nor blocked the handler.
TEST_F(WindowsWindowBridgeTest, ACallbackThatFailsStopsAtTheBridge) {
  closeThrows_ = true;
  install();
  host_->sendWindowMessage(kMain, WM_CLOSE);
  ASSERT_TRUE(eventsCame(1));
  host_->sendWindowMessage(kMain, WM_CLOSE);
  ASSERT_TRUE(eventsCame(2));
  EXPECT_EQ(events_, (std::vector<std::string>{"close", "close"})) << "the handler keeps answering";
}

// Minimising sets iconic. The activation message makes the plug-in restore the window, which
// clears it, so "activate iconic=0" proves that the restore came before the callback.
TEST_F(WindowsWindowBridgeTest, AnActivationComesAfterThePlugInRestoredTheWindow) {
  install();
  platform::waitForTask(bridge_->minimizeToBackground());
  EXPECT_EQ(window_.calls, std::vector<std::string>{"show " + std::to_string(SW_MINIMIZE)});
  EXPECT_TRUE(window_.iconic);
  // Drops the minimise entry, so the later comparison sees only what the activation caused.
  window_.calls.clear();
  // Registering the same text gives the same message number, which is how the test and the plug-in
  // agree on it.
  host_->sendWindowMessage(kMain, RegisterWindowMessageW(L"TarnwickVpnClientActivate"));
  ASSERT_TRUE(eventsCame(1));
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"show " + std::to_string(SW_RESTORE), "foreground"}));
  EXPECT_EQ(events_, std::vector<std::string>{"activate iconic=0"});
}

// Works without install(), because this call goes from the application to the plug-in and needs no
// handler on this side.
TEST_F(WindowsWindowBridgeTest, SingleInstanceFactsAsATextKeyedCopyInTheirOrder) {
  const platform::Json facts = platform::waitForTask(bridge_->getSingleInstanceDiagnostics());
  // Nobody created the runner's mutex here.
  EXPECT_EQ(platform::dumpJson(facts),
            R"({"single_instance_enabled":true,"single_instance_mutex_name":"Local\\TarnwickVpnClientSingleInstance",)"
            R"("single_instance_is_primary":true,"activate_existing_window_supported":true,)"
            R"("single_instance_error":"open_mutex_failed"})");
}

TEST(WindowsWindowBridgeWithoutMessengerTest, EveryCallFailsAsWithNoPlugIn) {
  MethodChannelWindowsWindowBridge bridge(nullptr);  // the package's default messenger is unset in this test
  // The pointers name the interface's methods; the call through the bridge still dispatches to the
  // overrides.
  for (auto call : {&WindowsWindowBridge::minimizeToBackground, &WindowsWindowBridge::completeClose}) {
    try {
      platform::waitForTask((bridge.*call)());
      ADD_FAILURE() << "no error";
    } catch (const platform::ChannelError& error) {
      EXPECT_EQ(error.kind(), platform::ChannelError::Kind::noHandler);
    }
  }
  // Empty callbacks are enough here, because the missing channel is found before either is looked
  // at.
  EXPECT_THROW(platform::waitForTask(bridge.install({}, {})), platform::ChannelError);
}

}  // namespace
}  // namespace tarnwick_windows_vpn
