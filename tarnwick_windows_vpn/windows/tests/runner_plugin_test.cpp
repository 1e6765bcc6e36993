// The real plug-in library as the program starts it: loaded from its file, registered by the
// runner, its ipc channel answered over the POSIX pipe by the tunnel-service simulator, and the
// runner's own main window minimised, brought back by a second start and closed through the
// plug-in's window-procedure delegate.

#include <QCoreApplication>
#include <QLibrary>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pipe_client.h"
#include "platform/async/spawn.h"
#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/runner/desktop_runner.h"
#include "platform/embedding/runner/single_instance.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"

namespace {

using namespace std::chrono_literals;
using platform::AppMethodChannel;
using platform::EncodableMap;
using platform::EncodableValue;
using platform::MethodCall;

const QString kIpc = QStringLiteral("tarnwick.windows_vpn/ipc");
const QString kWindow = QStringLiteral("tarnwick.windows_vpn/window");

// What the application side saw, in order.
struct Record {
  std::vector<std::string> events;
};

const char* flag(bool value) { return value ? "1" : "0"; }

std::string describeReply(const std::string& op, const EncodableValue& reply) {
  const EncodableMap* map = reply.map();
  if (map == nullptr) return "ipc " + op + " not a map";
  const EncodableValue* ok = map->find(std::string_view("ok"));
  const EncodableValue* phase = map->find(std::string_view("phase"));
  const bool* okValue = ok ? ok->getIf<bool>() : nullptr;
  const std::string* phaseText = phase ? phase->string() : nullptr;
  return "ipc " + op + " ok=" + (okValue && *okValue ? "1" : "0") + " phase=" + (phaseText ? *phaseText : "-");
}

// A second start finds the mutex taken and hands over to the running instance.
std::string secondStart() {
  platform::SingleInstance second(L"Local\\TarnwickVpnClientSingleInstance",
                                  QStringLiteral("TarnwickVpnClientActivate"));
  const bool secondary = second.acquire() == platform::SingleInstance::Role::secondary;
  return std::string("second start ") + (secondary && second.activateExisting(2s) ? "handed over" : "failed");
}

// The calls an application makes at start-up, then a minimise, then a second start.
QCoro::Task<void> startUp(const AppMethodChannel* ipc, const AppMethodChannel* window, QMainWindow* w, Record* record) {
  EncodableMap session{{"session_nonce", "N1"}};
  const EncodableValue registered = co_await ipc->invoke(QStringLiteral("registerSession"), std::move(session));
  record->events.push_back(describeReply("register_session", registered));
  EncodableMap profile{{"node_id", "n1"}, {"endpoint_host", "vpn.example"}, {"endpoint_port", 51820}};
  EncodableMap arguments{{"session_nonce", "N1"}, {"profile", std::move(profile)}};
  const EncodableValue connected = co_await ipc->invoke(QStringLiteral("connect"), std::move(arguments));
  record->events.push_back(describeReply("connect", connected));
  const EncodableValue status = co_await ipc->invoke(QStringLiteral("status"));
  record->events.push_back(describeReply("status", status));

  co_await window->invoke(QStringLiteral("minimizeToBackground"));
  record->events.push_back(std::string("minimised=") + flag(w->isMinimized()));

  record->events.push_back(secondStart());
}

// A failed step is recorded and closes the window, so the run ends instead of waiting.
QCoro::Task<void> startUpOrClose(const AppMethodChannel* ipc, const AppMethodChannel* window, QMainWindow* w,
                                 Record* record) {
  std::string failure;
  try {
    co_await startUp(ipc, window, w, record);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!failure.empty()) {
    record->events.push_back("failed: " + failure);
    w->close();
  }
}

class RunnerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("BRISVALE_PIPE_DIR", dir_.filePath(QStringLiteral("pipes")).toUtf8());
    sim_ = std::make_unique<devstack::TunnelServiceSimulator>();
    std::string error;
    ASSERT_TRUE(sim_->start(&error)) << error;
    library_.setFileName(QStringLiteral(TARNWICK_PLUGIN_LIBRARY));
    registerFunction_ = reinterpret_cast<BrisvaleDesktopPluginRegisterFunction>(
        library_.resolve("TarnwickWindowsVpnPluginCApiRegisterWithRegistrar"));
    ASSERT_NE(registerFunction_, nullptr) << library_.errorString().toStdString();
  }

  void TearDown() override {
    sim_.reset();
    qunsetenv("BRISVALE_PIPE_DIR");
  }

  platform::RunnerOptions options() const {
    platform::RunnerOptions options;
    options.windowTitle = QStringLiteral("runner with the plug-in");
    options.plugins = {{"tarnwick_windows_vpn", registerFunction_}};
    // A bound no answered exchange reaches on a loaded machine.
    options.pluginSettings = {{tarnwick_windows_vpn::kPipeIoBoundSetting, "5000"}};
    return options;
  }

  static int run(const platform::RunnerOptions& options) {
    char name[] = "brisvale";
    char* argv[] = {name, nullptr};
    return platform::runDesktopApplication(1, argv, options);
  }

  std::vector<std::string> requestOps() const {
    std::vector<std::string> ops;
    for (const devstack::PipeExchange& exchange : sim_->exchanges()) ops.push_back(exchange.op);
    return ops;
  }

  QTemporaryDir dir_;
  std::unique_ptr<devstack::TunnelServiceSimulator> sim_;
  QLibrary library_;
  BrisvaleDesktopPluginRegisterFunction registerFunction_ = nullptr;
};

TEST_F(RunnerPluginTest, ChannelsPipeAndWindowWorkThroughTheRunner) {
  Record record;
  std::unique_ptr<AppMethodChannel> ipc;
  std::unique_ptr<AppMethodChannel> window;
  platform::RunnerOptions runner = options();
  runner.onStarted = [&](QMainWindow& mainWindow, platform::DesktopEmbedding& embedding) {
    ipc = std::make_unique<AppMethodChannel>(embedding.appMessenger(), kIpc);
    window = std::make_unique<AppMethodChannel>(embedding.appMessenger(), kWindow);
    const AppMethodChannel* windowChannel = window.get();
    QMainWindow* w = &mainWindow;
    // The application's own answers to the plug-in, replacing the runner's interim close answer.
    window->setMethodCallHandler([windowChannel, w, &record](MethodCall call) -> QCoro::Task<EncodableValue> {
      if (call.methodName() == "onExistingInstanceActivate") {
        record.events.push_back(std::string("activate minimised=") + flag(w->isMinimized()) +
                                " visible=" + flag(w->isVisible()));
        QTimer::singleShot(0, w, [w] { w->close(); });
      } else if (call.methodName() == "onCloseRequested") {
        record.events.push_back(std::string("close visible=") + flag(w->isVisible()));
        co_await windowChannel->invoke(QStringLiteral("completeClose"));
      }
      co_return EncodableValue();
    });
    QTimer::singleShot(0, w, [w, &record, &ipc, &window] {
      platform::spawn(startUpOrClose(ipc.get(), window.get(), w, &record), QStringLiteral("start-up"));
    });
    // Whatever goes wrong, the run ends.
    QTimer::singleShot(20s, w, [] { QCoreApplication::exit(1); });
  };
  runner.onShutdown = [&] {
    window.reset();
    ipc.reset();
  };

  EXPECT_EQ(run(runner), 0);
  EXPECT_EQ(record.events, (std::vector<std::string>{
                               "ipc register_session ok=1 phase=disconnected",
                               "ipc connect ok=1 phase=connecting",
                               "ipc status ok=1 phase=connected",
                               "minimised=1",
                               "second start handed over",
                               "activate minimised=0 visible=1",
                               "close visible=1",
                           }));
  EXPECT_EQ(requestOps(), (std::vector<std::string>{"register_session", "connect", "status"}));
  EXPECT_EQ(sim_->registeredNonces(), std::vector<std::string>{"N1"});
}

// Before the application answers close requests itself, the runner's interim answer lets the
// real plug-in's held close through.
TEST_F(RunnerPluginTest, TheInterimAnswerClosesTheWindowThePlugInHolds) {
  bool closeWasHeld = false;
  platform::RunnerOptions runner = options();
  runner.onStarted = [&closeWasHeld](QMainWindow& mainWindow, platform::DesktopEmbedding&) {
    QMainWindow* w = &mainWindow;
    QTimer::singleShot(0, w, [w, &closeWasHeld] {
      w->close();
      closeWasHeld = w->isVisible();  // the delegate answered WM_CLOSE: still open for now
    });
  };
  EXPECT_EQ(run(runner), 0);
  EXPECT_TRUE(closeWasHeld);
  EXPECT_TRUE(sim_->exchanges().empty());
}

}  // namespace
